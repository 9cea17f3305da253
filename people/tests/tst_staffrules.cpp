// The staff directory's rules without widgets: who may manage whom, what the form offers and
// checks, the search and role filter, and how a spreadsheet becomes import rows.
#include "core/apiclient.h"
#include "core/signindetails.h"
#include "people/staff/staffrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Cells = QHash<QString, QString>;

// A user or staff member with just what the rules look at. The counter gives each call a new id
// (p1, p2 and so on), so two people made here are not taken for the same person.
QJsonObject person(const QString &role, const QJsonArray &permissions = {}, bool universal = false)
{
    static int next = 0;
    return { { u"_id"_s, u"p%1"_s.arg(++next) },
             { u"staffType"_s, role },
             { u"permissions"_s, permissions },
             { u"isUniversalDirector"_s, universal } };
}

// The number is the row's place in the spreadsheet, which the reasons for skipped rows repeat.
SheetRecords::Record sheetRow(int number, const QHash<QString, QString> &values)
{
    return { number, values };
}

} // namespace

// Calls the functions of StaffRules directly with hand-made JSON, so there is no server, widget or
// event loop to wait for. The data-driven tests come in pairs, in which the _data function fills
// the rows that its partner fetches. Together they fix what the page and the server rely on: who
// may manage whom, the spelling of roles, the checks before a write and the shape of the writes
// themselves.
class TestStaffRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managing_data();
    void managing();
    void nobodyManagesThemselves();
    void offeredRolesAndPermissions();
    void roleFilterIgnoresCase();
    void searchFindsSubjects();
    void formNeedsAnEmail_data();
    void formNeedsAnEmail();
    void importRows_data();
    void importRows();
    void importReadsTheThreeWordName();
    void importOutwaitsTheUsualTimeout();
    void replayKeepsTheSignInDetails_data();
    void replayKeepsTheSignInDetails();
    void statusWriteFlips();
};

void TestStaffRules::managing_data()
{
    QTest::addColumn<QJsonObject>("user");
    // One sign for each target, in the order listed below: "+" may be managed, "-" may not. For
    // the director "-++++++" means everyone but another director.
    QTest::addColumn<QString>(
        "allowed"); // director, principal, admin-officer, finance-officer, teacher, counselor, proprietor
    QTest::newRow("universal director") << person(u"director"_s, {}, true) << u"+++++++"_s;
    QTest::newRow("director") << person(u"director"_s) << u"-++++++"_s;
    // The capital is intended: the user's own role is read without regard to case.
    QTest::newRow("principal") << person(u"Principal"_s) << u"--++++-"_s;
    QTest::newRow("admin officer") << person(u"admin-officer"_s) << u"----++-"_s;
    // The delegated permission gives a teacher the same reach as an admin officer, so the two rows
    // have the same signs.
    QTest::newRow("teacher with admin rights")
        << person(u"teacher"_s, { u"admin-officer"_s }) << u"----++-"_s;
    QTest::newRow("finance officer") << person(u"finance-officer"_s) << u"-------"_s;
}

void TestStaffRules::managing()
{
    QFETCH(QJsonObject, user);
    QFETCH(QString, allowed);
    // The order must match the signs in the data; a role added here needs a further sign in each
    // row, or at() runs past the end.
    const QStringList targets = { u"director"_s, u"principal"_s, u"admin-officer"_s, u"finance-officer"_s,
                                  u"teacher"_s,  u"counselor"_s, u"proprietor"_s };
    for (qsizetype i = 0; i < targets.size(); ++i) {
        // The target's role is printed on failure, as the data row names only the user.
        QVERIFY2(StaffRules::mayManage(user, person(targets.at(i))) == (allowed.at(i) == u'+'),
                 qPrintable(targets.at(i)));
    }
}

// A universal director may manage anyone else, directors included, so the refusal can only come
// from both being the same person.
void TestStaffRules::nobodyManagesThemselves()
{
    const QJsonObject director = person(u"director"_s, {}, true);
    QVERIFY(!StaffRules::mayManage(director, director));
}

