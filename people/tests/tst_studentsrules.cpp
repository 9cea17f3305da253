// The directory's rules without widgets: search and filters, whom promotion counts,
// the import's headings, class matching and checks, the sign-in details of a reply and
// the CSV they are saved as.
#include "kit/signindetailstext.h"
#include "people/students/studentsrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Cells = QHash<QString, QString>;
using CellRows = QList<Cells>;

namespace {

// Runs the student rules and the sign-in detail texts against a small school held in memory and
// compares their results by value. The builders in the unnamed namespace make JSON records and
// sheet rows in the shape the rules read. The student and class arrays are constant and shared
// between tests, so changing one record moves the expectations of several. Where a test has a
// partner ending in _data, Qt Test calls the partner first to fill a table, then runs the test
// once per row, with QFETCH reading the columns by name. No test needs another to have run before
// it.
QJsonObject student(const QString &id, const QString &first, const QString &middle, const QString &last,
                    const QString &registration, const QString &classId, const QString &gender,
                    const QString &status = u"active"_s)
{
    QJsonObject record { { u"_id"_s, id },
                         { u"firstName"_s, first },
                         { u"lastName"_s, last },
                         { u"registrationNumber"_s, registration },
                         { u"class"_s, QJsonObject { { u"_id"_s, classId }, { u"code"_s, u"JSS1"_s } } },
                         { u"gender"_s, gender },
                         { u"status"_s, status } };
    // The key is left out rather than stored empty, so the rules also meet records that have no
    // middle name at all.
    if (!middle.isEmpty())
        record.insert(u"middleName"_s, middle);
    return record;
}

// Class c1 holds two active students and a graduate, c2 a single inactive one; the promotion
// counts rest on this. "Male" is capitalised in one record and not in the other, which the gender
// filter must bridge. Expected id lists follow the order of this array.
const QJsonArray students {
    student(u"1"_s, u"Chidera"_s, u"Ada"_s, u"Okafor"_s, u"QHS/2024/0001"_s, u"c1"_s, u"female"_s),
    student(u"2"_s, u"Tunde"_s, {}, u"Bakare"_s, u"QHS/2024/0002"_s, u"c1"_s, u"Male"_s),
    student(u"3"_s, u"Musa"_s, {}, u"Bello"_s, u"QHS/2025/0107"_s, u"c2"_s, u"male"_s, u"inactive"_s),
    student(u"4"_s, u"Ngozi"_s, {}, u"Eze"_s, u"QHS/2023/0090"_s, u"c1"_s, u"female"_s, u"graduated"_s),
};

QJsonObject schoolClass(const QString &id, const QString &code, const QString &arm, const QString &section)
{
    QJsonObject record { { u"_id"_s, id }, { u"code"_s, code } };
    if (!arm.isEmpty())
        record.insert(u"subclass"_s, arm);
    // The section's id is derived from its name: "JSS" becomes "s-JSS", the value the enrolment
    // test looks for. A class without a section has no such key.
    if (!section.isEmpty())
        record.insert(u"section"_s,
                      QJsonObject { { u"_id"_s, QString(u"s-"_s + section) }, { u"name"_s, section } });
    return record;
}

// c1 and c2 share the code JSS1 and differ only in their arm, so the code alone is ambiguous and
// the order here decides which one it finds. The code of c3 contains a blank, which a typed "SSS2"
// has to match.
const QJsonArray classes { schoolClass(u"c1"_s, u"JSS1"_s, u"A"_s, u"JSS"_s),
                           schoolClass(u"c2"_s, u"JSS1"_s, u"B"_s, u"JSS"_s),
                           schoolClass(u"c3"_s, u"SSS 2"_s, {}, u"SSS"_s),
                           schoolClass(u"c4"_s, u"Basic 4"_s, {}, {}) };

SheetRecords::Record sheetRow(int number, const Cells &values)
{
    return { number, values };
}

// A row that passes the import's checks once its class matches. The blanks around the first name
// and the number show trimming, the leading zeros show that the number stays text. There is no
// gender or relationship cell, so those fields fall back to their defaults; tests add or remove
// headings from here.
Cells complete(const QString &className)
{
    return { { u"First Name"_s, u" Ada "_s },
             { u"Last Name"_s, u"Obi"_s },
             { u"Registration Number"_s, u" 00123 "_s },
             { u"Class"_s, className },
             { u"Address"_s, u"1 Marina"_s },
             { u"City"_s, u"Lagos"_s },
             { u"State"_s, u"Lagos"_s },
             { u"Guardian Name"_s, u"Ngozi Obi"_s },
             { u"Guardian Phone"_s, u"08031234567"_s } };
}

// Keeps the order of the records, so comparing with an expected list checks the order as well as
// the members.
QStringList ids(const QJsonArray &records)
{
    QStringList list;
    for (const QJsonValue &record : records)
        list.append(record[u"_id"_s].toString());
    return list;
}

} // namespace

