// The branch campuses screen's rules, without widgets: the page requests, the campus figures
// from the server, the card texts, the form check and the writes.
#include "admin/branches/branchrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Calls the branch rules with plain values and compares what comes back, with no server or client
// stores behind them. The figure and card tests feed in hand-made JSON, the form test runs over a
// table of names and e-mails, and the last test builds writes and looks their kinds up in a
// catalog. No state passes from one test to another.
class TestBranchRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachPageAndSearchIsItsOwnRequest();
    void figuresAreTheServersNotThePages_data();
    void figuresAreTheServersNotThePages();
    void cardTexts();
    void formCheck_data();
    void formCheck();
    void writesCarryWhatTheServerNeeds();
};

// A search of blanks adds no q parameter, and one with blanks around it is sent trimmed, so stray
// spaces do not make a different request.
void TestBranchRules::eachPageAndSearchIsItsOwnRequest()
{
    const ListRequest plain = BranchRules::pageRequest(1, 9, u"   "_s);
    QCOMPARE(plain.path, u"/branches"_s);
    QCOMPARE(plain.params, (QueryParams { { u"page"_s, 1 }, { u"limit"_s, 9 } }));
    QVERIFY(plain.exactOnly);
    QCOMPARE(BranchRules::pageRequest(2, 25, u" lek "_s).params,
             (QueryParams { { u"page"_s, 2 }, { u"limit"_s, 25 }, { u"q"_s, u"lek"_s } }));
}

// The main part of the note drops out at zero, while the satellites are named even at 0, as the
// row with an empty summary shows.
void TestBranchRules::figuresAreTheServersNotThePages_data()
{
    QTest::addColumn<QJsonObject>("summary");
    QTest::addColumn<QString>("note");

    QTest::newRow("main on another page")
        << QJsonObject { { u"totalBranches"_s, 12 }, { u"mainBranches"_s, 1 }, { u"satellites"_s, 11 } }
        << u"1 Main Campus, 11 Satellites"_s;
    QTest::newRow("no main campus") << QJsonObject {
        { u"totalBranches"_s, 12 }, { u"mainBranches"_s, 0 }, { u"satellites"_s, 12 }
    } << u"12 Satellites"_s;
    QTest::newRow("none") << QJsonObject {} << u"0 Satellites"_s;
}

void TestBranchRules::figuresAreTheServersNotThePages()
{
    QFETCH(QJsonObject, summary);
    QFETCH(QString, note);
    ListLoad load;
    // The page holds a satellite only; the figures still count the school's main campus.
    load.records = { QJsonObject {
        { u"isMainBranch"_s, false }, { u"studentCount"_s, 120 }, { u"staffCount"_s, u"x"_s } } };
    load.body = { { u"summary"_s, summary }, { u"pagination"_s, QJsonObject { { u"totalItems"_s, 12 } } } };
    QCOMPARE(BranchRules::campusNote(BranchRules::figuresOf(load)), note);
    QCOMPARE(BranchRules::matchingTotal(load), 12);
    // The first number is the page's one record, the second the 12 from the server's pagination.
    QCOMPARE(BranchRules::showingText(load.records.size(), BranchRules::matchingTotal(load)),
             u"Showing 1 of 12 campuses"_s);
    // Both sums cover the page's single record: 120 is written in the default locale, and the text
    // x counts as 0.
    QCOMPARE(BranchRules::pageSum(load.records, u"studentCount"_s), QLocale().toString(120));
    QCOMPARE(BranchRules::pageSum(load.records, u"staffCount"_s), u"0"_s);
}