void TestStaffRules::offeredRolesAndPermissions()
{
    // The order is compared too, as it is the order in which the form offers them. An admin
    // officer cannot hand out their own role.
    QCOMPARE(StaffRules::offeredRoles(person(u"admin-officer"_s)),
             (QStringList { u"teacher"_s, u"non-academic"_s, u"librarian"_s, u"counselor"_s }));
    QCOMPARE(StaffRules::offeredRoles(person(u"director"_s)), StaffRules::assignableRoles());
    QVERIFY(!StaffRules::offeredRoles(person(u"principal"_s)).contains(u"head-master"_s));
    // Editing someone whose role is not offered keeps that role, first.
    QCOMPARE(StaffRules::offeredRoles(person(u"director"_s, {}, true), u"director"_s).first(), u"director"_s);
    // An admin officer can pass on one permission, their own, while a head mistress is offered the
    // whole list.
    QCOMPARE(StaffRules::offeredPermissions(person(u"admin-officer"_s)), QStringList { u"admin-officer"_s });
    QCOMPARE(StaffRules::offeredPermissions(person(u"head-mistress"_s)), StaffRules::delegablePermissions());
}

void TestStaffRules::roleFilterIgnoresCase()
{
    const QJsonObject capital { { u"staffType"_s, u"Teacher"_s }, { u"firstName"_s, u"Ada"_s } };
    // An empty search text matches everybody, which leaves the role alone to decide.
    QVERIFY(StaffRules::matches(capital, {}, u"teacher"_s));
    // "ALL" stands for no role filter.
    QVERIFY(StaffRules::matches(capital, {}, u"ALL"_s));
    QVERIFY(!StaffRules::matches(capital, {}, u"librarian"_s));
}

void TestStaffRules::searchFindsSubjects()
{
    // The second subject is a bare id in place of an object, as when the server has not filled in
    // its name. It has no name to show or search, so it must be passed over and not give an empty
    // entry.
    const QJsonObject teacher {
        { u"firstName"_s, u"Ada"_s },
        { u"surname"_s, u"Obi"_s },
        { u"staffId"_s, u"GHA/STF/007"_s },
        { u"subjectAssign"_s,
          QJsonArray {
              QJsonObject { { u"subject"_s, QJsonObject { { u"subjectName"_s, u"Basic Science"_s } } } },
              QJsonObject { { u"subject"_s, u"bare-id"_s } } } }
    };
    QVERIFY(StaffRules::matches(teacher, u"basic sci"_s, u"ALL"_s));
    // Part of an id in the other case is enough.
    QVERIFY(StaffRules::matches(teacher, u"stf/007"_s, u"ALL"_s));
    // Runs across first name and surname, so the two are searched as one text.
    QVERIFY(StaffRules::matches(teacher, u"ada obi"_s, u"ALL"_s));
    QCOMPARE(StaffRules::subjectNames(teacher), QStringList { u"Basic Science"_s });
    // The first two letters of the first name in capitals: "Ada" gives "AD", not "AO" from both
    // names.
    QCOMPARE(StaffRules::initials(teacher), u"AD"_s);
}

void TestStaffRules::formNeedsAnEmail_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("ok");
    QTest::newRow("none") << u""_s << false;
    QTest::newRow("not an address") << u"ada at school"_s << false;
    // The spaces around the address are part of the case: the form accepts them and the write must
    // drop them.
    QTest::newRow("address") << u" ada@school.ng "_s << true;
}

void TestStaffRules::formNeedsAnEmail()
{
    QFETCH(QString, email);
    QFETCH(bool, ok);
    // Filled by position, so a change to the order of the struct's members must be followed here.
    // Everything but the address is valid or may be empty, which leaves the address as the cause
    // of any problem.
    const StaffRules::StaffForm form { u"Ada"_s,         u"Obi"_s,    {},           u"STF/1"_s, email,
                                       u"08031234567"_s, u"Female"_s, u"teacher"_s, {} };
    // An empty text means that the form may be sent.
    QCOMPARE(StaffRules::formProblem(form).isEmpty(), ok);
    if (ok)
        QCOMPARE(StaffRules::createWrite(form).payload[u"email"_s].toString(), u"ada@school.ng"_s);
}

