// The school-fees rules without widgets: amounts, dates, filters, the summary from the server's
// totals, the schedule form's check, what a verification reply means and the receipt merge.
#include "finance/fees/feesrules.h"
#include "finance/fees/receiptrules.h"

#include <QJsonDocument>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Text that fails to parse, or whose top level is not an object, comes back as an empty object. A
// slip in one of the JSON literals below therefore shows up as missing fields, not as a parse
// error.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Stands for an answer the server gave, so the result holds the ApiReply itself and not a Failure.
ApiResult reply(int status, const QByteArray &body, bool fromOfflineCache = false)
{
    ApiReply answer;
    answer.status = status;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not a JSON object stays as plain text. The "html page" row thus hands the
    // rules a string where they look for an object with fields.
    answer.data = document.isObject() ? QJsonValue(document.object()) : QJsonValue(QString::fromUtf8(body));
    answer.fromOfflineCache = fromOfflineCache;
    // One argument sets both offline flags, so a cached row never has one without the other.
    answer.offlineApproximate = fromOfflineCache;
    return answer;
}

// The server answered but said no: the failure carries the reply with its status and body. The
// kind is BadRequest for 404 and 409 alike, so what differs between the refusal rows is the status
// and the body.
ApiResult refusal(int status, const QByteArray &body)
{
    ApiFailure failure { u"Request failed"_s, FailureKind::BadRequest, std::nullopt };
    ApiReply answer;
    answer.status = status;
    answer.data = QJsonDocument::fromJson(body).object();
    failure.reply = answer;
    return Failure { failure };
}

// No answer came at all, so the failure has no reply. Together with the Network kind, that sets
// this case apart from refusal().
ApiResult unreachable()
{
    return Failure { ApiFailure { u"Network error"_s, FailureKind::Network, std::nullopt } };
}

// Several tests lean on details here. The time is 23:30 UTC, which is already 15 March in Lagos;
// the middle name is empty, so a careless join would leave two spaces in the name; the class is an
// object with a code, not a bare id.
const QByteArray transaction = R"({"_id":"t1","reference":"PSK-AB12","amount":85000,"status":"successful",
  "createdAt":"2026-03-14T23:30:00.000Z",
  "studentId":{"firstName":"Ada","middleName":"","lastName":"Obi","registrationNumber":"GHA/1","class":{"code":"JSS1"}},
  "schoolFeesId":{"section":{"name":"Junior Secondary"},"term":{"term":"2nd"},"session":{"session":"2025/2026"},"amount":85000}})";

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The column names must match the names in QFETCH, and so must their types.
class TestFeesRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void amounts_data();
    void amounts();
    void datesKeepTheirDay();
    void transactionFilter_data();
    void transactionFilter();
    void rowTexts();
    void summaryCountsEveryRecordOfTheSchool();
    void scheduleForm_data();
    void scheduleForm();
    void scheduleWriteSendsWholeNaira();
    void preferredPeriodIsTheCurrentOne();
    void verification_data();
    void verification();
    void receiptMerge();
    void receiptState_data();
    void receiptState();
    void receiptLinesAndPage();
};

// Qt Test calls this once before the first test function, so the locale and the time zone hold for
// all of them.
void TestFeesRules::initTestCase()
{
    // A default-constructed QLocale now groups digits with commas and gives English month names,
    // whatever the computer's own settings are. The expected texts below are written for that.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
    // Lagos is an hour ahead of UTC: a payment at 23:30 UTC is made the next day there.
    qputenv("TZ", "Africa/Lagos");
    // Makes the C library read TZ again; it may already have taken the zone from the old value.
    tzset();
}

void TestFeesRules::amounts_data()
{
    QTest::addColumn<QJsonValue>("amount");
    QTest::addColumn<QString>("shown");
    QTest::newRow("thousands") << QJsonValue(1234567) << u"₦1,234,567"_s;
    // A default QJsonValue is null, and it must show as zero rather than as an empty cell.
    QTest::newRow("missing") << QJsonValue() << u"₦0"_s;
    // 2.5 tells the rounding modes apart: rounding half to even would give 2.
    QTest::newRow("half rounds away from zero") << QJsonValue(2.5) << u"₦3"_s;
    QTest::newRow("float noise") << QJsonValue(66.60000000000001) << u"₦67"_s;
    // The minus sign goes before the currency sign, not between it and the digits.
    QTest::newRow("negative") << QJsonValue(-5000) << u"-₦5,000"_s;
}

