// The admissions screen's rules without widgets: the cycle form's checks and what it sends,
// the applicant filters, decisions waiting in the queue, the letter and the enrolment values.
#include "people/admissions/admissionsrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

// QtTest pairs a slot with the slot of the same name ending in _data, and runs it once for each
// row that slot adds. The tests keep no members: each builds its own JSON or form, calls
// AdmissionsRules directly and compares the result, so they can run in any order once initTestCase
// has set the locale.
class TestAdmissionsRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cycleTexts();
    void cycleChecks_data();
    void cycleChecks();
    void cycleWriteSendsNumbers();
    void cycleStatusFollowsTheCycle_data();
    void cycleStatusFollowsTheCycle();
    void applicantFilters_data();
    void applicantFilters();
    void approvalsCarryTheirNotes();
    void waitingDecisionIsTheLastKept();
    void applicantsOfAnotherCycleNeverStandIn();
    void letterNeedsTheSchoolsName_data();
    void letterNeedsTheSchoolsName();
    void letterEscapesApplicantText();
    void enrolmentValues_data();
    void enrolmentValues();
};

namespace {

// A form that passes cycleProblem as it stands. Tests copy it and change one field, so a problem
// that turns up must come from that field. The values are given by position, and several
// neighbours are strings, so a swapped pair would still compile. The empty string before the dates
// is the cap, meaning no limit.
AdmissionsRules::CycleForm goodForm()
{
    return { u"2026/2027 General Admissions"_s,
             u"All classes"_s,
             u"s1"_s,
             u"15,000"_s,
             u""_s,
             QDate(2026, 1, 12),
             QDate(2026, 7, 31) };
}

// The id and the tracking id are derived from the name, and later tests spell out the results:
// "Amaka Obi" gives the id "a-Amaka Obi", space included, and the tracking id "APP-2026-AMA" from
// its first three characters in upper case.
QJsonObject applicant(const QString &name, const QString &status)
{
    return { { u"_id"_s, QString(u"a-"_s + name) },
             { u"trackingId"_s, QString(u"APP-2026-"_s + name.left(3).toUpper()) },
             { u"childFullName"_s, name },
             { u"parentFullName"_s, u"Mrs Ngozi Obi"_s },
             { u"applicationStatus"_s, status } };
}

} // namespace

void TestAdmissionsRules::initTestCase()
{
    // Runs once, before the first test. Code that formats or parses through a default QLocale
    // would otherwise follow the machine's settings, and texts such as "15,000" could come out or
    // be read differently from one computer to the next.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria));
}

void TestAdmissionsRules::cycleTexts()
{
    // The session arrives here as a nested object that holds its name, and the dates as full
    // timestamps, of which the period text keeps just the day.
    const QJsonObject capped { { u"currentApplications"_s, 12 },
                               { u"maxApplications"_s, 50 },
                               { u"applicationFee"_s, 15000 },
                               { u"sessionId"_s, QJsonObject { { u"session"_s, u"2025/2026"_s } } },
                               { u"startDate"_s, u"2026-01-12T00:00:00.000Z"_s },
                               { u"endDate"_s, u"2026-07-31T00:00:00.000Z"_s } };
    QCOMPARE(AdmissionsRules::applicationsText(capped), u"12 / 50"_s);
    QCOMPARE(AdmissionsRules::feeText(capped.value(u"applicationFee"_s)), u"₦15,000"_s);
    QCOMPARE(AdmissionsRules::sessionText(capped), u"2025/2026"_s);
    QCOMPARE(AdmissionsRules::periodText(capped), u"2026-01-12 to 2026-07-31"_s);
    // Without maxApplications there is no limit to show, so the count stands alone. The session is
    // a bare id here, which carries no name, so a dash is shown and not the id itself.
    const QJsonObject open { { u"currentApplications"_s, 3 }, { u"sessionId"_s, u"bare-id"_s } };
    QCOMPARE(AdmissionsRules::applicationsText(open), u"3"_s);
    QCOMPARE(AdmissionsRules::sessionText(open), u"—"_s);
}