void TestStaffRules::importRows_data()
{
    QTest::addColumn<Cells>("values");
    QTest::addColumn<QString>("role"); // empty: the row is left out
    QTest::addColumn<QString>("skipped"); // a word of the reason
    // A complete row with no role; each case below changes one column of it, so the outcome can be
    // put down to that column.
    const QHash<QString, QString> base { { u"Full Name"_s, u"Ada Obi"_s },
                                         { u"Staff ID"_s, u"007"_s },
                                         { u"Email"_s, u"ada@school.ng"_s },
                                         { u"Phone"_s, u"08031234567"_s } };
    // Copies the base row and sets one column. An empty value takes the column out altogether, as
    // if the sheet had no such cell.
    const auto with = [base](const QString &column, const QString &value) {
        QHash<QString, QString> values = base;
        if (value.isEmpty())
            values.remove(column);
        else
            values.insert(column, value);
        return values;
    };
    QTest::newRow("no role is a teacher") << base << u"teacher"_s << u""_s;
    QTest::newRow("Head Master") << with(u"Role"_s, u"Head Master"_s) << u"head-master"_s << u""_s;
    // Capitals and a space in place of the hyphen are both accepted.
    QTest::newRow("NON ACADEMIC") << with(u"Role"_s, u"NON ACADEMIC"_s) << u"non-academic"_s << u""_s;
    // The spelling with two l's is understood and stored as "counselor".
    QTest::newRow("Counsellor") << with(u"Role"_s, u"Counsellor"_s) << u"counselor"_s << u""_s;
    // A real role, but not one an import may give, so the row is left out just like the unknown
    // one below.
    QTest::newRow("Director is not given here") << with(u"Role"_s, u"Director"_s) << u""_s << u"role"_s;
    QTest::newRow("unknown role") << with(u"Role"_s, u"Wizard"_s) << u""_s << u"role"_s;
    QTest::newRow("no e-mail") << with(u"Email"_s, {}) << u""_s << u"e-mail"_s;
    QTest::newRow("no phone") << with(u"Phone"_s, {}) << u""_s << u"phone"_s;
    QTest::newRow("no staff id") << with(u"Staff ID"_s, {}) << u""_s << u"staff ID"_s;
}

void TestStaffRules::importRows()
{
    QFETCH(Cells, values);
    QFETCH(QString, role);
    QFETCH(QString, skipped);
    const StaffRules::ImportRows rows = StaffRules::importRows({ sheetRow(4, values) });
    // A row ends up in exactly one of the two lists. The return matters: the checks further down
    // read row 0, which does not exist here.
    if (role.isEmpty()) {
        QCOMPARE(rows.rows.size(), 0);
        QCOMPARE(rows.skipped.size(), 1);
        // The reason starts with the sheet's own row number, 4, and not with the row's place in
        // the list.
        QVERIFY2(rows.skipped.first().startsWith(u"Row 4: "_s) && rows.skipped.first().contains(skipped),
                 qPrintable(rows.skipped.first()));
        return;
    }
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows.at(0)[u"staffType"_s].toString(), role);
    // The texts as the cells show them: leading zeros stay.
    QCOMPARE(rows.rows.at(0)[u"staffId"_s].toString(), u"007"_s);
    QCOMPARE(rows.rows.at(0)[u"phoneNumber"_s].toString(), u"08031234567"_s);
}

// The doubled space must not end up in the surname: "Ada  Chioma Obi" gives "Ada" and "Chioma
// Obi". The short phone number shows that an import asks for a number but does not check its
// length.
void TestStaffRules::importReadsTheThreeWordName()
{
    const StaffRules::ImportRows rows
        = StaffRules::importRows({ sheetRow(2,
                                            { { u"Full Name"_s, u"Ada  Chioma Obi"_s },
                                              { u"Staff ID"_s, u"9"_s },
                                              { u"Email"_s, u"a@b.ng"_s },
                                              { u"Phone"_s, u"0803"_s },
                                              { u"Gender"_s, u"female"_s } }) });
    QCOMPARE(rows.rows.at(0)[u"firstName"_s].toString(), u"Ada"_s);
    QCOMPARE(rows.rows.at(0)[u"surname"_s].toString(), u"Chioma Obi"_s);
    QCOMPARE(rows.rows.at(0)[u"gender"_s].toString(), u"Female"_s);
}

