// The settings screen's rules without widgets: panes by role, the grading, password and
// settlement account checks, and the texts that must never claim more than is true.
#include "workspace/settings/gradescale.h"
#include "workspace/settings/nigerianbanks.h"
#include "workspace/settings/nigerianstates.h"
#include "workspace/settings/settingsrules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using SettingsRules::Pane;
using Status = UpdaterStore::Status;

// QTest columns and QFETCH carry their values through Qt's meta-type system, so the two list types
// used as columns are declared to it. The declarations stand at file scope because the macro
// specialises a template.
Q_DECLARE_METATYPE(QList<Pane>)
Q_DECLARE_METATYPE(QList<GradeScale::Row>)

class TestSettingsRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest pairs a slot ending in _data with the slot of the same name. It runs the data slot
    // once to fill a table, then the test slot once for each row, and names the row when it fails.
    void panesFollowTheRole_data();
    void panesFollowTheRole();
    void gradingScaleIsChecked_data();
    void gradingScaleIsChecked();
    void gradingRowsAreCleanedBeforeSending();
    void storedScaleOrStandardFillsTheRows();
    void passwordRule_data();
    void passwordRule();
    void settlementAccount_data();
    void settlementAccount();
    void everyBankHasItsOwnCode();
    void generalSettingsReadOnlyTwoOrThree_data();
    void generalSettingsReadOnlyTwoOrThree();
    void newPortalDatesAreSentInUtc();
    void closingBeforeOpeningIsNamed();
    void portalDatesShowNotSet();
    void updatePillNeverClaimsSuccess_data();
    void updatePillNeverClaimsSuccess();
    void statesListTheirAreasInAnyCase();
};

// The expected panes are compared as lists, so a row fixes their order on the screen as well as
// which ones a role gets.
void TestSettingsRules::panesFollowTheRole_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QList<Pane>>("panes");
    const QList<Pane> all { Pane::Profile, Pane::SchoolInfo,  Pane::ExamSettings,
                            Pane::Grading, Pane::BankDetails, Pane::Updates };
    // The heads of a school get what a director gets except Pane::BankDetails, so the settlement
    // account stays with directors.
    const QList<Pane> head { Pane::Profile, Pane::SchoolInfo, Pane::ExamSettings, Pane::Grading,
                             Pane::Updates };
    QTest::newRow("director") << QJsonObject { { u"staffType"_s, u"director"_s } } << all;
    // The role is matched whatever its case, so a record that says Director does not lose panes.
    QTest::newRow("director in capitals") << QJsonObject { { u"staffType"_s, u"Director"_s } } << all;
    // The flag outranks the staff type: a teacher with isUniversalDirector set gets all six panes,
    // not the teacher's two.
    QTest::newRow("universal director who teaches")
        << QJsonObject { { u"staffType"_s, u"teacher"_s }, { u"isUniversalDirector"_s, true } } << all;
    QTest::newRow("principal") << QJsonObject { { u"staffType"_s, u"principal"_s } } << head;
    QTest::newRow("head-mistress") << QJsonObject { { u"staffType"_s, u"head-mistress"_s } } << head;
    // An exam officer may change the exam settings but not the grading scale, so the two panes
    // have to be granted separately.
    QTest::newRow("exam officer") << QJsonObject { { u"staffType"_s, u"exam-officer"_s } }
                                  << QList<Pane> { Pane::Profile, Pane::ExamSettings, Pane::Updates };
    QTest::newRow("teacher") << QJsonObject { { u"staffType"_s, u"teacher"_s } }
                             << QList<Pane> { Pane::Profile, Pane::Updates };
    // An empty record must fall to the smallest set, the same two panes as a teacher, so that a
    // user who is not loaded yet is never shown more than their role allows.
    QTest::newRow("no record") << QJsonObject {} << QList<Pane> { Pane::Profile, Pane::Updates };
}

void TestSettingsRules::panesFollowTheRole()
{
    QFETCH(QJsonObject, user);
    QFETCH(QList<Pane>, panes);
    QCOMPARE(SettingsRules::panesFor(user), panes);
}