void TestAdmissionsRules::cycleChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem"); // a word of the problem; empty when the form may be sent
    // The empty field name matches no branch in cycleChecks, so this row sends the good form
    // through unchanged.
    QTest::newRow("good") << u""_s << u""_s << u""_s;
    QTest::newRow("empty fee is free") << u"fee"_s << u""_s << u""_s;
    // The last character is the letter o, not a zero. An empty fee means free, but text that
    // cannot be read as a number has to be reported, or a typing slip would turn a paid cycle into
    // a free one.
    QTest::newRow("fee with a typo") << u"fee"_s << u"15,00o"_s << u"fee"_s;
    QTest::newRow("negative fee") << u"fee"_s << u"-5"_s << u"fee"_s;
    QTest::newRow("plain decimal fee") << u"fee"_s << u"2500.50"_s << u""_s;
    // This row and the next pin the lower bound of the cap: 0 is refused and 1 is accepted.
    // Leaving the cap empty is the way to ask for no limit.
    QTest::newRow("cap of 0") << u"cap"_s << u"0"_s << u"cap"_s;
    QTest::newRow("cap of 1") << u"cap"_s << u"1"_s << u""_s;
    // Spaces alone count as no title, so the check cannot be a plain test for an empty string.
    QTest::newRow("blank title") << u"title"_s << u"   "_s << u"title"_s;
    QTest::newRow("no session") << u"session"_s << u""_s << u"session"_s;
    // The good form opens on 2026-01-12. Closing on the 11th is one day too early, while closing
    // on the 12th itself passes, so the rule is that the end may not be earlier than the start.
    QTest::newRow("closes before it opens") << u"end"_s << u"2026-01-11"_s << u"close before"_s;
    QTest::newRow("closes the day it opens") << u"end"_s << u"2026-01-12"_s << u""_s;
}

void TestAdmissionsRules::cycleChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    AdmissionsRules::CycleForm form = goodForm();
    // The row's field picks the one value to replace. A name not listed here leaves the form as it
    // was, so a row for another field needs its own branch.
    if (field == u"fee"_s)
        form.fee = value;
    else if (field == u"cap"_s)
        form.cap = value;
    else if (field == u"title"_s)
        form.title = value;
    else if (field == u"session"_s)
        form.sessionId = value;
    else if (field == u"end"_s)
        form.end = QDate::fromString(value, Qt::ISODate);
    // An empty text means the form may be sent. Otherwise the row's word has to occur in the
    // message in the same case, which leaves the rest of the wording free to change.
    const QString found = AdmissionsRules::cycleProblem(form);
    if (problem.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestAdmissionsRules::cycleWriteSendsNumbers()
{
    AdmissionsRules::CycleForm form = goodForm();
    const WriteDescriptor write = AdmissionsRules::openCycleWrite(form);
    const QJsonObject body = write.payload.toObject();
    QCOMPARE(body.value(u"applicationFee"_s).toDouble(), 15000.0);
    // An empty cap leaves the key out entirely. applicationsText treats a cycle without this key
    // as unlimited, whereas a cap of 0 is refused by the form's own check.
    QVERIFY(!body.contains(u"maxApplications"_s));
    QCOMPARE(body.value(u"startDate"_s).toString(), u"2026-01-12"_s);
    QCOMPARE(body.value(u"status"_s).toString(), u"open"_s);
    form.fee.clear();
    // Spaces around the number are dropped before it is read, so " 50 " is sent as 50.
    form.cap = u" 50 "_s;
    const QJsonObject capped = AdmissionsRules::openCycleWrite(form).payload.toObject();
    QCOMPARE(capped.value(u"applicationFee"_s).toDouble(), 0.0);
    QCOMPARE(capped.value(u"maxApplications"_s).toInt(), 50);
}

void TestAdmissionsRules::cycleStatusFollowsTheCycle_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("path");
    QTest::newRow("open") << u"open"_s << u"Close"_s << u"/application/c1/close"_s;
    QTest::newRow("closed") << u"closed"_s << u"Reopen"_s << u"/application/c1/reopen"_s;
    // A status the rules do not know is treated like a closed cycle and can be reopened. Just
    // "open" leads to Close.
    QTest::newRow("anything else") << u"paused"_s << u"Reopen"_s << u"/application/c1/reopen"_s;
    // A draft offers no action at all, so its path is empty too.
    QTest::newRow("draft") << u"draft"_s << u""_s << u""_s;
}