// Qt Test finds its tests through the meta-object, so a new test has to be declared among the
// private slots to run, and its table must carry the same name followed by _data.
class TestStudentsRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterKeepsTheMatchingStudents_data();
    void filterKeepsTheMatchingStudents();
    void promotionCountsActiveStudentsOnly();
    void enrolmentTrimsTheRegistrationNumber();
    void importRowReadsHeadingsAndMatchesClasses_data();
    void importRowReadsHeadingsAndMatchesClasses();
    void importChecksComeInOrder_data();
    void importChecksComeInOrder();
    void signInDetailsFromReplies_data();
    void signInDetailsFromReplies();
    void csvQuotesAndNeutralisesFormulas_data();
    void csvQuotesAndNeutralisesFormulas();
    void copiedTextHasOneLinePerPerson();
    void rosterHasEveryFilteredStudent();
};

void TestStudentsRules::filterKeepsTheMatchingStudents_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QStringList>("expected");
    // "ALL" switches off the class or gender condition, and an empty search lets everyone through.
    // Inactive and graduated students stay in the directory.
    QTest::newRow("everyone") << QString() << u"ALL"_s << u"ALL"_s
                              << QStringList { u"1"_s, u"2"_s, u"3"_s, u"4"_s };
    QTest::newRow("middle name, any case") << u"ADA"_s << u"ALL"_s << u"ALL"_s << QStringList { u"1"_s };
    // This student has no middle name, so first and last name must be joined by a single blank for
    // the search to match.
    QTest::newRow("first and last without middle")
        << u"tunde bakare"_s << u"ALL"_s << u"ALL"_s << QStringList { u"2"_s };
    QTest::newRow("part of a registration number")
        << u"2025/01"_s << u"ALL"_s << u"ALL"_s << QStringList { u"3"_s };
    // The name and the number are two texts: a search cannot run from one into the other.
    QTest::newRow("name and number apart") << u"okafor qhs"_s << u"ALL"_s << u"ALL"_s << QStringList {};
    QTest::newRow("class") << QString() << u"c2"_s << u"ALL"_s << QStringList { u"3"_s };
    // Genders are compared whole, ignoring case: "female" contains "male", yet students 1 and 4
    // are not found.
    QTest::newRow("gender in any case")
        << QString() << u"ALL"_s << u"male"_s << QStringList { u"2"_s, u"3"_s };
    // The conditions add up: "qhs" matches all four numbers, c1 leaves 1, 2 and 4, and "female"
    // leaves 1 and 4.
    QTest::newRow("all three") << u"qhs"_s << u"c1"_s << u"female"_s << QStringList { u"1"_s, u"4"_s };
    QTest::newRow("class without students") << QString() << u"c3"_s << u"ALL"_s << QStringList {};
}

void TestStudentsRules::filterKeepsTheMatchingStudents()
{
    QFETCH(QString, search);
    QFETCH(QString, classId);
    QFETCH(QString, gender);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(StudentsRules::filtered(students, { search, classId, gender })), expected);
}

void TestStudentsRules::promotionCountsActiveStudentsOnly()
{
    // c1 holds an active pair and a graduate: the server promotes the two.
    QCOMPARE(StudentsRules::activeInClass(students, u"c1"_s).size(), 2);
    // The last argument lists the ids held back. Of the two active students in c1, holding back 2
    // leaves one; holding back 4 changes nothing, since that id was not counted to begin with.
    QCOMPARE(StudentsRules::promotedCount(students, u"c1"_s, {}), 2);
    QCOMPARE(StudentsRules::promotedCount(students, u"c1"_s, { u"2"_s }), 1);
    QCOMPARE(StudentsRules::promotedCount(students, u"c1"_s, { u"4"_s }), 2); // a graduate is no exclusion
    QCOMPARE(StudentsRules::promotedCount(students, u"c2"_s, {}), 0);
    // The figure in the label counts active students, so it is 2 although three records name c1.
    QCOMPARE(StudentsRules::promotionSourceLabel(classes.at(0).toObject(), students), u"JSS1 A (2)"_s);
}

