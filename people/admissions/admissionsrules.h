#pragma once

#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"
#include "kit/statuspill.h"
#include "people/students/studentsrules.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the admissions screen shows and sends, as plain functions the tests call without widgets.
namespace AdmissionsRules {

inline const QString cyclesListName = QStringLiteral("admission cycles");
inline const QString applicantsListName = QStringLiteral("applicants");

// GET /application with limit 100, as the sync down prefetches it.
ListRequest cyclesList();
// GET /session with limit 100: the sessions the cycle form offers.
ListRequest sessionsList();
// GET /admission for one cycle. Only this cycle's own copy will do offline: another cycle's
// applicants are never shown as these.
ListRequest applicantsList(const QString &cycleId);

// "₦15,000": the fee with the user's digit grouping.
QString feeText(const QJsonValue &fee);
// "2026-01-12 to 2026-07-31"
QString periodText(const QJsonObject &cycle);
// "12" or, with a cap, "12 / 50"
QString applicationsText(const QJsonObject &cycle);
// The expanded session's label, else "—".
QString sessionText(const QJsonObject &cycle);
QString cycleStatusText(const QString &status);
StatusPill::Tone cycleStatusTone(const QString &status);
// "Close" for an open cycle, "Reopen" for a closed one, nothing for a draft.
QString cycleAction(const QJsonObject &cycle);

// "Accepted" for "approved"; the pill's tone.
QString statusText(const QString &status);
StatusPill::Tone statusTone(const QString &status);
// The status switch's values, "all" first.
QStringList statusFilters();
// Search over the candidate's name, tracking id and parent's name, ignoring case; status "all" keeps every
// one.
bool matches(const QJsonObject &applicant, const QString &search, const QString &status);
// The date part of an ISO date-time, else "N/A".
QString dateText(const QJsonValue &value);
QString textOr(const QJsonValue &value, const QString &fallback);

struct CycleForm
{
    QString title;
    QString description;
    QString sessionId;
    QString fee;
    QString cap;
    std::optional<QDate> start;
    std::optional<QDate> end;
};
// The form's one check: the problem to show, or empty when it may be sent.
QString cycleProblem(const CycleForm &form);
// The fee as a number, with the user's or the plain decimal notation; none when unreadable.
std::optional<double> amountFrom(const QString &typed);

WriteDescriptor openCycleWrite(const CycleForm &form);
WriteDescriptor cycleStatusWrite(const QJsonObject &cycle);
// approved: "Application approved after review"; rejected: the reason, trimmed.
WriteDescriptor decisionWrite(const QJsonObject &applicant, const QString &status, const QString &notes);
// The decision on this applicant that waits in the queue, if any: its status.
std::optional<QString> waitingDecision(const QList<QueuedMutation> &queue, const QString &applicantId);

QList<WriteKind> writeKinds();

// The school's name for an official letter: the signed-in user's school, else the school
// context's; none while neither is known, and the letter is then not printed.
std::optional<QString> letterSchoolName(const QJsonObject &user, const std::optional<QJsonObject> &school);
// The acceptance letter as HTML, every text from the application escaped.
QString letterHtml(const QJsonObject &applicant, const QString &schoolName, const QDate &today);

// The student enrolment form's values for an accepted applicant: the child's names split into
// first, middle and last, gender in lower case, the address, the class the parents asked for
// when one of the school's classes reads as it does, and the parent as next of kin. The school's
// registration number, city and state are left for the officer.
StudentsRules::Enrolment enrolmentValues(const QJsonObject &applicant, const QJsonArray &classes);

} // namespace AdmissionsRules