void TestAdmissionsRules::cycleStatusFollowsTheCycle()
{
    QFETCH(QString, status);
    QFETCH(QString, action);
    QFETCH(QString, path);
    const QJsonObject cycle { { u"_id"_s, u"c1"_s }, { u"status"_s, status } };
    QCOMPARE(AdmissionsRules::cycleAction(cycle), action);
    // cycleStatusWrite is asked for a path just where the cycle has an action. The draft row stops
    // after checking that its action is empty.
    if (!path.isEmpty())
        QCOMPARE(AdmissionsRules::cycleStatusWrite(cycle).path, path);
}

// The rows are tried on one applicant, Amaka Obi, approved, with Mrs Ngozi Obi as parent. Rows
// about the search keep the status at "all" and rows about the status keep the search empty, so
// each filter is seen working alone.
void TestAdmissionsRules::applicantFilters_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("kept");
    QTest::newRow("everything") << u""_s << u"all"_s << true;
    QTest::newRow("name, any case") << u"AMAKA"_s << u"all"_s << true;
    // The helper builds "APP-2026-AMA" for this applicant; the search is in lower case, so
    // tracking ids are compared without regard to case, as names are.
    QTest::newRow("tracking id") << u"app-2026-ama"_s << u"all"_s << true;
    QTest::newRow("parent") << u"ngozi"_s << u"all"_s << true;
    QTest::newRow("Accepted means approved") << u""_s << u"approved"_s << true;
    QTest::newRow("other status") << u""_s << u"rejected"_s << false;
    QTest::newRow("no match") << u"zainab"_s << u"all"_s << false;
}

void TestAdmissionsRules::applicantFilters()
{
    QFETCH(QString, search);
    QFETCH(QString, status);
    QFETCH(bool, kept);
    QCOMPARE(AdmissionsRules::matches(applicant(u"Amaka Obi"_s, u"approved"_s), search, status), kept);
}

void TestAdmissionsRules::approvalsCarryTheirNotes()
{
    const QJsonObject a = applicant(u"Amaka Obi"_s, u"submitted"_s);
    // The note passed with an approval is dropped for a fixed sentence, while a decline further
    // down keeps the officer's own words with the outer spaces trimmed.
    const WriteDescriptor approve = AdmissionsRules::decisionWrite(a, u"approved"_s, u"ignored"_s);
    QCOMPARE(approve.path, u"/admission/a-Amaka Obi/status"_s);
    QCOMPARE(approve.payload[u"reviewNotes"_s].toString(), u"Application approved after review"_s);
    const WriteDescriptor decline = AdmissionsRules::decisionWrite(a, u"rejected"_s, u"  No room.  "_s);
    QCOMPARE(decline.payload[u"reviewNotes"_s].toString(), u"No room."_s);
    QCOMPARE(decline.entityId.value_or(QString()), u"a-Amaka Obi"_s);
}