void TestStaffRules::importOutwaitsTheUsualTimeout()
{
    // An import the server is still writing must not be taken for no reply, queued and sent again.
    const WriteDescriptor write = StaffRules::importWrite({});
    // Counted so that the test cannot pass by finding no kind at all, and so that a second kind
    // with the same method and path is noticed.
    int matching = 0;
    for (const WriteKind &kind : StaffRules::writeKinds()) {
        if (kind.method != write.method || kind.path != write.path)
            continue;
        ++matching;
        // Checked before it is read, since a kind need not have a timeout of its own.
        QVERIFY(kind.timeoutMs.has_value());
        QVERIFY(*kind.timeoutMs > ApiClient::defaultTimeoutMs);
    }
    QCOMPARE(matching, 1);
}

// The path carries the status to change to, not the present one: an active member gets
// "status=inactive" and the reverse. The same address serves both directions.
void TestStaffRules::statusWriteFlips()
{
    const QJsonObject active { { u"_id"_s, u"s1"_s }, { u"status"_s, u"active"_s } };
    QCOMPARE(StaffRules::statusWrite(active).path, u"/staff/deactivate/s1?status=inactive"_s);
    const QJsonObject inactive { { u"_id"_s, u"s1"_s }, { u"status"_s, u"inactive"_s } };
    QCOMPARE(StaffRules::statusWrite(inactive).path, u"/staff/deactivate/s1?status=active"_s);
}

// No widgets are used, so the application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestStaffRules)
void TestStaffRules::replayKeepsTheSignInDetails_data()
{
    // The two replies have different shapes: a creation has the password at the top and the
    // address under "staff", an import has a list with both in each entry. Both must end as the
    // same kind of sign-in details.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("one member") << QByteArray("/staff/create")
                                << QJsonObject { { u"temporaryPassword"_s, u"Kp7wXq2mRt9z"_s },
                                                 { u"staff"_s,
                                                   QJsonObject { { u"email"_s, u"bola@s.ng"_s } } } }
                                << u"bola@s.ng"_s << u"Kp7wXq2mRt9z"_s;
    QTest::newRow("an import") << QByteArray("/staff/bulk-create")
                               << QJsonObject { { u"createdCount"_s, 1 },
                                                { u"credentials"_s,
                                                  QJsonArray { QJsonObject {
                                                      { u"name"_s, u"Ife Eze"_s },
                                                      { u"email"_s, u"ife@s.ng"_s },
                                                      { u"temporaryPassword"_s, u"Hs6vNc3bKy9e"_s } } } } }
                               << u"ife@s.ng"_s << u"Hs6vNc3bKy9e"_s;
}

// A write sent later from the queue has no form waiting for its answer, so the details have to be
// found through the write kind itself, from the reply and the payload.
void TestStaffRules::replayKeepsTheSignInDetails()
{
    QFETCH(QByteArray, path);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, login);
    QFETCH(QString, password);
    const QJsonObject payload { { u"firstName"_s, u"Bola"_s },
                                { u"surname"_s, u"Ade"_s },
                                { u"email"_s, u"bola@s.ng"_s } };
    for (const WriteKind &kind : StaffRules::writeKinds()) {
        if (kind.method != "POST" || kind.path.toUtf8() != path)
            continue;
        // The function is optional for a kind, so it must be known to be set before it is called.
        QVERIFY(kind.signInDetails);
        const QList<SignInDetails> details = kind.signInDetails(reply, payload);
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().login, login);
        QCOMPARE(details.first().temporaryPassword, password);
        return;
    }
    // Reached when no kind matched; without it, a changed path would let the test pass with
    // nothing checked.
    QFAIL("no write kind for the path");
}

#include "tst_staffrules.moc"
