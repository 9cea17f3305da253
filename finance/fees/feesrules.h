#pragma once

#include "core/apitypes.h"
#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"
#include "kit/statuspill.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the school-fees screen shows and sends, as plain functions the tests call without widgets.
namespace FeesRules {

inline const QString schedulesListName = QStringLiteral("fee schedules");

// As the sync down prefetches them: 100 schedules under "schoolFeess", 200 transactions under "data".
ListRequest schedulesList();
ListRequest transactionsList();
ListRequest sessionsList();
ListRequest termsList();
ListRequest sectionsList();

// "₦1,234,568": the en-NG currency format of NGN in whole naira; a missing amount counts as 0.
QString naira(const QJsonValue &amount);
// The local calendar date of an instant ("2026-03-14T23:30:00Z" is 15 Mar 2026 in Lagos), empty
// when the text is not a date-time.
QString localDate(const QString &instant);
// A stored calendar date ("2026-03-30" or "2026-03-30T00:00:00.000Z") as that day, with no
// time-zone shift.
QString calendarDate(const QString &stored);

// Transaction rows.
QString studentName(const QJsonObject &transaction);
QString classCode(const QJsonObject &transaction);
QString sectionText(const QJsonObject &schedule);
QString termText(const QJsonObject &schedule);
QString sessionText(const QJsonObject &schedule);
// "Successful" for "successful"; any other status unchanged but for its first letter.
QString statusText(const QString &status);
StatusPill::Tone transactionTone(const QString &status);
// Reference or student name contains the search (case ignored), and the status chooser is
// "ALL" or the row's exact status.
bool matchesTransaction(const QJsonObject &transaction, const QString &search, const QString &status);
// What the search looks through in a transaction: the student's name and the reference. A list
// searched as it is typed into works them out once per list, not for every row at each keystroke.
QStringList transactionSearchTexts(const QJsonObject &transaction);
// matchesTransaction, with the transaction's search texts worked out beforehand.
bool matchesTransaction(const QJsonObject &transaction, const QStringList &searchTexts, const QString &search,
                        const QString &status);
bool hasReceipt(const QJsonObject &transaction);

// The three summary figures, from the server's totals over every record of the school.
struct Summary
{
    QString revenue; // "Total Revenue Collected"
    QString payments; // "449 Payments"
    QString activeSchedules; // "12 Active Schedules"
};
Summary summarise(const QJsonObject &transactionsBody, const QJsonObject &schedulesBody);
// Under the transactions' filters, when the list read holds fewer payments than the school has (the
// server's count in its summary): that the rows are the latest only. Empty when it holds them all.
QString partialListText(qsizetype shown, const QJsonObject &transactionsBody);

// Schedules.
bool isActive(const QJsonObject &schedule);

struct ScheduleForm
{
    QString sectionId;
    QString sessionId;
    QString termId;
    QString amount;
    QString lateFees;
    std::optional<QDate> openDate;
    std::optional<QDate> closeDate;
};
// The form as a schedule was sent: the ids, the amounts as typed, the dates of their ISO texts.
ScheduleForm sentScheduleForm(const QJsonObject &payload);
// The form's one check: the problem to show, or empty.
QString scheduleProblem(const ScheduleForm &form);
WriteDescriptor createScheduleWrite(const ScheduleForm &form);
QList<WriteKind> writeKinds();

// A form's session or term: the school's current one when the list holds it by that name, else the
// one the server marks active, else the first.
QString preferredId(const QJsonArray &records, const char *nameField, const std::optional<QString> &current);
// A form's term: the preferred one among the current session's terms (all terms when the session is
// not known or has none). The school names its term as it is shown ("Second Term"), the list as it
// is stored ("2nd"), so the active one usually decides.
QString preferredTermId(const QJsonArray &terms, const std::optional<QString> &currentSession,
                        const std::optional<QString> &currentTerm);

// What a verification reply means. Only a direct answer from the server with `success` exactly
// true is a verified payment; an answer of the offline cache is never one.
struct Verification
{
    enum class Outcome { Verified, Failed, NeedsConnection };
    Outcome outcome = Outcome::Failed;
    QString message;
    QString heading() const;
};
Verification verificationOf(const ApiResult &result);
inline const QString verifyPath = QStringLiteral("/payment/verify-paystack-payment");

} // namespace FeesRules