void TestAdmissionsRules::waitingDecisionIsTheLastKept()
{
    const QJsonObject a = applicant(u"Amaka"_s, u"submitted"_s);
    const QJsonObject other = applicant(u"Bola"_s, u"submitted"_s);
    // The queue starts with a decision about somebody else, so the first lookup shows that
    // decisions are matched by applicant and not merely by kind.
    QList<QueuedMutation> queue { queuedWrite(AdmissionsRules::decisionWrite(other, u"approved"_s, {}),
                                              u"1"_s) };
    QVERIFY(!AdmissionsRules::waitingDecision(queue, u"a-Amaka"_s));
    queue.append(queuedWrite(AdmissionsRules::decisionWrite(a, u"rejected"_s, u"No room"_s), u"2"_s));
    // The value found is the status the queued write would set, not the "submitted" that the
    // applicant's record still holds.
    QCOMPARE(AdmissionsRules::waitingDecision(queue, u"a-Amaka"_s).value_or(QString()), u"rejected"_s);
    // A write the server refused waits no more.
    queue.last().status = MutationStatus::Failed;
    QVERIFY(!AdmissionsRules::waitingDecision(queue, u"a-Amaka"_s));
}

void TestAdmissionsRules::applicantsOfAnotherCycleNeverStandIn()
{
    const ListRequest request = AdmissionsRules::applicantsList(u"c9"_s);
    // The request itself says that a near match will not do. readList reads this flag below, so
    // without it another cycle's applicants could be listed under this one.
    QVERIFY(request.exactOnly);
    QCOMPARE(request.params.at(0).second.toString(), u"c9"_s);
    // This imitates an offline answer made up from a different request: the status is 200 and it
    // holds a record, but it is marked as approximate. For an exactOnly request readList must drop
    // that record and report that the list is not available offline, so an empty result is not
    // mistaken for a cycle without applicants.
    ApiReply reply;
    reply.status = 200;
    reply.data = QJsonObject { { u"data"_s, QJsonArray { applicant(u"Other cycle"_s, u"submitted"_s) } } };
    reply.fromOfflineCache = true;
    reply.offlineApproximate = true;
    const ListLoad load = readList(ApiResult(reply), request);
    QVERIFY(load.records.isEmpty());
    QCOMPARE(load.error, notAvailableOfflineText());
}

// The rows give the order of preference: the name inside the user's own school first, then the
// name in the school context, and no letter when neither has one. A school given as a bare id has
// no name to offer.
void TestAdmissionsRules::letterNeedsTheSchoolsName_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QJsonObject>("school");
    QTest::addColumn<QString>("name"); // empty: no letter
    const QJsonObject ownSchool { { u"school"_s,
                                    QJsonObject { { u"schoolName"_s, u"Greenfield College"_s } } } };
    const QJsonObject bareSchool { { u"school"_s, u"school-id"_s } };
    const QJsonObject context { { u"schoolName"_s, u"Context Academy"_s } };
    QTest::newRow("the user's school") << ownSchool << context << u"Greenfield College"_s;
    QTest::newRow("the school context") << bareSchool << context << u"Context Academy"_s;
    QTest::newRow("unknown") << bareSchool << QJsonObject() << u""_s;
}

void TestAdmissionsRules::letterNeedsTheSchoolsName()
{
    QFETCH(QJsonObject, user);
    QFETCH(QJsonObject, school);
    QFETCH(QString, name);
    // The table's column holds a plain object, so an empty one stands for having no school context
    // and is turned into nullopt here.
    const std::optional<QString> found = AdmissionsRules::letterSchoolName(
        user, school.isEmpty() ? std::nullopt : std::optional<QJsonObject>(school));
    QCOMPARE(found.value_or(QString()), name);
}

void TestAdmissionsRules::letterEscapesApplicantText()
{
    // The markup sits at the start of the name on purpose. The helper takes the first three
    // characters for the tracking id, so that becomes "APP-2026-<IM" and brings a bracket into the
    // letter's reference as well.
    QJsonObject a = applicant(u"<img src=http://x/y.png>Amaka"_s, u"approved"_s);
    a.insert(u"child"_s, QJsonObject { { u"classToBeEnrolled"_s, u"JSS 1 & <b>2</b>"_s } });
    const QString html = AdmissionsRules::letterHtml(a, u"Greenfield <College>"_s, QDate(2026, 3, 2));
    QVERIFY(!html.contains(u"<img"_s));
    QVERIFY(html.contains(u"&lt;img src=http://x/y.png&gt;Amaka"_s));
    QVERIFY(html.contains(u"JSS 1 &amp; &lt;b&gt;2&lt;/b&gt;"_s));
    QVERIFY(html.contains(u"Greenfield &lt;College&gt;"_s));
    // The bracket in the tracking id is escaped like the other texts. Ignoring case lets the
    // entity be written as &lt; although the expected text spells it in capitals.
    QVERIFY(html.contains(u"Ref: APP-2026-&LT;IM/OFFER"_s, Qt::CaseInsensitive));
}

