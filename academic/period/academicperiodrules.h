#pragma once

#include "core/apitypes.h"
#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the academic period screen shows and sends, as plain functions the
// tests call without widgets.
namespace AcademicPeriodRules {

enum class Pane { Sessions, Terms, Sections };

// The pane a tab id names; none for ids of other screens.
std::optional<Pane> paneForTab(const QString &tabId);

// The same parameters as the sync-down prefetch, so the offline cache answers these reads exactly.
QueryParams listParams();

// The three lists the screen reads; a school without terms answers 404, which is an empty list.
ListRequest sessionsList();
ListRequest termsList();
ListRequest sectionsList();

// "2025-09-08" for any instant of that UTC day; "—" when empty; unparsable text unchanged.
QString displayDate(const QJsonValue &value);
// The creator's names joined by blanks; "—" for a bare identifier or no names.
QString createdByName(const QJsonValue &createdBy);
// Initials of the words that begin with a letter, at most four, upper case.
QString sectionCode(const QString &name);
// "First Term" for "1st"; other stored values unchanged.
QString termDisplayName(const QString &term);
// The session a term belongs to, whether it came as a name or as a record.
QString termSessionName(const QJsonValue &session);
bool isActive(const QJsonObject &record);
// A table row's texts before its status: name, start, end and creator of a session;
// title, session, resumption and vacation of a term.
QStringList sessionRowTexts(const QJsonObject &session);
QStringList termRowTexts(const QJsonObject &term);
QString statusText(const QJsonObject &record);

// "Active: 2025/2026 • Second Term", or empty when neither is set.
QString activeBadge(const std::optional<QString> &session, const std::optional<QString> &term);

// The session the term dialog starts on: the active one, else the first.
QString preferredSession(const QJsonArray &sessions);
QStringList sessionNames(const QJsonArray &sessions);

// Form checks: the problem to show, or empty when the form may be sent.
bool isSessionTitle(const QString &title);
QString sessionFormProblem(const QString &title, const std::optional<QDate> &open,
                           const std::optional<QDate> &close);
QString termFormProblem(const QString &session, const std::optional<QDate> &open,
                        const std::optional<QDate> &close);
QString sectionFormProblem(const QString &name);

// Later writes name a session by its title, so a term can be made under one still waiting.
WriteDescriptor createSessionWrite(const QString &title, QDate open, QDate close);
// name is for the user's eyes while the write waits: "Make 2025/2026 the active session".
WriteDescriptor activateSessionWrite(const QString &sessionId, const QString &name);
// session: the session's title, or the local id of one still waiting to be created.
WriteDescriptor createTermWrite(const QString &term, const QString &session, QDate open, QDate close);
WriteDescriptor activateTermWrite(const QString &termId, const QString &name);
WriteDescriptor createSectionWrite(const QString &name);

// How the screen's writes look while they wait: the list each changes and its words.
QList<WriteKind> writeKinds();
// The lists the writes change, as the waiting strips name them.
inline const QString sessionsListName = QStringLiteral("sessions");
inline const QString termsListName = QStringLiteral("terms");
inline const QString sectionsListName = QStringLiteral("sections");
// A date a write sent ("2025-09-08" or an instant of that day); none when there is none.
std::optional<QDate> sentDate(const QJsonValue &value);

struct Period
{
    std::optional<QString> session;
    std::optional<QString> term;
};
// The school context's period once a session, or a term, has been made active. A session
// that was not the active one comes without a term.
Period periodAfterSession(const QJsonObject &session, const std::optional<QString> &currentTerm);
Period periodAfterTerm(const QJsonObject &term, const std::optional<QString> &currentSession);

} // namespace AcademicPeriodRules