// A row holds grade, minimum score and remark as the text typed into the form. An empty problem
// stands for a scale that is accepted, and the other rows each name the exact message expected.
void TestSettingsRules::gradingScaleIsChecked_data()
{
    QTest::addColumn<QList<GradeScale::Row>>("rows");
    QTest::addColumn<QString>("problem");
    using Row = GradeScale::Row;
    QTest::newRow("sound") << QList<Row> { { u"A"_s, u"70"_s, u"Excellent"_s },
                                           { u"F"_s, u"0"_s, u"Fail"_s } }
                           << QString();
    // 101 is the first whole number past the upper limit. The F band at 0 keeps the rest of the
    // scale sound, so only the range can be refused.
    QTest::newRow("above 100") << QList<Row> { { u"A"_s, u"101"_s, {} }, { u"F"_s, u"0"_s, {} } }
                               << u"Every grade needs a minimum score from 0 to 100."_s;
    QTest::newRow("below 0") << QList<Row> { { u"A"_s, u"70"_s, {} }, { u"F"_s, u"-5"_s, {} } }
                             << u"Every grade needs a minimum score from 0 to 100."_s;
    QTest::newRow("not a number") << QList<Row> { { u"A"_s, u"seventy"_s, {} }, { u"F"_s, u"0"_s, {} } }
                                  << u"Every grade needs a minimum score from 0 to 100."_s;
    // With a lowest minimum of 10, a score from 0 to 9 would have no grade at all.
    QTest::newRow("no band at 0") << QList<Row> { { u"A"_s, u"70"_s, {} }, { u"F"_s, u"10"_s, {} } }
                                  << u"The lowest grade must start at 0."_s;
    // Grades are compared after trimming and upper-casing, so "a " becomes A and clashes with the
    // first row. The message names the cleaned grade, not what was typed.
    QTest::newRow("grade twice, other case")
        << QList<Row> { { u"A"_s, u"70"_s, {} }, { u"a "_s, u"0"_s, {} } } << u"The grade A appears twice."_s;
    // An empty minimum counts as 0. F therefore starts at the same score as A, and no score could
    // tell the two apart.
    QTest::newRow("two bands at 0") << QList<Row> { { u"A"_s, u"0"_s, {} }, { u"F"_s, u""_s, {} } }
                                    << u"Two grades start at the score 0."_s;
    // The single band starts at 0 and would pass otherwise, which leaves the four letters as the
    // only thing to refuse.
    QTest::newRow("grade of four") << QList<Row> { { u"ABCD"_s, u"0"_s, {} } }
                                   << u"A grade is at most 3 characters long (ABCD)."_s;
    // 41 characters is one more than a remark may have.
    QTest::newRow("remark of 41") << QList<Row> { { u"A"_s, u"0"_s, QString(41, u'r') } }
                                  << u"A remark is at most 40 characters long."_s;
    // Rows without a grade are dropped before counting, even when they carry a score such as 50.
    // Nothing is left here, so the count rule answers and not the one about the lowest band.
    QTest::newRow("only blank grades") << QList<Row> { { u" "_s, u"0"_s, {} }, { {}, u"50"_s, {} } }
                                       << u"A grading scale has from 1 to 12 grades."_s;
    QList<Row> thirteen;
    // Builds grades A to M with the minimums 0, 5, 10 up to 60. Grades and scores are all
    // different and one band starts at 0, so only the number of rows breaks a rule.
    for (int index = 0; index < 13; ++index)
        thirteen.append({ QString(QChar(u'A' + index)), QString::number(index * 5), {} });
    QTest::newRow("thirteen") << thirteen << u"A grading scale has from 1 to 12 grades."_s;
}

void TestSettingsRules::gradingScaleIsChecked()
{
    QFETCH(QList<GradeScale::Row>, rows);
    QFETCH(QString, problem);
    // The check returns either the cleaned bands or a message. The bands are turned into an empty
    // string below, so one comparison serves both sound and refused scales.
    const std::variant<QJsonArray, QString> checked = GradeScale::checked(rows);
    QCOMPARE(std::holds_alternative<QString>(checked) ? std::get<QString>(checked) : QString(), problem);
}

