/*
 * Turns a fee transaction into a receipt and then into a printable page. fallbackCopy builds a
 * receipt from the transaction row, and loaded sets the server's answer against it, merging the
 * two when a transaction came back and choosing whether the result is confirmed, a saved copy or
 * refused. html draws the page, taking its table rows from lines. The functions keep no state
 * between calls; only the date line depends on the computer's locale and time zone.
 */
#include "finance/fees/receiptrules.h"

#include "core/errortext.h"
#include "finance/fees/feesrules.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ReceiptRules {

namespace {

// A missing field and one that is not a string both read as empty, so a number sent where text is
// expected counts as absent.
QString text(const QJsonObject &record, const char *field)
{
    return record.value(QLatin1String(field)).toString();
}

QString orCopy(const QString &server, const QString &copy)
{
    return server.isEmpty() ? copy : server;
}

// Blank parts are skipped before joining, so a missing middle name leaves one space between the
// others, not two. With no names at all the result is empty, which lets orCopy fall back to the
// row's name.
QString joinedNames(const QJsonObject &person, std::initializer_list<const char *> fields)
{
    QStringList parts;
    for (const char *field : fields) {
        const QString part = text(person, field).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

// Shows an instant in the computer's own time zone: "2026-03-14T23:30:00Z" becomes "15 Mar 2026,
// 12:30 am" in Lagos under an English locale. Text that does not parse as a date-time is left to
// calendarDate.
QString localDateTime(const QString &instant)
{
    const QDateTime time = QDateTime::fromString(instant, Qt::ISODateWithMs);
    if (!time.isValid())
        return FeesRules::calendarDate(instant);
    return QLocale().toString(time.toLocalTime(), u"d MMM yyyy, h:mm ap"_s);
}

// A lone dash counts as no value, just like empty text, so lines gives it no row.
bool present(const QString &value)
{
    return !value.isEmpty() && value != u"—"_s;
}

} // namespace

// Fee amount, method, source, teller reference, note and recorder are not read here. They keep
// their empty or zero defaults, so a receipt made from the row alone has no lines for them.
Receipt fallbackCopy(const QJsonObject &transaction, const QJsonValue &userSchool)
{
    const QJsonObject schedule = transaction.value("schoolFeesId"_L1).toObject();
    Receipt copy;
    copy.reference = text(transaction, "reference");
    copy.date = text(transaction, "createdAt");
    copy.studentName = FeesRules::studentName(transaction);
    copy.registrationNumber = text(transaction.value("studentId"_L1).toObject(), "registrationNumber");
    copy.classCode = FeesRules::classCode(transaction);
    copy.section = FeesRules::sectionText(schedule);
    copy.term = FeesRules::termText(schedule);
    copy.session = FeesRules::sessionText(schedule);
    copy.amount = transaction.value("amount"_L1).toDouble();
    copy.status = text(transaction, "status");
    // When the school is not a record, copy.school stays empty and html prints the heading
    // "SCHOOL".
    if (userSchool.isObject()) {
        const QJsonObject school = userSchool.toObject();
        // The user's record calls the picture "schoolLogo"; it is stored as "logo" so that html
        // reads the same key here as in the server's school.
        copy.school = { { u"schoolName"_s, text(school, "schoolName") },
                        { u"address"_s, text(school, "address") },
                        { u"email"_s, text(school, "email") },
                        { u"logo"_s, text(school, "schoolLogo") } };
    }
    return copy;
}

// Fields passed through orCopy keep the row's value when the server leaves them empty. Reference,
// registration number, method, source, amount and status are the server's even when missing, so an
// absent amount becomes 0. The class code is not read from the server and stays as the row gave
// it.
Receipt merged(const Receipt &copy, const QJsonObject &data)
{
    if (!data.value("transaction"_L1).isObject())
        return copy;
    const QJsonObject transaction = data.value("transaction"_L1).toObject();
    const QJsonObject student = transaction.value("studentId"_L1).toObject();
    const QJsonObject schedule = transaction.value("schoolFeesId"_L1).toObject();
    Receipt receipt = copy;
    receipt.reference = text(transaction, "reference");
    receipt.date = orCopy(text(transaction, "createdAt"), copy.date);
    receipt.studentName
        = orCopy(joinedNames(student, { "firstName", "middleName", "lastName" }), copy.studentName);
    receipt.registrationNumber = text(student, "registrationNumber");
    receipt.section = orCopy(text(schedule.value("section"_L1).toObject(), "name"), copy.section);
    receipt.term = orCopy(text(schedule.value("term"_L1).toObject(), "term"), copy.term);
    receipt.session = orCopy(text(schedule.value("session"_L1).toObject(), "session"), copy.session);
    receipt.feeAmount = schedule.value("amount"_L1).toDouble();
    receipt.method = text(transaction, "method");
    receipt.source = text(transaction, "source");
    receipt.amount = transaction.value("amount"_L1).toDouble();
    receipt.status = text(transaction, "status");
    if (!text(transaction, "tellerReference").isEmpty())
        receipt.tellerReference = text(transaction, "tellerReference");
    if (!text(transaction, "note").isEmpty())
        receipt.note = text(transaction, "note");
    if (transaction.value("recordedBy"_L1).isObject())
        receipt.recordedBy
            = joinedNames(transaction.value("recordedBy"_L1).toObject(), { "firstName", "surname" });
    // A school from the server replaces the copied one whole; the two are not mixed field by
    // field.
    const QJsonObject school = data.value("school"_L1).toObject();
    if (!school.isEmpty())
        receipt.school = school;
    return receipt;
}

// The order of the tests matters: failure, then a missing transaction, then the offline cache,
// then the status. Because a cached reply returns before the status test, it can never come out as
// Confirmed.
Loaded loaded(const Receipt &copy, const ApiResult &result)
{
    if (!result) {
        const ApiFailure &failure = result.error();
        // Only a network failure leaves the row's copy printable. Failure of another kind is
        // refused, with the text errorText gives for it.
        if (failure.kind == FailureKind::Network)
            return { Loaded::State::SavedCopy, copy,
                     u"Showing the saved copy of this payment. Some details appear only when online."_s };
        return { Loaded::State::Refused, copy, errorText(failure, u"This receipt could not be loaded."_s) };
    }
    const ApiReply &reply = result.value();
    const QJsonObject data = reply.payload().toObject();
    if (!data.value("transaction"_L1).isObject())
        return { Loaded::State::Refused, copy, u"The server sent no receipt for this payment."_s };
    // Merging comes before the remaining tests, so saved and refused results carry the server's
    // fields too, and the status tested is the server's, not the row's.
    const Receipt receipt = merged(copy, data);
    // The server's copy as this computer saved it earlier is not confirmed now either.
    if (reply.fromOfflineCache)
        return { Loaded::State::SavedCopy, receipt,
                 u"Showing the copy of this receipt saved on this computer; it is not confirmed online."_s };
    // The match is exact, including case: "Successful" would be refused.
    if (receipt.status != "successful"_L1)
        return { Loaded::State::Refused, receipt,
                 u"This payment has not been confirmed, so it has no receipt."_s };
    // The empty message makes the receipt dialog hide its notice.
    return { Loaded::State::Confirmed, receipt, {} };
}

QList<std::pair<QString, QString>> lines(const Receipt &receipt)
{
    // The receipt number goes in directly, not through add, so this row is there even when the
    // reference is empty.
    QList<std::pair<QString, QString>> shown { { u"Receipt no."_s, receipt.reference } };
    const auto add = [&shown](const QString &label, const QString &value) {
        if (present(value))
            shown.append({ label, value });
    };
    add(u"Date"_s, localDateTime(receipt.date));
    add(u"Student"_s, receipt.studentName);
    add(u"Reg. number"_s, receipt.registrationNumber);
    add(u"Class"_s, receipt.classCode);
    add(u"Section"_s, receipt.section);
    // Filtering before joining avoids a stray separator: "2025/2026" and "First" give "2025/2026 ·
    // First", while a session alone gives "2025/2026". With neither, the joined text is empty and
    // add drops the row.
    QStringList period;
    for (const QString &part : { receipt.session, receipt.term }) {
        if (present(part))
            period.append(part);
    }
    add(u"Session / term"_s, period.join(u" · "_s));
    // Zero stands for a fee not known, as in a receipt built from the row alone, so it gets no
    // line.
    if (receipt.feeAmount != 0)
        add(u"Fee for the term"_s, FeesRules::naira(receipt.feeAmount));
    // A named method wins; without one, the source "online" gives "Online". Any other source gives
    // empty text, so the row is left out.
    add(u"Payment method"_s,
        !receipt.method.isEmpty()           ? receipt.method
            : receipt.source == "online"_L1 ? u"Online"_s
                                            : QString());
    add(u"Teller / bank ref."_s, receipt.tellerReference);
    add(u"Note"_s, receipt.note);
    add(u"Recorded by"_s, receipt.recordedBy);
    return shown;
}

// Builds rich text by hand, so text from the records is escaped before it goes in; a "<" or "&" in
// a note would otherwise be read as markup.
QString html(const Receipt &receipt, bool provisional)
{
    const QJsonObject &school = receipt.school;
    QString page = u"<div style=\"font-family:sans-serif;color:#0f172a\"><div align=\"center\">"_s;
    const QUrl logo(text(school, "logo"));
    // Only a picture the school published over https; nothing local or of another scheme.
    if (logo.isValid() && logo.scheme() == "https"_L1)
        page += u"<img src=\"%1\" height=\"56\"><br>"_s.arg(logo.toString().toHtmlEscaped());
    const QString name = text(school, "schoolName");
    // Upper-casing has to come before escaping, or "&amp;" would turn into "&AMP;".
    page += u"<h2 style=\"margin:4px\">%1</h2>"_s.arg(
        (name.isEmpty() ? u"School"_s : name).toUpper().toHtmlEscaped());
    if (!text(school, "motto").isEmpty())
        page += u"<i>“%1”</i><br>"_s.arg(text(school, "motto").toHtmlEscaped());
    QStringList contact;
    for (const char *field : { "address", "phoneNumber", "email" }) {
        if (!text(school, field).isEmpty())
            contact.append(text(school, field));
    }
    if (!contact.isEmpty())
        page += u"<small>%1</small><br>"_s.arg(contact.join(u" · "_s).toHtmlEscaped());
    page += u"<h3>SCHOOL FEES RECEIPT</h3></div><hr>"_s;
    if (provisional)
        page
            += u"<p align=\"center\" style=\"color:#b45309\"><b>PROVISIONAL COPY – NOT CONFIRMED ONLINE</b></p>"_s;
    page += u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"5\">"_s;
    for (const auto &[label, value] : lines(receipt)) {
        // The number's row is known only by its label, so this text must stay the same as the one
        // in lines, or the number loses its fixed-width type.
        const bool reference = label == u"Receipt no."_s;
        // Both values go in with a single arg call, so a "%2" inside a label or value is not taken
        // for a placeholder.
        page += u"<tr><td style=\"color:#64748b;border-bottom:1px dashed #cbd5e1\">%1</td>"
                "<td align=\"right\" style=\"border-bottom:1px dashed #cbd5e1\">%2</td></tr>"_s.arg(
                    label.toHtmlEscaped(),
                    reference ? u"<tt>%1</tt>"_s.arg(value.toHtmlEscaped()) : value.toHtmlEscaped());
    }
    // The amount paid stands outside lines and is printed even when it is 0.
    page += u"</table><br><table width=\"100%\" cellpadding=\"10\" style=\"background:#f1f5f9\"><tr>"
            "<td><b>AMOUNT PAID</b></td><td align=\"right\"><b>%1</b></td></tr></table>"_s.arg(
                FeesRules::naira(receipt.amount).toHtmlEscaped());
    // The same exact match as in loaded; any other status is printed in amber.
    const bool successful = receipt.status == "successful"_L1;
    page += u"<p align=\"center\" style=\"color:%1\"><b>STATUS: %2</b></p>"_s.arg(
        successful ? u"#15803d"_s : u"#b45309"_s, receipt.status.toUpper().toHtmlEscaped());
    page
        += u"<p align=\"center\"><small>Generated by Quillory · keep this receipt for your records</small></p></div>"_s;
    return page;
}

} // namespace ReceiptRules