void TestFeesRules::amounts()
{
    QFETCH(QJsonValue, amount);
    QFETCH(QString, shown);
    QCOMPARE(FeesRules::naira(amount), shown);
}

// The two functions treat a time stamp differently. localDate moves it to the local zone, so 23:30
// UTC on 14 March becomes 00:30 on 15 March, while calendarDate keeps the day that is written.
void TestFeesRules::datesKeepTheirDay()
{
    QCOMPARE(FeesRules::localDate(u"2026-03-14T23:30:00.000Z"_s), u"15 Mar 2026"_s);
    // Text that is no date gives an empty string, so a caller can show the result without checking
    // it first.
    QCOMPARE(FeesRules::localDate(u"not a date"_s), QString());
    // A stored calendar date is that day wherever the computer is.
    QCOMPARE(FeesRules::calendarDate(u"2026-03-30T00:00:00.000Z"_s), u"30 Mar 2026"_s);
    // The short form without a time is read too and gives the same day.
    QCOMPARE(FeesRules::calendarDate(u"2026-03-30"_s), u"30 Mar 2026"_s);
    QCOMPARE(FeesRules::calendarDate(QString()), QString());
}

// An empty search and the status ALL each let the record through, so every row tests one filter at
// a time. The search ignores case and accepts part of a value: "psk-ab" finds PSK-AB12.
void TestFeesRules::transactionFilter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("passes");
    QTest::newRow("all") << QString() << u"ALL"_s << true;
    QTest::newRow("reference in lower case") << u"psk-ab"_s << u"ALL"_s << true;
    QTest::newRow("student surname") << u"OBI"_s << u"ALL"_s << true;
    QTest::newRow("other text") << u"zz"_s << u"ALL"_s << false;
    QTest::newRow("status equal") << QString() << u"successful"_s << true;
    QTest::newRow("status other") << QString() << u"pending"_s << false;
}

void TestFeesRules::transactionFilter()
{
    QFETCH(QString, search);
    QFETCH(QString, status);
    QFETCH(bool, passes);
    QCOMPARE(FeesRules::matchesTransaction(json(transaction), search, status), passes);
}

void TestFeesRules::rowTexts()
{
    const QJsonObject row = json(transaction);
    QCOMPARE(FeesRules::studentName(row), u"Ada Obi"_s);
    QCOMPARE(FeesRules::classCode(row), u"JSS1"_s);
    const QJsonObject bare
        = json(R"({"studentId":{"class":"c1"},"schoolFeesId":{"session":{"session":"2025/2026"}}})");
    // The student object is there but holds no names, so the general word takes their place.
    QCOMPARE(FeesRules::studentName(bare), u"Student"_s);
    // The class is only the id "c1" here. An id means nothing to a reader, so the code stays empty
    // instead of showing it.
    QCOMPARE(FeesRules::classCode(bare), QString());
    // termText takes the fee schedule inside the record, not the record itself. This one has a
    // session but no term, which gives the dash.
    QCOMPARE(FeesRules::termText(bare.value("schoolFeesId"_L1).toObject()), u"—"_s);
    QVERIFY(FeesRules::hasReceipt(row));
    // A receipt depends on the status: the successful record above has one, a pending one has not.
    QVERIFY(!FeesRules::hasReceipt(json(R"({"status":"pending"})")));
}