void TestSettingsRules::gradingRowsAreCleanedBeforeSending()
{
    // The second row has a score and a remark but no grade, so it must vanish without an error.
    // The third has only a grade, and its missing minimum becomes 0, which also gives the scale
    // its required lowest band.
    const std::variant<QJsonArray, QString> checked = GradeScale::checked(
        { { u"b+ "_s, u"65.5"_s, u"  Very good "_s }, { {}, u"40"_s, u"dropped"_s }, { u"f"_s, {}, {} } });
    // QVERIFY leaves the test when it fails, so std::get below is reached only when the bands are
    // there.
    QVERIFY(std::holds_alternative<QJsonArray>(checked));
    const QJsonArray bands = std::get<QJsonArray>(checked);
    QCOMPARE(bands.size(), 2);
    QCOMPARE(bands.at(0)[u"grade"_s].toString(), u"B+"_s);
    // Half points survive: "65.5" is sent as the number 65.5, neither rounded nor left as text.
    QCOMPARE(bands.at(0)[u"minScore"_s].toDouble(), 65.5);
    QCOMPARE(bands.at(0)[u"remark"_s].toString(), u"Very good"_s);
    QCOMPARE(bands.at(1)[u"grade"_s].toString(), u"F"_s);
    QCOMPARE(bands.at(1)[u"minScore"_s].toDouble(), 0.0);
}

void TestSettingsRules::storedScaleOrStandardFillsTheRows()
{
    // A school that has stored no scale is given the standard one of six grades. Rows hold the
    // minimum as text for the input fields, hence the comparison with "70" and not with a number.
    const QList<GradeScale::Row> standard = GradeScale::rowsOf(QJsonValue::Null);
    QCOMPARE(standard.size(), 6);
    QCOMPARE(standard.first().grade, u"A"_s);
    QCOMPARE(standard.first().minScore, u"70"_s);
    QCOMPARE(standard.last().minScore, u"0"_s);
    // The standard scale has to pass the same check as a typed one, or a school could not save the
    // form it was first shown.
    QVERIFY(std::holds_alternative<QJsonArray>(GradeScale::checked(standard)));
    // An empty stored array counts as no scale, not as a scale without grades.
    QCOMPARE(GradeScale::rowsOf(QJsonArray {}).size(), 6);
    // A stored scale replaces the standard rows completely: two bands stay two, and the number 50
    // becomes the text "50".
    const QList<GradeScale::Row> own = GradeScale::rowsOf(QJsonArray {
        QJsonObject { { u"grade"_s, u"P"_s }, { u"minScore"_s, 50 }, { u"remark"_s, u"Pass"_s } },
        QJsonObject { { u"grade"_s, u"F"_s }, { u"minScore"_s, 0 }, { u"remark"_s, u"Fail"_s } } });
    QCOMPARE(own.size(), 2);
    QCOMPARE(own.first().grade, u"P"_s);
    QCOMPARE(own.first().minScore, u"50"_s);
}

void TestSettingsRules::passwordRule_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("problem");
    // "new-pass" has exactly eight characters, the shortest replacement that is accepted.
    QTest::newRow("good") << u"old-password"_s << u"new-pass"_s << u"new-pass"_s << QString();
    QTest::newRow("no current") << QString() << u"new-password"_s << u"new-password"_s
                                << u"Please enter your current password"_s;
    // The confirmation matches, so the length alone is at fault and the mismatch message must not
    // appear.
    QTest::newRow("seven characters, matching") << u"old-password"_s << u"1234567"_s << u"1234567"_s
                                                << u"New password must be at least 8 characters"_s;
    QTest::newRow("five characters") << u"old-password"_s << u"12345"_s << u"12345"_s
                                     << u"New password must be at least 8 characters"_s;
    // The replacement is long enough and confirmed, which leaves only the rule that it must differ
    // from the current password.
    QTest::newRow("same as current") << u"old-password"_s << u"old-password"_s << u"old-password"_s
                                     << u"New password must differ from the current one"_s;
    // One changed letter at the end is enough to be refused. Length and difference from the
    // current password are in order here.
    QTest::newRow("confirmation differs")
        << u"old-password"_s << u"new-password"_s << u"new-passwort"_s << u"New passwords do not match"_s;
}

void TestSettingsRules::passwordRule()
{
    QFETCH(QString, current);
    QFETCH(QString, replacement);
    QFETCH(QString, confirmation);
    QFETCH(QString, problem);
    QCOMPARE(SettingsRules::passwordProblem(current, replacement, confirmation), problem);
}

