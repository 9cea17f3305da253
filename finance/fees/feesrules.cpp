/*
 * Turns the JSON of the school-fees lists into the texts, figures and choices of a screen, and a
 * filled-in form into a write for the server. A ScheduleForm goes through scheduleProblem first
 * and then createScheduleWrite, which leans on that check; sentScheduleForm leads back from the
 * payload to a form. preferredTermId narrows the terms to a session before preferredId picks one,
 * and verificationOf reduces a reply to one of three outcomes. Nothing is kept between calls: a
 * result follows from the arguments and, for the shown dates, from the default locale and time
 * zone.
 */
#include "finance/fees/feesrules.h"

#include "core/errortext.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace FeesRules {

namespace {

QueryParams limit(int count)
{
    return { { u"limit"_s, count } };
}

// Reads a field of a linked record that arrives filled in. When the link is only an id text, or is
// missing, toObject gives an empty object, so the dash is shown instead of the raw id.
QString pointerText(const QJsonValue &record, const char *field)
{
    const QString text = record.toObject().value(QLatin1String(field)).toString();
    return text.isEmpty() ? u"—"_s : text;
}

// A whole number typed in an amount field; none for anything else.
std::optional<qint64> wholeNumber(const QString &text)
{
    // The whole text must be a number: "85,000", "85.5", an empty text or one too large for 64
    // bits leaves read false and gives none, which callers must keep apart from a real 0.
    bool read = false;
    const qint64 value = text.trimmed().toLongLong(&read);
    return read ? std::optional<qint64>(value) : std::nullopt;
}

// JSON numbers are read as doubles, so the count is rounded to the nearest whole number rather
// than cut off. A missing or non-numeric field gives 0.
qint64 figure(const QJsonObject &summary, const char *field)
{
    return qint64(std::llround(summary.value(QLatin1String(field)).toDouble()));
}

// Fixed rather than the default locale, so that the grouping of amounts and counts does not change
// with the computer's settings.
QLocale nigerianEnglish()
{
    return QLocale(QLocale::English, QLocale::Nigeria);
}

} // namespace

ListRequest schedulesList()
{
    return { u"/schoolfees"_s, limit(100), u"schoolFeess"_s, u"Failed to load school fees data."_s };
}

ListRequest transactionsList()
{
    return { u"/payment/get-all-school-fees-transaction"_s, limit(200), u"data"_s,
             u"Failed to load school fees data."_s };
}

ListRequest sessionsList()
{
    return { u"/session"_s, limit(100), u"sessions"_s, {}, true };
}

ListRequest termsList()
{
    return { u"/term"_s, limit(100), u"terms"_s, {}, true };
}

ListRequest sectionsList()
{
    return { u"/section"_s, limit(100), u"sections"_s, {}, true };
}

QString naira(const QJsonValue &amount)
{
    // Rounding comes before the sign is looked at, so -0.4 becomes zero and shows no minus. The
    // amount is formatted without its sign and the minus put in front: -1234.6 gives "-₦1,235".
    const double whole = std::round(amount.toDouble());
    const QString digits = nigerianEnglish().toCurrencyString(std::abs(whole), u"₦"_s, 0);
    return whole < 0 ? u'-' + digits : digits;
}