// The list and the summary disagree on purpose. Adding up the list would give a revenue of 5, so
// only the server's figures can produce the expected texts. The revenue is also too large for a
// 32-bit integer.
void TestFeesRules::summaryCountsEveryRecordOfTheSchool()
{
    // The page of 200 holds one record; the server's totals cover all of them.
    const QJsonObject payments = json(R"({"data":[{"amount":5}],
        "summary":{"transactionCount":100000,"totalRevenue":8500000000,"successfulCount":90000}})");
    // The two counts differ, so showing all 14 schedules in place of the 12 active ones would
    // fail.
    const QJsonObject schedules
        = json(R"({"schoolFeess":[],"summary":{"scheduleCount":14,"activeCount":12}})");
    const FeesRules::Summary summary = FeesRules::summarise(payments, schedules);
    QCOMPARE(summary.revenue, u"₦8,500,000,000"_s);
    QCOMPARE(summary.payments, u"100,000 Payments"_s);
    QCOMPARE(summary.activeSchedules, u"12 Active Schedules"_s);
    // The list says how much of the school's payments it holds.
    QCOMPARE(
        FeesRules::partialListText(200, payments),
        u"Showing the latest 200 of 100,000 payments; the search and the status look through these only."_s);
    // No note when the list already holds all 100,000 payments.
    QCOMPARE(FeesRules::partialListText(100000, payments), QString());
    // Without a summary the total is unknown, so nothing is claimed about it.
    QCOMPARE(FeesRules::partialListText(3, {}), QString());
}

// An empty problem means the form may be sent. The good row also shows that the late penalty may
// be left empty and that opening and due date may be the same day.
void TestFeesRules::scheduleForm_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("lateFees");
    QTest::addColumn<QDate>("open");
    QTest::addColumn<QDate>("close");
    QTest::addColumn<QString>("problem");
    const QDate day(2026, 4, 20);
    QTest::newRow("good") << u"85000"_s << QString() << day << day << QString();
    QTest::newRow("zero") << u"0"_s << QString() << day << day
                          << u"Enter the fee as a whole number of naira greater than zero."_s;
    QTest::newRow("negative") << u"-5"_s << QString() << day << day
                              << u"Enter the fee as a whole number of naira greater than zero."_s;
    QTest::newRow("fraction") << u"2.5"_s << QString() << day << day
                              << u"Enter the fee as a whole number of naira greater than zero."_s;
    QTest::newRow("negative late fee") << u"100"_s << u"-1"_s << day << day
                                       << u"Enter the late penalty as a whole number of naira (0 or more)."_s;
    // Due on 19 April, opening on 20 April: one day is enough to be refused.
    QTest::newRow("due before opening") << u"100"_s << u"0"_s << day << day.addDays(-1)
                                        << u"The due date cannot be before the opening date."_s;
    // The table holds a plain QDate, so an invalid one stands for a date not chosen; the test
    // turns it into nullopt.
    QTest::newRow("no due date") << u"100"_s << u"0"_s << day << QDate() << u"Choose the due date."_s;
}

void TestFeesRules::scheduleForm()
{
    QFETCH(QString, amount);
    QFETCH(QString, lateFees);
    QFETCH(QDate, open);
    QFETCH(QDate, close);
    QFETCH(QString, problem);
    // The order is section, session, term, fee, late penalty, opening date, due date. The first
    // five are all strings, so two swapped values would still compile. The three ids are always
    // filled, which leaves the fee, the penalty and the dates to decide each row.
    const FeesRules::ScheduleForm form { u"sec"_s,
                                         u"ses"_s,
                                         u"ter"_s,
                                         amount,
                                         lateFees,
                                         open.isValid() ? std::optional(open) : std::nullopt,
                                         close.isValid() ? std::optional(close) : std::nullopt };
    QCOMPARE(FeesRules::scheduleProblem(form), problem);
}