void TestAdmissionsRules::enrolmentValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parts"); // first, middle, last
    QTest::newRow("three names") << u"Amaka Chioma Obi"_s
                                 << QStringList { u"Amaka"_s, u"Chioma"_s, u"Obi"_s };
    // The two spaces between the words must not yield an extra, empty part.
    QTest::newRow("two names") << u"Amaka  Obi"_s << QStringList { u"Amaka"_s, u""_s, u"Obi"_s };
    // The first word and the last word are taken off, and whatever lies between them becomes the
    // middle name: "A B C D" gives A, then "B C", then D.
    QTest::newRow("four names") << u"A B C D"_s << QStringList { u"A"_s, u"B C"_s, u"D"_s };
    // A single word is taken as the first name, and the last name stays empty for the officer to
    // fill in.
    QTest::newRow("one name") << u"Amaka"_s << QStringList { u"Amaka"_s, u""_s, u""_s };
}

void TestAdmissionsRules::enrolmentValues()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    QJsonObject a = applicant(name, u"approved"_s);
    // These values are untidy on purpose: the gender comes out in lower case and the address
    // without its outer spaces.
    a.insert(u"child"_s,
             QJsonObject { { u"gender"_s, u"Female"_s },
                           { u"classToBeEnrolled"_s, u"jss 1b"_s },
                           { u"address"_s, u" 4 Allen Avenue "_s } });
    a.insert(u"parentFullPhoneNumber"_s, u"08031234567"_s);
    a.insert(u"parent"_s, QJsonObject { { u"email"_s, u""_s } });
    // Both classes share the code "JSS 1", so the code alone cannot decide. The applicant's "jss
    // 1b" has to match code and subclass together, whatever the case and spacing, which gives k2.
    const QJsonArray classes {
        QJsonObject { { u"_id"_s, u"k1"_s }, { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"A"_s } },
        QJsonObject { { u"_id"_s, u"k2"_s }, { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, u"B"_s } }
    };
    const StudentsRules::Enrolment values = AdmissionsRules::enrolmentValues(a, classes);
    QCOMPARE(values.firstName, parts.at(0));
    QCOMPARE(values.middleName, parts.at(1));
    QCOMPARE(values.lastName, parts.at(2));
    QCOMPARE(values.gender, u"female"_s);
    QCOMPARE(values.address, u"4 Allen Avenue"_s);
    QCOMPARE(values.classId, u"k2"_s);
    QCOMPARE(values.guardianName, u"Mrs Ngozi Obi"_s);
    QCOMPARE(values.guardianPhone, u"08031234567"_s);
    // The applicant's record names no relationship, so "Parent" is filled in for the guardian.
    QCOMPARE(values.relationship, u"Parent"_s);
    QVERIFY(values.guardianEmail.isEmpty());
    QVERIFY(values.registrationNumber.isEmpty());

    // A class the school does not have leaves the choice to the officer.
    a.insert(u"child"_s, QJsonObject { { u"classToBeEnrolled"_s, u"Year 9"_s } });
    // Inserting under an existing key replaced the whole child object, so the gender and address
    // are gone as well; just the class is checked here.
    QVERIFY(AdmissionsRules::enrolmentValues(a, classes).classId.isEmpty());
}

// The rules need no window system, so a QCoreApplication is enough. The moc include below is
// needed because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAdmissionsRules)
#include "tst_admissionsrules.moc"