void TestSettingsRules::settlementAccount_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    QTest::newRow("good") << u"Zenith Bank"_s << u"0123456789"_s << u"Greenfield Fees"_s << QString();
    // The bank must be a name from the list, and a near miss such as "Zenit Bank" is refused, not
    // corrected.
    QTest::newRow("typed bank") << u"Zenit Bank"_s << u"0123456789"_s << u"Greenfield Fees"_s
                                << u"Choose the bank from the list"_s;
    QTest::newRow("nine digits") << u"Zenith Bank"_s << u"012345678"_s << u"Greenfield Fees"_s
                                 << u"The account number is exactly 10 digits"_s;
    QTest::newRow("eleven digits") << u"Zenith Bank"_s << u"01234567890"_s << u"Greenfield Fees"_s
                                   << u"The account number is exactly 10 digits"_s;
    // The last character is the letter O, not a zero. The text is ten characters long, so a check
    // of the length alone would let it through.
    QTest::newRow("a letter") << u"Zenith Bank"_s << u"012345678O"_s << u"Greenfield Fees"_s
                              << u"The account number is exactly 10 digits"_s;
    // A name made of spaces counts as empty.
    QTest::newRow("no name") << u"Zenith Bank"_s << u"0123456789"_s << u"  "_s
                             << u"Enter the beneficiary account name"_s;
}

void TestSettingsRules::settlementAccount()
{
    QFETCH(QString, bank);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QCOMPARE(SettingsRules::accountProblem(bank, number, name), problem);
}

void TestSettingsRules::everyBankHasItsOwnCode()
{
    // Collects the codes met so far, so a code used twice fails at its second bank and the message
    // gives that bank's name.
    QSet<QString> codes;
    for (const NigerianBanks::Bank &bank : NigerianBanks::all()) {
        QVERIFY2(!codes.contains(bank.code), qPrintable(bank.name));
        codes.insert(bank.code);
        // Looking the code up by name must lead back to the same bank. Two entries with one name
        // would fail here, as their codes differ and a lookup can return only one of them.
        QCOMPARE(NigerianBanks::codeOf(bank.name), bank.code);
    }
    QCOMPARE(NigerianBanks::codeOf(u"Zenith Bank"_s), u"057"_s);
    QCOMPARE(NigerianBanks::codeOf(u"Guaranty Trust Bank"_s), u"058"_s);
    // An unknown name yields no code at all, so a caller has to handle that case before using the
    // result.
    QVERIFY(!NigerianBanks::codeOf(u"Bank of Nowhere"_s));
}

void TestSettingsRules::generalSettingsReadOnlyTwoOrThree_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<int>("noOfCa");
    QTest::addColumn<QString>("ranking");
    // The ranking method is lower-cased on reading, so "Average" and "average" are the same
    // choice.
    QTest::newRow("three") << QJsonObject { { u"noOfCa"_s, 3 }, { u"rankingMethod"_s, u"Average"_s } } << 3
                           << u"average"_s;
    QTest::newRow("three as text") << QJsonObject { { u"noOfCa"_s, u"3"_s } } << 3 << u"position"_s;
    // A stored 4 falls back to the default of 2 and is not cut down to 3, the nearest number
    // allowed.
    QTest::newRow("four stored before") << QJsonObject { { u"noOfCa"_s, 4 } } << 2 << u"position"_s;
    QTest::newRow("absent") << QJsonObject {} << 2 << u"position"_s;
}

void TestSettingsRules::generalSettingsReadOnlyTwoOrThree()
{
    QFETCH(QJsonObject, stored);
    QFETCH(int, noOfCa);
    QFETCH(QString, ranking);
    const SettingsRules::GeneralSettings general = SettingsRules::generalFrom(stored);
    QCOMPARE(general.noOfCa, noOfCa);
    QCOMPARE(general.rankingMethod, ranking);
    // Whatever was stored, the values read from it must pass the check, so an untouched form can
    // be saved.
    QVERIFY(SettingsRules::generalProblem(general).isEmpty());
    SettingsRules::GeneralSettings four = general;
    // Reading can no longer produce a 4, so it is set by hand to show that the check refuses it by
    // itself.
    four.noOfCa = 4;
    QCOMPARE(SettingsRules::generalProblem(four), u"The number of CA is 2 or 3."_s);
}