// Follows a form to the payload and back: the typed text "85000" goes out as a number, and
// sentScheduleForm turns it into text again for the form's field.
void TestFeesRules::scheduleWriteSendsWholeNaira()
{
    const WriteDescriptor write = FeesRules::createScheduleWrite(
        { u"sec"_s, u"ses"_s, u"ter"_s, u"85000"_s, QString(), QDate(2026, 4, 1), QDate(2026, 4, 30) });
    QCOMPARE(write.feature, u"fees"_s);
    QCOMPARE(write.path, u"/schoolfees/create"_s);
    const QJsonObject payload = write.payload.toObject();
    // toInteger gives 0 for a string, so this also proves that the fee is a JSON number and not
    // the typed text.
    QCOMPARE(payload.value("amount"_L1).toInteger(), 85000);
    QCOMPARE(payload.value("lateFees"_L1).toInteger(), 0);
    QCOMPARE(payload.value("closeDate"_L1).toString(), u"2026-04-30"_s);

    // A refused schedule opens for its correction as it was typed, but the empty penalty sent as 0.
    const FeesRules::ScheduleForm sent = FeesRules::sentScheduleForm(payload);
    QCOMPARE(sent.sectionId, u"sec"_s);
    QCOMPARE(sent.termId, u"ter"_s);
    QCOMPARE(sent.amount, u"85000"_s);
    QCOMPARE(sent.lateFees, u"0"_s);
    QCOMPARE(sent.openDate, std::optional(QDate(2026, 4, 1)));
    QCOMPARE(sent.closeDate, std::optional(QDate(2026, 4, 30)));
    // A payload without dates gives an unset date, not an invalid QDate.
    QCOMPARE(FeesRules::sentScheduleForm({}).openDate, std::nullopt);
}

// The wanted session is second in the list, so taking the first entry would fail. With no wanted
// value the first entry is the answer, and an empty list gives an empty id.
void TestFeesRules::preferredPeriodIsTheCurrentOne()
{
    const QJsonArray sessions
        = QJsonDocument::fromJson(
              R"([{"_id":"s1","session":"2026/2027"},{"_id":"s2","session":"2025/2026"}])")
              .array();
    QCOMPARE(FeesRules::preferredId(sessions, "session", u"2025/2026"_s), u"s2"_s);
    QCOMPARE(FeesRules::preferredId(sessions, "session", std::nullopt), u"s1"_s);
    QCOMPARE(FeesRules::preferredId({}, "session", u"2025/2026"_s), QString());

    // The school names its term as shown, the list as stored: the active term of the current session.
    const QJsonArray terms = QJsonDocument::fromJson(R"([
        {"_id":"t3","term":"3rd","session":"2025/2026","status":"inactive"},
        {"_id":"t2","term":"2nd","session":"2025/2026","status":"active"},
        {"_id":"o3","term":"3rd","session":"2024/2025","status":"inactive"}])")
                                 .array();
    // "Second Term" has to be matched with the stored "2nd"; comparing the texts as they are would
    // find nothing.
    QCOMPARE(FeesRules::preferredTermId(terms, u"2025/2026"_s, u"Second Term"_s), u"t2"_s);
    // A term named outright is found even though it is inactive.
    QCOMPARE(FeesRules::preferredTermId(terms, u"2025/2026"_s, u"3rd"_s), u"t3"_s);
    // Both t3 and o3 are a 3rd term, so the session has to decide between them.
    QCOMPARE(FeesRules::preferredTermId(terms, u"2024/2025"_s, u"Third Term"_s), u"o3"_s);
    // A session the list does not know: among all terms.
    QCOMPARE(FeesRules::preferredTermId(terms, u"2026/2027"_s, std::nullopt), u"t2"_s);
}