void TestStudentsRules::enrolmentTrimsTheRegistrationNumber()
{
    StudentsRules::Enrolment enrolment;
    enrolment.firstName = u" Ada"_s;
    enrolment.lastName = u"Obi "_s;
    enrolment.registrationNumber = u" QHS/2026/0001  "_s;
    enrolment.classId = u"c2"_s;
    enrolment.address = enrolment.city = enrolment.state = u"Lagos"_s;
    enrolment.guardianName = u"Ngozi Obi"_s;
    enrolment.relationship = u"Mother"_s;
    // An empty string means there is no problem. Blanks around the names and a missing e-mail
    // address are accepted.
    QCOMPARE(StudentsRules::enrolmentProblem(enrolment), QString());
    const WriteDescriptor write = StudentsRules::enrolWrite(enrolment, classes);
    const QJsonObject body = write.payload.toObject();
    QCOMPARE(body[u"registrationNumber"_s].toString(), u"QHS/2026/0001"_s);
    // The section is not part of the enrolment: it is looked up from the chosen class, c2, in the
    // class list.
    QCOMPARE(body[u"section"_s].toString(), u"s-JSS"_s);
    // An empty e-mail address is left out of the body instead of being sent as an empty text.
    QVERIFY(!body.contains(u"email"_s));
    // The body above is already built, so this change affects the check alone. The message must
    // quote the text that was typed.
    enrolment.email = u"not-an-address"_s;
    QVERIFY(StudentsRules::enrolmentProblem(enrolment).contains(u"not-an-address"_s));
}

void TestStudentsRules::importRowReadsHeadingsAndMatchesClasses_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // With case and blanks disregarded, "jss 1a" and the class's own "JSS1 A" both read "jss1a",
    // which leads to c1.
    Cells row = complete(u"jss 1a"_s);
    QTest::newRow("label typed in other case and blanks") << row << u"classId"_s << u"c1"_s;
    // A match replaces the typed text with the class's own code.
    QTest::newRow("matched code") << row << u"classCode"_s << u"JSS1"_s;
    QTest::newRow("section of the match") << row << u"sectionName"_s << u"JSS"_s;
    QTest::newRow("displayed text, trimmed") << row << u"registrationNumber"_s << u"00123"_s;
    QTest::newRow("leading zero of a phone kept") << row << u"nextOfKinPhoneNumber"_s << u"08031234567"_s;
    QTest::newRow("relationship defaults") << row << u"nextOfKinRelationship"_s << u"Parent"_s;
    QTest::newRow("gender defaults") << row << u"gender"_s << u"male"_s;
    // Each table row holds its own copy of the cells, so this insert does not disturb the rows
    // added above.
    row.insert(u"Gender"_s, u"FEMALE"_s);
    QTest::newRow("gender lower-cased") << row << u"gender"_s << u"female"_s;
    row = complete(u"JSS1"_s);
    // Both arms of JSS1 fit; c1 wins because it comes first in the class list.
    QTest::newRow("code alone: the first arm") << row << u"classId"_s << u"c1"_s;
    row = complete(u"SSS2"_s);
    QTest::newRow("code with a blank") << row << u"classId"_s << u"c3"_s;
    row = complete(u"JSS 9"_s);
    // The typed text is kept because the import's message quotes it as its example.
    QTest::newRow("unmatched: typed text kept") << row << u"classCode"_s << u"JSS 9"_s;
    // The usual heading has to go first, because it takes precedence over "Reg No"; it returns
    // below, with another value, to show just that.
    row.remove(u"Registration Number"_s);
    row.insert(u"Reg No"_s, u"R-7"_s);
    QTest::newRow("Reg No heading") << row << u"registrationNumber"_s << u"R-7"_s;
    row.insert(u"Registration Number"_s, u"R-8"_s);
    QTest::newRow("Registration Number wins") << row << u"registrationNumber"_s << u"R-8"_s;
    row.insert(u"Student Email"_s, u"ada@example.com"_s);
    QTest::newRow("e-mail alias") << row << u"email"_s << u"ada@example.com"_s;
}

void TestStudentsRules::importRowReadsHeadingsAndMatchesClasses()
{
    QFETCH(Cells, cells);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const StudentsRules::ImportRow row = StudentsRules::importRow(sheetRow(2, cells), classes);
    // A field that does not exist reads as an empty text, and no expected value is empty, so a
    // misspelt field name fails here.
    QCOMPARE(row.fields.value(field).toString(), expected);
}