void TestSettingsRules::newPortalDatesAreSentInUtc()
{
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
    const SettingsRules::PortalDates dates = SettingsRules::createDefaults(now);
    // The defaults lie 14, 21 and 28 days after the first opening: 15, 22 and 29 March. Each keeps
    // 09:00 local time, also in a zone that changes its clocks during March.
    QCOMPARE(dates.caClose, QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    QCOMPARE(dates.examOpen, QDateTime(QDate(2026, 3, 22), QTime(9, 0)));
    QCOMPARE(dates.examClose, QDateTime(QDate(2026, 3, 29), QTime(9, 0)));
    const QJsonObject window = SettingsRules::windowPayload(dates.caOpen, dates.caClose);
    // QDateTime compares moments and not their spelling, so the UTC text equals the local time in
    // whatever zone the test runs. The ending Z is checked separately, since this comparison would
    // also accept a local offset.
    QCOMPARE(QDateTime::fromString(window[u"openDate"_s].toString(), Qt::ISODateWithMs), now);
    QVERIFY(window[u"openDate"_s].toString().endsWith(u'Z'));
    // An unset date is left out of the payload, not sent as an empty value.
    const QJsonObject half = SettingsRules::windowPayload(dates.examOpen, {});
    QVERIFY(half.contains(u"openDate"_s));
    QVERIFY(!half.contains(u"closeDate"_s));
}

void TestSettingsRules::closingBeforeOpeningIsNamed()
{
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
    SettingsRules::PortalDates dates = SettingsRules::createDefaults(now);
    QVERIFY(SettingsRules::windowProblem(dates).isEmpty());
    // One minute too early is enough to be named, so times count and not only days.
    dates.examClose = dates.examOpen.addSecs(-60);
    QCOMPARE(SettingsRules::windowProblem(dates), u"The exam portal cannot close before it opens."_s);
    // Without a closing date there is nothing to compare, and an open-ended window is no problem.
    dates.examClose = {};
    QVERIFY(SettingsRules::windowProblem(dates).isEmpty());
}

void TestSettingsRules::portalDatesShowNotSet()
{
    QCOMPARE(SettingsRules::portalDate({}), u"Not set"_s);
    // Text that cannot be read as a date is shown like a missing one, not as typed.
    QCOMPARE(SettingsRules::portalDate(u"soon"_s), u"Not set"_s);
    const QDateTime local(QDate(2026, 3, 1), QTime(9, 5));
    // The stored UTC text must come back as local time. Starting from a local 09:05 keeps the
    // expected text right in every time zone.
    QCOMPARE(SettingsRules::portalDate(local.toUTC().toString(Qt::ISODateWithMs)), u"Mar 01, 2026 09:05"_s);
    QCOMPARE(SettingsRules::portalMessage(u"CA"_s, false), u"CA Portal is now Closed"_s);
}

// "Up to Date" belongs to a finished check that found nothing newer. A check that never ran or
// that failed needs its own words, or the pill would promise something nobody has verified.
void TestSettingsRules::updatePillNeverClaimsSuccess_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("pill");
    QTest::newRow("never checked") << Status::Idle << u"Not checked yet"_s;
    QTest::newRow("check failed") << Status::Error << u"Check failed"_s;
    QTest::newRow("newest") << Status::NotAvailable << u"Up to Date"_s;
    QTest::newRow("available") << Status::Available << u"Update Available"_s;
    QTest::newRow("downloaded") << Status::Downloaded << u"Ready to Relaunch"_s;
}

void TestSettingsRules::updatePillNeverClaimsSuccess()
{
    QFETCH(Status, status);
    QFETCH(QString, pill);
    QCOMPARE(SettingsRules::updatePill(status), pill);
}

void TestSettingsRules::statesListTheirAreasInAnyCase()
{
    // The 37 entries are the 36 states and the Federal Capital Territory, which together have 774
    // local government areas. The sum catches an area that was lost or entered twice.
    QCOMPARE(NigerianStates::all().size(), 37);
    qsizetype areas = 0;
    for (const NigerianStates::State &state : NigerianStates::all())
        areas += state.areas.size();
    QCOMPARE(areas, 774);
    QCOMPARE(NigerianStates::areasOf(u"Kano"_s).size(), 44);
    // The size checked just above shows that Kano's list is not empty, so this cannot pass by
    // comparing two empty lists.
    QCOMPARE(NigerianStates::areasOf(u"kANO"_s), NigerianStates::areasOf(u"Kano"_s));
    QVERIFY(NigerianStates::areasOf(u"Atlantis"_s).isEmpty());
}

// The guiless main starts only a core application, which is enough as long as no widget is created
// here. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