// Only a fresh reply whose success is the boolean true counts as verified. Every other answer from
// the server is a failure, and a cached or absent one asks for a connection. The outcome is stored
// as an int, cast the same way here and in the test.
void TestFeesRules::verification_data()
{
    using Outcome = FeesRules::Verification::Outcome;
    QTest::addColumn<ApiResult>("result");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("success") << reply(200, R"({"success":true,"message":"Payment verified successfully."})")
                             << int(Outcome::Verified) << u"Payment verified successfully."_s;
    QTest::newRow("success false") << reply(200,
                                            R"({"success":false,"message":"Payment was not completed."})")
                                   << int(Outcome::Failed) << u"Payment was not completed."_s;
    QTest::newRow("missing flag") << reply(200, R"({"message":"ok"})") << int(Outcome::Failed) << u"ok"_s;
    // The string "true" is not the boolean true, so it confirms nothing. With no message in the
    // reply, the general text is shown.
    QTest::newRow("flag as text") << reply(200, R"({"success":"true"})") << int(Outcome::Failed)
                                  << u"The server did not confirm this payment."_s;
    QTest::newRow("html page") << reply(200, "<html><body>Welcome</body></html>") << int(Outcome::Failed)
                               << u"The server did not confirm this payment."_s;
    // A 404 without a message has its own text, different from the one for a 200 that confirms
    // nothing.
    QTest::newRow("404 without message")
        << refusal(404, "{}") << int(Outcome::Failed) << u"Transaction reference not found or unverified"_s;
    QTest::newRow("404 with message") << refusal(404, R"({"message":"Transaction reference not found."})")
                                      << int(Outcome::Failed) << u"Transaction reference not found."_s;
    // The saved reply says success, yet it cannot tell how the payment stands now, so the cache
    // flag outweighs it.
    QTest::newRow("cached success") << reply(200, R"({"success":true,"message":"Payment verified"})", true)
                                    << int(Outcome::NeedsConnection)
                                    << u"Verifying a payment needs an internet connection."_s;
    QTest::newRow("offline") << unreachable() << int(Outcome::NeedsConnection)
                             << u"Verifying a payment needs an internet connection."_s;
}

void TestFeesRules::verification()
{
    QFETCH(ApiResult, result);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    const FeesRules::Verification verification = FeesRules::verificationOf(result);
    QCOMPARE(int(verification.outcome), outcome);
    QCOMPARE(verification.message, message);
}

