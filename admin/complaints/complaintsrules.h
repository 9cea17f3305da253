#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What the complaints desk shows and sends, as plain functions the tests call without widgets.
namespace ComplaintsRules {

inline const QString toPlatform = QStringLiteral("school-to-admin");
inline const QString toSchool = QStringLiteral("staff-to-school");
inline const QString listName = QStringLiteral("complaints");

// The same request as the sync-down prefetch, so the offline cache answers it exactly.
ListRequest ticketsList();

// "Ada Obi", or "Staff Member" without a sender or a name.
QString senderName(const QJsonObject &ticket);
// The sender's staff type; empty when missing.
QString senderType(const QJsonObject &ticket);
// "From Ada Obi (teacher)", "Staff" standing in for a missing type.
QString threadFrom(const QJsonObject &ticket);
// "Platform Support" or "Internal School".
QString category(const QJsonObject &ticket);
// The directions a staff member may file in, as the form offers them: the school's
// administration may write to the platform; everyone writes to the school.
struct Direction
{
    QString value;
    QString label;
};
QList<Direction> directionsFor(const QString &staffType);
bool isAdministrator(const QString &staffType);

bool isResolved(const QJsonObject &ticket);
int pendingCount(const QJsonArray &tickets);
QString openTicketsText(int pending);
// The search (subject or sender, ignoring case) and the status button ("all", "pending", "resolved").
bool matches(const QJsonObject &ticket, const QString &search, const QString &status);
// Only the receiving side closes a ticket: the school's administration those sent to the
// school; tickets to the platform are closed by its support team.
bool mayResolve(const QJsonObject &ticket, const QString &staffType);

// "15 Mar 2026" for the local day of an instant; "—" when unreadable.
QString localDate(const QJsonValue &instant);
// The first line of a text, for a table cell.
QString firstLine(const QString &text);
QString threadButtonText(const QJsonObject &ticket);
// A reply's sender kind with a capital first letter; "Staff" when missing.
QString replySender(const QJsonObject &reply);

// The ticket with a reply kept on this computer added at the end of its thread.
QJsonObject withReply(const QJsonObject &ticket, const QString &message, const QDateTime &now);
// The updated ticket in the server's reply to a posted reply, if it sent one.
std::optional<QJsonObject> updatedTicket(const QJsonValue &body);

// The form checks: the problem to show, or empty when it may be sent.
QString ticketProblem(const QString &subject, const QString &message);
QString replyProblem(const QString &message);

WriteDescriptor fileTicketWrite(const QString &direction, const QString &subject, const QString &message);
WriteDescriptor resolveWrite(const QString &ticketId, const QString &subject);
WriteDescriptor replyWrite(const QString &ticketId, const QString &subject, const QString &message);
QList<WriteKind> writeKinds();

} // namespace ComplaintsRules