QString localDate(const QString &instant)
{
    // A text with an offset or "Z" is converted to local time below; one without either is taken
    // as local already, so its day does not move.
    const QDateTime time = QDateTime::fromString(instant, Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    return QLocale().toString(time.toLocalTime().date(), u"d MMM yyyy"_s);
}

QString calendarDate(const QString &stored)
{
    // Only the part before the "T" is parsed, and as a QDate, so no time zone can move the day. A
    // text without a "T" is used whole.
    const QDate date = QDate::fromString(stored.section(u'T', 0, 0), Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, u"d MMM yyyy"_s) : QString();
}

QString studentName(const QJsonObject &transaction)
{
    // When studentId is a bare id and not a record, the object is empty, no part is found and the
    // result is the word "Student".
    const QJsonObject student = transaction.value("studentId"_L1).toObject();
    QStringList parts;
    for (const char *field : { "firstName", "middleName", "lastName" }) {
        const QString part = student.value(QLatin1String(field)).toString().trimmed();
        // Blank parts are left out before joining, so a missing middle name does not leave two
        // spaces between the others.
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? u"Student"_s : parts.join(u' ');
}

QString classCode(const QJsonObject &transaction)
{
    // Both the student and the class must be records here; a bare id for either gives an empty
    // text, not the dash that pointerText uses.
    const QJsonValue schoolClass = transaction.value("studentId"_L1).toObject().value("class"_L1);
    return schoolClass.isObject() ? schoolClass.toObject().value("code"_L1).toString() : QString();
}

QString sectionText(const QJsonObject &schedule)
{
    return pointerText(schedule.value("section"_L1), "name");
}

QString termText(const QJsonObject &schedule)
{
    return pointerText(schedule.value("term"_L1), "term");
}

QString sessionText(const QJsonObject &schedule)
{
    return pointerText(schedule.value("session"_L1), "session");
}

QString statusText(const QString &status)
{
    // The empty case is taken first because at(0) needs at least one character.
    return status.isEmpty() ? status : status.at(0).toUpper() + status.mid(1);
}

StatusPill::Tone transactionTone(const QString &status)
{
    if (status == "successful"_L1)
        return StatusPill::Tone::Positive;
    // Any status but the two named ones, an empty or unknown one included, gets the negative tone.
    // The comparison is exact, so "Successful" would count as negative too.
    return status == "pending"_L1 ? StatusPill::Tone::Warning : StatusPill::Tone::Negative;
}

QStringList transactionSearchTexts(const QJsonObject &transaction)
{
    return { studentName(transaction), transaction.value("reference"_L1).toString() };
}

bool matchesTransaction(const QJsonObject &transaction, const QString &search, const QString &status)
{
    // Works out the search texts on every call; a caller that filters many rows repeatedly should
    // keep them and use the other overload.
    return matchesTransaction(transaction, transactionSearchTexts(transaction), search, status);
}

bool matchesTransaction(const QJsonObject &transaction, const QStringList &searchTexts, const QString &search,
                        const QString &status)
{
    // The status is tested first, so a row of another status is dropped whatever the search says.
    if (status != "ALL"_L1 && transaction.value("status"_L1).toString() != status)
        return false;
    const QString text = search.trimmed();
    // A search of spaces only is empty after trimming and lets every row of the chosen status
    // through, even when searchTexts is empty.
    return text.isEmpty()
        || std::any_of(searchTexts.begin(), searchTexts.end(), [&text](const QString &searched) {
               return searched.contains(text, Qt::CaseInsensitive);
           });
}

bool hasReceipt(const QJsonObject &transaction)
{
    return transaction.value("status"_L1).toString() == "successful"_L1;
}

// The revenue and payment count come from the transactions reply, the active count from the
// schedules reply. A reply without a summary gives zeros, such as "₦0" and "0 Payments", not an
// error.
Summary summarise(const QJsonObject &transactionsBody, const QJsonObject &schedulesBody)
{
    const QJsonObject payments = transactionsBody.value("summary"_L1).toObject();
    const QJsonObject schedules = schedulesBody.value("summary"_L1).toObject();
    const QLocale locale = nigerianEnglish();
    return { naira(payments.value("totalRevenue"_L1)),
             locale.toString(figure(payments, "transactionCount")) + u" Payments"_s,
             locale.toString(figure(schedules, "activeCount")) + u" Active Schedules"_s };
}

QString partialListText(qsizetype shown, const QJsonObject &transactionsBody)
{
    // A missing count reads as 0, which is never above the rows shown, so no note appears. With
    // 200 rows and a count of 449 the note says 200 of 449.
    const qint64 total = figure(transactionsBody.value("summary"_L1).toObject(), "transactionCount");
    if (total <= shown)
        return {};
    const QLocale locale = nigerianEnglish();
    return u"Showing the latest %1 of %2 payments; the search and the status look through these only."_s.arg(
        locale.toString(shown), locale.toString(total));
}

bool isActive(const QJsonObject &schedule)
{
    return schedule.value("status"_L1).toString() == "active"_L1;
}

// The way back from createScheduleWrite: the field names here must stay the same as the keys
// written there, or the form comes back with gaps.
ScheduleForm sentScheduleForm(const QJsonObject &payload)
{
    const auto text
        = [&payload](const char *field) { return payload.value(QLatin1String(field)).toString(); };
    // Goes through a whole number because QString::number on a double would turn 1234567 into
    // "1.23457e+06", which wholeNumber refuses. A missing amount comes back as "0".
    const auto amount = [&payload](const char *field) {
        return QString::number(qint64(std::llround(payload.value(QLatin1String(field)).toDouble())));
    };
    // An unset date is written as an empty text; it comes back as none, so that scheduleProblem
    // asks for it again.
    const auto date = [&text](const char *field) -> std::optional<QDate> {
        const QDate day = QDate::fromString(text(field), Qt::ISODate);
        return day.isValid() ? std::optional(day) : std::nullopt;
    };
    return { text("section"),    text("session"),  text("term"),     amount("amount"),
             amount("lateFees"), date("openDate"), date("closeDate") };
}

// Reports the first problem only, in the order of the tests. The order matters at the end: the
// dates are compared only after both are known to be set.
QString scheduleProblem(const ScheduleForm &form)
{
    if (form.sectionId.isEmpty())
        return u"Choose the section."_s;
    if (form.sessionId.isEmpty())
        return u"Choose the session."_s;
    if (form.termId.isEmpty())
        return u"Choose the term."_s;
    const std::optional<qint64> amount = wholeNumber(form.amount);
    if (!amount || *amount <= 0)
        return u"Enter the fee as a whole number of naira greater than zero."_s;
    // The late penalty is optional: a blank one passes here and is sent as 0.
    if (!form.lateFees.trimmed().isEmpty()) {
        const std::optional<qint64> late = wholeNumber(form.lateFees);
        if (!late || *late < 0)
            return u"Enter the late penalty as a whole number of naira (0 or more)."_s;
    }
    if (!form.openDate)
        return u"Choose the opening date."_s;
    if (!form.closeDate)
        return u"Choose the due date."_s;
    // Opening and due date may be the same day.
    if (*form.closeDate < *form.openDate)
        return u"The due date cannot be before the opening date."_s;
    return {};
}

// Call it only with a form that scheduleProblem accepts. The fallbacks keep the conversion from
// failing, but an unreadable fee would go out as 0 and an unset date as an empty text.
WriteDescriptor createScheduleWrite(const ScheduleForm &form)
{
    const QJsonObject payload { { u"session"_s, form.sessionId },
                                { u"term"_s, form.termId },
                                { u"section"_s, form.sectionId },
                                { u"amount"_s, double(wholeNumber(form.amount).value_or(0)) },
                                { u"lateFees"_s, double(wholeNumber(form.lateFees).value_or(0)) },
                                { u"openDate"_s, form.openDate.value_or(QDate()).toString(Qt::ISODate) },
                                { u"closeDate"_s, form.closeDate.value_or(QDate()).toString(Qt::ISODate) } };
    return { u"fees"_s, u"CREATE"_s, "POST", u"/schoolfees/create"_s, payload, std::nullopt, {} };
}

QList<WriteKind> writeKinds()
{
    // The keys are the payload's field names as createScheduleWrite sets them; a field renamed
    // there needs its label renamed here.
    const QHash<QString, QString> labels { { u"amount"_s, u"Fee Amount (₦)"_s },
                                           { u"lateFees"_s, u"Late Penalty (₦)"_s },
                                           { u"openDate"_s, u"Opening Date"_s },
                                           { u"closeDate"_s, u"Due Date"_s },
                                           { u"section"_s, u"Section Division"_s },
                                           { u"session"_s, u"Session"_s },
                                           { u"term"_s, u"Term"_s } };
    return { { u"fees.schedule"_s, "POST", u"/schoolfees/create"_s, schedulesListName, WaitingAction::Create,
               [](const QJsonObject &v) -> QString {
                   return u"New fee schedule of "_s + naira(v.value("amount"_L1));
               },
               nullptr, labels } };
}

// One pass serves all three preferences. A name match returns at once, even after an active record
// was seen, so the active id is only remembered until the end. With "1st" active and "2nd" as
// current, the result is the id of "2nd"; if several records match, the first wins.
QString preferredId(const QJsonArray &records, const char *nameField, const std::optional<QString> &current)
{
    QString active;
    for (const QJsonValue &record : records) {
        if (current && record[QLatin1String(nameField)].toString() == *current)
            return record["_id"_L1].toString();
        if (active.isEmpty() && record["status"_L1].toString() == "active"_L1)
            active = record["_id"_L1].toString();
    }
    if (!active.isEmpty())
        return active;
    // Without records the id is empty, meaning no choice.
    return records.isEmpty() ? QString() : records.first()["_id"_L1].toString();
}

QString preferredTermId(const QJsonArray &terms, const std::optional<QString> &currentSession,
                        const std::optional<QString> &currentTerm)
{
    // A term record names its session by title.
    QJsonArray sessionTerms;
    for (const QJsonValue &term : terms) {
        if (!currentSession || term["session"_L1].toString() == *currentSession)
            sessionTerms.append(term);
    }
    // Falling back to all terms keeps a term on offer when the session title matches none of them;
    // the result is empty only if the list is empty or the picked record has no id.
    return preferredId(sessionTerms.isEmpty() ? terms : sessionTerms, "term", currentTerm);
}

QString Verification::heading() const
{
    switch (outcome) {
    case Outcome::Verified:
        return u"Payment Verified Successfully"_s;
    case Outcome::NeedsConnection:
        return u"Not Verified"_s;
    case Outcome::Failed:
        break;
    }
    // Shared by the failed outcome, which leaves the switch, so that every path returns a text.
    return u"Verification Failed"_s;
}

Verification verificationOf(const ApiResult &result)
{
    using Outcome = Verification::Outcome;
    const QString needsConnection = u"Verifying a payment needs an internet connection."_s;
    if (!result) {
        // Only a failure to reach the server asks for a connection. Any other error counts as a
        // failed verification and shows its own text.
        if (result.error().kind == FailureKind::Network)
            return { Outcome::NeedsConnection, needsConnection };
        return { Outcome::Failed,
                 errorText(result.error(), u"Transaction reference not found or unverified"_s) };
    }
    const ApiReply &reply = result.value();
    // A cached reply is turned away before its body is read, so an old success cannot pass for a
    // present one.
    if (reply.fromOfflineCache)
        return { Outcome::NeedsConnection, needsConnection };
    const QJsonObject body = reply.data.toObject();
    const QString message = body.value("message"_L1).toString();
    // Compared as a JSON value, so the text "true" or the number 1 does not count as success. A
    // body that is no object falls through to the failure below with the default message.
    if (reply.data.isObject() && body.value("success"_L1) == QJsonValue(true))
        return { Outcome::Verified, message.isEmpty() ? u"Payment verified."_s : message };
    return { Outcome::Failed, message.isEmpty() ? u"The server did not confirm this payment."_s : message };
}

} // namespace FeesRules