void TestBranchRules::cardTexts()
{
    // A manager given as a plain string instead of an object has no name to show, so the head
    // counts as unassigned. The other values are missing and fall back too, a missing status to
    // Inactive.
    const QJsonObject bare { { u"branchManager"_s, u"65f0c0ffee"_s } };
    QCOMPARE(BranchRules::headOfSchool(bare), u"Unassigned"_s);
    QCOMPARE(BranchRules::addressLine(bare), u"No address on file"_s);
    QCOMPARE(BranchRules::textOrDash(bare[u"phoneNumber"_s]), u"—"_s);
    QCOMPARE(BranchRules::statusOf(bare).text, u"Inactive"_s);
    const QJsonObject full { { u"branchManager"_s,
                               QJsonObject { { u"firstName"_s, u"Ada"_s }, { u"lastName"_s, u"Obi"_s } } },
                             { u"address"_s, u"12 Marina Road"_s },
                             { u"state"_s, u"Lagos"_s },
                             { u"status"_s, u"pending_verification"_s } };
    QCOMPARE(BranchRules::headOfSchool(full), u"Ada Obi"_s);
    // With no city given, the line joins street and state without a gap or a second comma.
    QCOMPARE(BranchRules::addressLine(full), u"12 Marina Road, Lagos"_s);
    QCOMPARE(BranchRules::statusOf(full).text, u"Pending Verification"_s);
    QCOMPARE(BranchRules::schoolIdOf(QJsonObject { { u"id"_s, u"s1"_s } }), u"s1"_s);
    QCOMPARE(BranchRules::schoolIdOf(std::nullopt), QString());
}

// An empty e-mail passes because it is optional; a blank name does not. The two bad addresses
// differ: one has no @, the other has a space inside.
void TestBranchRules::formCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("name only") << u"Lekki"_s << QString() << true;
    QTest::newRow("blank name") << u"   "_s << QString() << false;
    QTest::newRow("good e-mail") << u"Lekki"_s << u"lekki@school.ng"_s << true;
    QTest::newRow("bad e-mail") << u"Lekki"_s << u"lekki.school"_s << false;
    QTest::newRow("e-mail with a blank") << u"Lekki"_s << u"le kki@school.ng"_s << false;
}

void TestBranchRules::formCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, accepted);
    BranchRules::Fields fields;
    fields.name = name;
    fields.email = email;
    // Compares only whether there is a problem, so its wording can change without touching this
    // test.
    QCOMPARE(BranchRules::formProblem(fields).isEmpty(), accepted);
}

void TestBranchRules::writesCarryWhatTheServerNeeds()
{
    BranchRules::Fields fields;
    // Blanks around the name are cut, and a code made of blanks is left out of the body
    // altogether.
    fields.name = u" Lekki Campus "_s;
    fields.code = u"  "_s;
    fields.description = u"kept"_s;
    const WriteDescriptor add = BranchRules::addWrite(fields, u"school-1"_s);
    QVERIFY(!add.payload.toObject().contains(u"branchCode"_s));
    QCOMPARE(add.payload[u"branchName"_s].toString(), u"Lekki Campus"_s);
    QCOMPARE(add.payload[u"schoolId"_s].toString(), u"school-1"_s);

    fields.code = u"LEK-1"_s;
    QCOMPARE(BranchRules::addWrite(fields, u"school-1"_s).payload[u"branchCode"_s].toString(), u"LEK-1"_s);
    // The same fields now hold the code LEK-1, yet the edit leaves it out, while adding a branch
    // sends it.
    const WriteDescriptor edit = BranchRules::editWrite(u"b1"_s, fields);
    QVERIFY(!edit.payload.toObject().contains(u"branchCode"_s));
    QCOMPARE(edit.payload[u"description"_s].toString(), u"kept"_s);
    QCOMPARE(edit.path, u"/branches/b1"_s);

    WriteCatalog catalog;
    for (WriteKind &kind : BranchRules::writeKinds())
        catalog.add(std::move(kind));
    // The catalog looks up queued writes, so the write is turned into one first. The null check
    // comes before the kind's name is read.
    const QueuedMutation main = queuedWrite(BranchRules::setMainWrite(u"b1"_s, u"Lekki"_s), u"l1"_s);
    QVERIFY(catalog.kindOf(main));
    QCOMPARE(catalog.kindOf(main)->name, u"branch.setMain"_s);
    QCOMPARE(catalog.kindOf(queuedWrite(BranchRules::deleteWrite(u"b1"_s, u"Lekki"_s), u"l2"_s))->name,
             u"branch.delete"_s);
}

// Runs without a GUI application, so a test that needs widgets does not belong here.
QTEST_GUILESS_MAIN(TestBranchRules)
#include "tst_branchrules.moc"