// The copy is made from the row already on screen and the school's details, then the server's
// receipt is laid over it. The server's version leaves out some fields and changes others, so each
// check shows which side wins.
void TestFeesRules::receiptMerge()
{
    const ReceiptRules::Receipt copy = ReceiptRules::fallbackCopy(
        json(transaction), json(R"({"schoolName":"Greenfield","schoolLogo":"https://x/logo.png"})"));
    QCOMPARE(copy.classCode, u"JSS1"_s);
    // The school's details call it schoolLogo, but the receipt keeps it as logo.
    QCOMPARE(copy.school.value("logo"_L1).toString(), u"https://x/logo.png"_s);
    const ReceiptRules::Receipt merged = ReceiptRules::merged(copy, json(R"({"transaction":{
        "reference":"PSK-AB12","amount":85000,"status":"successful","source":"online","note":"",
        "studentId":{"firstName":"Ada","lastName":"Obi"},
        "schoolFeesId":{"amount":90000,"session":{"session":"2025/2026"}},
        "recordedBy":{"firstName":"Bola","surname":"Ade"}},"school":{"schoolName":"Greenfield Academy"}})"));
    QCOMPARE(merged.registrationNumber, QString()); // the server's, even when missing
    QCOMPARE(merged.section, u"Junior Secondary"_s); // the copy's, as the server sent none
    QCOMPARE(merged.term, u"2nd"_s);
    // The fee of the schedule, not the 85,000 paid: the copy had 85,000 for both, and the server's
    // 90,000 replaces the fee.
    QCOMPARE(merged.feeAmount, 90000.0);
    QCOMPARE(merged.classCode, u"JSS1"_s);
    // The name of the one who recorded it is joined from firstName and surname, while a student
    // has lastName.
    QCOMPARE(merged.recordedBy, u"Bola Ade"_s);
    QCOMPARE(merged.note, QString());
    QCOMPARE(merged.school.value("schoolName"_L1).toString(), u"Greenfield Academy"_s);
}

// Refused means the server answered without a successful transaction, and nothing may be printed
// then. SavedCopy means no fresh answer came, so the local copy may still be printed.
void TestFeesRules::receiptState_data()
{
    using State = ReceiptRules::Loaded::State;
    QTest::addColumn<ApiResult>("result");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("printable");
    QTest::newRow("confirmed") << reply(
        200, R"({"data":{"transaction":{"reference":"PSK-AB12","status":"successful","amount":1}}})")
                               << int(State::Confirmed) << true;
    QTest::newRow("unknown id") << refusal(404, R"({"message":"There is no such payment in this school."})")
                                << int(State::Refused) << false;
    QTest::newRow("not successful") << refusal(409, R"({"message":"No receipt."})") << int(State::Refused)
                                    << false;
    QTest::newRow("server says pending")
        << reply(200, R"({"data":{"transaction":{"status":"pending"}}})") << int(State::Refused) << false;
    // A 200 alone is not enough: without a transaction there is nothing to confirm, and the local
    // copy does not step in.
    QTest::newRow("no transaction") << reply(200, R"({"data":{}})") << int(State::Refused) << false;
    QTest::newRow("unreachable") << unreachable() << int(State::SavedCopy) << true;
    // The same status as a confirmed receipt, but from the cache, so it counts only as a saved
    // copy.
    QTest::newRow("cached copy") << reply(200, R"({"data":{"transaction":{"status":"successful"}}})", true)
                                 << int(State::SavedCopy) << true;
}

void TestFeesRules::receiptState()
{
    QFETCH(ApiResult, result);
    QFETCH(int, state);
    QFETCH(bool, printable);
    const ReceiptRules::Loaded loaded
        = ReceiptRules::loaded(ReceiptRules::fallbackCopy(json(transaction), {}), result);
    QCOMPARE(int(loaded.state), state);
    QCOMPARE(loaded.printable(), printable);
    // A receipt that can be printed without being confirmed must come with a message. In the
    // "unreachable" row, for example, printable is true and the state is SavedCopy, so an empty
    // message fails.
    QVERIFY(!loaded.printable() || state == int(ReceiptRules::Loaded::State::Confirmed)
            || !loaded.message.isEmpty());
}

void TestFeesRules::receiptLinesAndPage()
{
    // The fields changed below are the ones whose output is checked: a raw source, a term that is
    // only the dash, and a name with markup in it.
    ReceiptRules::Receipt receipt = ReceiptRules::fallbackCopy(json(transaction), {});
    receipt.source = u"online"_s;
    receipt.term = u"—"_s;
    receipt.studentName = u"<b>Ada</b>"_s;
    const auto lines = ReceiptRules::lines(receipt);
    // A missing line gives "(none)", which keeps it apart from a line that is there with an empty
    // value. Both returns must have the same type, as the lambda's return type is deduced.
    const auto valueOf = [&lines](const QString &label) {
        for (const auto &[name, value] : lines) {
            if (name == label)
                return value;
        }
        return u"(none)"_s;
    };
    QCOMPARE(lines.first().first, u"Receipt no."_s);
    QCOMPARE(valueOf(u"Payment method"_s), u"Online"_s);
    // The dash for an unknown term is dropped together with its separator, leaving the session
    // alone.
    QCOMPARE(valueOf(u"Session / term"_s), u"2025/2026"_s);
    QCOMPARE(valueOf(u"Fee for the term"_s), u"(none)"_s);
    // 23:30 UTC is 00:30 in Lagos, so both the day and the hour change.
    QCOMPARE(valueOf(u"Date"_s), u"15 Mar 2026, 12:30 am"_s);
    const QString provisional = ReceiptRules::html(receipt, true);
    QVERIFY(provisional.contains(u"PROVISIONAL COPY – NOT CONFIRMED ONLINE"_s));
    // Names come from stored data and go into HTML, so they must be escaped to appear as text.
    QVERIFY(provisional.contains(u"&lt;b&gt;Ada&lt;/b&gt;"_s));
    // The copy was made with an empty school object, so the heading falls back to this word.
    QVERIFY(provisional.contains(u">SCHOOL<"_s));
    QVERIFY(!ReceiptRules::html(receipt, false).contains(u"PROVISIONAL"_s));
    // A logo address pointing at a local file must give no image at all, or the page would try to
    // load a file from this computer.
    receipt.school = json(R"({"logo":"file:///etc/passwd","schoolName":"A"})");
    QVERIFY(!ReceiptRules::html(receipt, false).contains(u"<img"_s));
}

// Starts a QCoreApplication only, so the rules tested here must not need a window, a font or a
// screen.
QTEST_GUILESS_MAIN(TestFeesRules)
#include "tst_feesrules.moc"