void TestStudentsRules::importChecksComeInOrder_data()
{
    QTest::addColumn<CellRows>("rows");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("problem");
    Cells noAddress = complete(u"JSS1 B"_s);
    noAddress.remove(u"Address"_s);
    Cells noNumber = complete(u"JSS1 B"_s);
    noNumber.remove(u"Registration Number"_s);
    QTest::newRow("all good") << CellRows { complete(u"JSS1 B"_s) } << 1 << QString();
    // The row without a number is skipped by the count and the checks alike, so it raises no
    // problem of its own.
    QTest::newRow("a row without number is left out, not counted")
        << CellRows { complete(u"JSS1 B"_s), noNumber } << 1 << QString();
    // The row with the unmatched class comes first in the sheet, yet the missing address is
    // reported: the order of the checks decides, not the order of the rows. Each check counts its
    // own rows, hence 1 here although 2 would be sent.
    QTest::newRow("missing address before unmatched class")
        << CellRows { complete(u"JSS 9"_s), noAddress } << 2
        << u"1 row(s) are missing Address, City, State or Guardian Name (e.g. Ada Obi)."_s;
    QTest::newRow("unmatched class") << CellRows { complete(u"JSS 9"_s) } << 1
                                     << u"1 row(s) have a class that doesn't match any class in the school "
                                        "(e.g. \"JSS 9\")."_s;
    // An empty class cell counts as unmatched and is shown as the word "blank", so the example is
    // never a pair of empty quotes.
    QTest::newRow("blank class") << CellRows { complete({}) } << 1
                                 << u"1 row(s) have a class that doesn't match any class in the school "
                                    "(e.g. \"blank\")."_s;
    QTest::newRow("nothing to send") << CellRows { noNumber } << 0
                                     << u"No row has a first name, a last name and a registration number."_s;
}

void TestStudentsRules::importChecksComeInOrder()
{
    QFETCH(CellRows, rows);
    QFETCH(int, sent);
    QFETCH(QString, problem);
    QList<SheetRecords::Record> records;
    // The size is read before the append, so rows are numbered 2, 3 and so on, as in a sheet whose
    // first row holds the headings.
    for (const Cells &cells : rows)
        records.append(sheetRow(int(records.size()) + 2, cells));
    const QList<StudentsRules::ImportRow> read = StudentsRules::importRows(records, classes);
    QCOMPARE(StudentsRules::rowsToSend(read), sent);
    QCOMPARE(StudentsRules::importProblem(read), problem);
    // The payload holds every row that counts as sendable even when a problem was found, so a
    // caller has to ask for the problem before sending.
    QCOMPARE(StudentsRules::importWrite(read).payload.toArray().size(), sent);
}

void TestStudentsRules::signInDetailsFromReplies_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QList<SignInDetails>>("expected");
    const QJsonObject withPassword { { u"name"_s, u"Ada Obi"_s },
                                     { u"registrationNumber"_s, u"R1"_s },
                                     { u"temporaryPassword"_s, u"pw1"_s },
                                     { u"emailSent"_s, true } };
    // Without a temporary password there is nothing to hand over, so this entry must vanish from
    // the result.
    const QJsonObject without { { u"name"_s, u"Bola"_s }, { u"staffId"_s, u"S2"_s } };
    QTest::newRow("list, only entries with a password")
        << QJsonObject { { u"credentials"_s, QJsonArray { withPassword, without } } }
        << QList<SignInDetails> { { u"Ada Obi"_s, u"R1"_s, u"pw1"_s, true } };
    QTest::newRow("list inside data")
        << QJsonObject { { u"data"_s, QJsonObject { { u"credentials"_s, QJsonArray { withPassword } } } } }
        << QList<SignInDetails> { { u"Ada Obi"_s, u"R1"_s, u"pw1"_s, true } };
    // The entry has both a staff id and an e-mail address, and the address is what becomes the
    // sign-in name. A missing emailSent reads as false.
    QTest::newRow("staff sign in with their e-mail")
        << QJsonObject { { u"credentials"_s,
                           QJsonArray { QJsonObject { { u"name"_s, u"Bola Ade"_s },
                                                      { u"staffId"_s, u"STF-009"_s },
                                                      { u"email"_s, u"bola@school.example"_s },
                                                      { u"temporaryPassword"_s, u"pw4"_s } } } } }
        << QList<SignInDetails> { { u"Bola Ade"_s, u"bola@school.example"_s, u"pw4"_s, false } };
    // A reply about one person has the password at the top and the person beside it; the name is
    // put together from first and last name.
    QTest::newRow("one student") << QJsonObject { { u"temporaryPassword"_s, u"pw2"_s },
                                                  { u"student"_s,
                                                    QJsonObject { { u"firstName"_s, u"Musa"_s },
                                                                  { u"lastName"_s, u"Bello"_s },
                                                                  { u"registrationNumber"_s, u"R3"_s } } } }
                                 << QList<SignInDetails> { { u"Musa Bello"_s, u"R3"_s, u"pw2"_s, false } };
    QTest::newRow("fallbacks") << QJsonObject { { u"temporaryPassword"_s, u"pw3"_s } }
                               << QList<SignInDetails> { { u"Fallback Name"_s, u"FB-1"_s, u"pw3"_s, false } };
    // The fallback name and number do not make an entry by themselves: without a password the list
    // stays empty.
    QTest::newRow("none") << QJsonObject { { u"message"_s, u"Password reset."_s } }
                          << QList<SignInDetails> {};
}

void TestStudentsRules::signInDetailsFromReplies()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QList<SignInDetails>, expected);
    // Every table row gets the same fallbacks, but they may show only where the reply names
    // nobody.
    QCOMPARE(SignInDetails::fromReply(reply, u"Fallback Name"_s, u"FB-1"_s), expected);
    // Kept across a restart as they were.
    QCOMPARE(SignInDetails::fromJson(SignInDetails::toJson(expected)), expected);
}

void TestStudentsRules::csvQuotesAndNeutralisesFormulas_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << u"Ada Obi"_s << u"\"Ada Obi\""_s;
    QTest::newRow("double quote doubled") << u"Ada \"Didi\" Obi"_s << u"\"Ada \"\"Didi\"\" Obi\""_s;
    QTest::newRow("empty") << QString() << u"\"\""_s;
    // Spreadsheets read a leading equals sign as a formula; an apostrophe in front makes it text.
    // It goes inside the outer quotes, and the inner quotes are still doubled: =HYPERLINK("x")
    // becomes "'=HYPERLINK(""x"")".
    QTest::newRow("equals") << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    // Harmless values such as a dialling code get the apostrophe too, because the first character
    // alone decides.
    QTest::newRow("plus") << u"+234"_s << u"\"'+234\""_s;
    QTest::newRow("minus") << u"-1"_s << u"\"'-1\""_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"\"'@SUM(A1)\""_s;
    QTest::newRow("inside is harmless") << u"a=b"_s << u"\"a=b\""_s;
}

void TestStudentsRules::csvQuotesAndNeutralisesFormulas()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(SignInDetailsText::csvField(value), field);
}

void TestStudentsRules::copiedTextHasOneLinePerPerson()
{
    // The second person has no sign-in name. Their column stays, as two tabs in a row or an empty
    // quoted field, so the password remains in third place.
    const QList<SignInDetails> details { { u"Ada Obi"_s, u"R1"_s, u"pw1"_s, true },
                                         { u"Bola"_s, {}, u"pw2"_s, false } };
    QCOMPARE(SignInDetailsText::copied(details), u"Ada Obi\tR1\tpw1\nBola\t\tpw2"_s);
    // The caller supplies the second column's heading. Lines are separated by a newline, with none
    // after the last.
    QCOMPARE(SignInDetailsText::csv(details, u"Reg. number"_s),
             u"\"Name\",\"Reg. number\",\"Temporary password\",\"Emailed\"\n"
             "\"Ada Obi\",\"R1\",\"pw1\",\"yes\"\n\"Bola\",\"\",\"pw2\",\"no\""_s);
}

void TestStudentsRules::rosterHasEveryFilteredStudent()
{
    // With only the search given, class and gender keep their defaults and restrict nothing, which
    // leaves students 1 and 2.
    const QList<QStringList> rows
        = StudentsRules::rosterRows(StudentsRules::filtered(students, { u"qhs/2024"_s }));
    // One heading row and two students. The checks below address columns by position, so
    // reordering the roster's columns means changing them too.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).first(), u"Registration Number"_s);
    QCOMPARE(rows.at(1).at(1), u"Chidera Ada Okafor"_s);
    QCOMPARE(rows.at(1).at(5), u"General"_s); // no section
    QCOMPARE(rows.at(2).at(0), u"QHS/2024/0002"_s);
}

// Starts a QCoreApplication without a GUI, so the tests need no display. The moc output is
// included after the class because a Q_OBJECT class defined in a source file needs its meta-object
// code compiled along with it.
QTEST_GUILESS_MAIN(TestStudentsRules)
#include "tst_studentsrules.moc"
