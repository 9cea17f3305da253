// "Edit and send again" for the student directory's forms: a write the server refused opens in
// its form, filled with what it sent, and the corrected write takes its place in the queue.
#include "kit/correctionchoices.h"
#include "kit/writeeditors.h"
#include "people/students/classmovedialog.h"
#include "people/students/studentimportdialog.h"
#include "people/students/studentseditors.h"
#include "people/students/studentsrules.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/corestores.h"
#include "testsupport/refusedwrites.h"
#include "testsupport/scriptedhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuilloryTest::Correction;

namespace {

// Two classes, so a correction can choose the other one; two active students and a graduate in
// the first, one student in the second.
const QByteArray classes = R"({"data":[{"_id":"g1","classes":[
  {"_id":"c1","code":"JSS 1","subclass":"A","section":{"_id":"sec1","name":"Junior"}},
  {"_id":"c2","code":"JSS 2","subclass":"B","section":{"_id":"sec1","name":"Junior"}}]}]})";
// Two sessions, so that a promotion can be corrected from ses1 to ses2. This reply keeps its list
// under "sessions", while the classes come under "data".
const QByteArray sessions = R"({"sessions":[{"_id":"ses1","session":"2025/2026"},
  {"_id":"ses2","session":"2026/2027"}]})";
// The school's students come a page at a time; these four are on the second page, after a full
// first page of another class, so a form that reads only the first page finds none of them.
const QByteArray secondPage = R"({"students":[
  {"_id":"s1","firstName":"Ada","lastName":"Obi","registrationNumber":"R1","status":"active","class":{"_id":"c1"}},
  {"_id":"s2","firstName":"Bola","lastName":"Ade","registrationNumber":"R2","status":"active","class":{"_id":"c1"}},
  {"_id":"s3","firstName":"Chi","lastName":"Eze","registrationNumber":"R3","status":"active","class":{"_id":"c2"}},
  {"_id":"s4","firstName":"Dayo","lastName":"Musa","registrationNumber":"R4","status":"graduated","class":{"_id":"c1"}}],
  "total":504})";

// Answers the student list according to the page in the request's address. A request that does not
// ask for page 2 gets the first page, whose students belong to class c9, which is not among the
// school's classes above.
ScriptedResponse studentsPage(const RecordedRequest &request)
{
    if (request.target.contains("page=2"))
        return { 200, secondPage };
    // The loop follows pageLimit so that this page is full and the reader has cause to ask for the
    // next. The total of 504 is written out in both replies, so a change to pageLimit means
    // looking at both numbers again.
    QJsonArray firstPage;
    for (int i = 0; i < StudentsRules::pageLimit; ++i)
        firstPage.append(QJsonObject { { u"_id"_s, u"other%1"_s.arg(i) },
                                       { u"firstName"_s, u"Other"_s },
                                       { u"lastName"_s, QString::number(i) },
                                       { u"status"_s, u"active"_s },
                                       { u"class"_s, QJsonObject { { u"_id"_s, u"c9"_s } } } });
    return { 200, QJsonDocument(QJsonObject { { u"students"_s, firstPage }, { u"total"_s, 504 } }).toJson() };
}

// The reply nests classes inside groups. Flattening g1 gives c1 and c2 in one list, the shape that
// the functions building the writes take.
QJsonArray schoolClasses()
{
    return StudentsRules::flatClasses(QJsonDocument::fromJson(classes).object().value("data"_L1).toArray());
}

// The student behind the enrolment, edit and import-free rows below. Those rows repeat some of
// these strings as the value the reopened form must show, so a change here has to be made there
// too.
StudentsRules::Enrolment amara()
{
    StudentsRules::Enrolment values;
    values.firstName = u"Amara"_s;
    values.lastName = u"Nwosu"_s;
    values.gender = u"female"_s;
    values.registrationNumber = u"QHS/2026/0142"_s;
    values.classId = u"c1"_s;
    values.address = u"4 Allen Avenue"_s;
    values.city = u"Ikeja"_s;
    values.state = u"Lagos"_s;
    values.guardianName = u"Obi Nwosu"_s;
    values.guardianPhone = u"08031112222"_s;
    values.relationship = u"Father"_s;
    return values;
}

} // namespace

// QtTest calls init and cleanup around each data row, so a row begins with a new server, new
// stores and a queue that holds nothing from the row before.
class TestPeopleEditors final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void correctionTakesTheRefusedWritesPlace_data();
    void correctionTakesTheRefusedWritesPlace();
    void classMoveSetsAsideWhomTheWriteLeftOut_data();
    void classMoveSetsAsideWhomTheWriteLeftOut();
    void importIsCorrectedWithAnotherWorkbook();

private:
    // The refused write opened in its editor, once the lists its form offers are in.
    FormDialog *openRefused(const WriteDescriptor &write, QWidget &host, WriteEditors &editors);

    // Holds the server, the stores and the folder for one run. The tests take the first entry of
    // the queue as the refused write, which works because this is made anew each time.
    std::unique_ptr<QuilloryTest::EditorsFixture> m_fixture;
};

void TestPeopleEditors::init()
{
    m_fixture = std::make_unique<QuilloryTest::EditorsFixture>();
    ScriptedHttpServer &server = m_fixture->server;
    server.route("GET", "/class", ScriptedResponse { 200, classes });
    server.route("GET", "/session", ScriptedResponse { 200, sessions });
    // This route is given a function and not a fixed reply, because the answer depends on the page
    // asked for.
    server.route("GET", "/student", studentsPage);
    // The routes are set before the start, so requests find their answers from the beginning. The
    // write kinds passed here are those of the student forms, which the tests then queue.
    QVERIFY(m_fixture->start(StudentsRules::writeKinds()));
}

void TestPeopleEditors::cleanup()
{
    m_fixture.reset();
}

// A correction reads in order: the field's object name, the value the form must show on opening,
// the value to enter, the place in the payload to look at, and the value expected there once it is
// saved.
void TestPeopleEditors::correctionTakesTheRefusedWritesPlace_data()
{
    QTest::addColumn<WriteDescriptor>("write");
    QTest::addColumn<QuilloryTest::Correction>("correction");

    const WriteDescriptor enrolment = StudentsRules::enrolWrite(amara(), schoolClasses());
    QTest::newRow("enrolment's name")
        << enrolment
        << Correction { u"student_firstName"_s, u"Amara"_s, u"Amaka"_s, u"firstName"_s, u"Amaka"_s };
    // The new number is entered with a space on either side and expected without them, so this row
    // also covers trimming.
    QTest::newRow("enrolment's registration number")
        << enrolment
        << Correction { u"student_registrationNumber"_s, u"QHS/2026/0142"_s, u" QHS/2026/0143 "_s,
                        u"registrationNumber"_s, u"QHS/2026/0143"_s };
    QTest::newRow("enrolment's class")
        << enrolment << Correction { u"studentClass"_s, u"c1"_s, u"c2"_s, u"class"_s, u"c2"_s };
    QTest::newRow("enrolment's gender")
        << enrolment << Correction { u"studentGender"_s, u"female"_s, u"male"_s, u"gender"_s, u"male"_s };
    // An edit is built from the same values as the enrolment but addressed to the existing student
    // s1.
    const WriteDescriptor edit = StudentsRules::editWrite(u"s1"_s, amara(), schoolClasses());
    // The form calls this person the guardian, but the payload keeps the number under
    // nextOfKinPhoneNumber, so the field's name and the path differ.
    QTest::newRow("edit's guardian") << edit
                                     << Correction { u"student_guardianPhone"_s, u"08031112222"_s,
                                                     u"08039998888"_s, u"nextOfKinPhoneNumber"_s,
                                                     u"08039998888"_s };
    QTest::newRow("edit's class") << edit
                                  << Correction { u"studentClass"_s, u"c1"_s, u"c2"_s, u"class"_s, u"c2"_s };
    // The last argument names the students who are held back, not those who move: of the active
    // students in c1, s2 stays and s1 is promoted. graduateWrite below takes the opposite list,
    // the students who do graduate.
    const WriteDescriptor promotion = StudentsRules::promoteWrite(u"ses1"_s, u"c1"_s, u"c2"_s, { u"s2"_s });
    QTest::newRow("promotion's target")
        << promotion << Correction { u"toClass"_s, u"c2"_s, u"c1"_s, u"toClassId"_s, u"c1"_s };
    QTest::newRow("promotion's session")
        << promotion << Correction { u"promotionSession"_s, u"ses1"_s, u"ses2"_s, u"sessionId"_s, u"ses2"_s };
    // Choosing another class has to replace the list of students too. The write began with s1 from
    // c1; after the change to c2 the first id sent must be s3, the student in that class.
    QTest::newRow("graduation's class")
        << StudentsRules::graduateWrite(u"c1"_s, { u"s1"_s })
        << Correction { u"fromClass"_s, u"c1"_s, u"c2"_s, u"studentIds/0"_s, u"s3"_s };
}

// correctInPlace carries out the whole round and returns a description of what went wrong, so an
// empty text is success and the text itself becomes the failure message.
void TestPeopleEditors::correctionTakesTheRefusedWritesPlace()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QuilloryTest::Correction, correction);
    WriteEditors editors(m_fixture->stores->queue, m_fixture->stores->sync);
    StudentsEditors::addTo(editors, m_fixture->stores->api);
    const QString problem
        = QuilloryTest::correctInPlace(*m_fixture->stores, m_fixture->server, editors, write, correction);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Gives null when the write could not be queued as refused, when no editor opened, or when the
// form was still loading after five seconds. Callers check the pointer after qobject_cast, which
// passes a null through, so one check covers these cases and a dialog of the wrong type.
FormDialog *TestPeopleEditors::openRefused(const WriteDescriptor &write, QWidget &host, WriteEditors &editors)
{
    if (!QuilloryTest::queueRefused(*m_fixture->stores, m_fixture->server, { write }, u"Not accepted."_s))
        return nullptr;
    StudentsEditors::addTo(editors, m_fixture->stores->api);
    host.resize(1000, 700);
    host.show();
    FormDialog *dialog = editors.edit(m_fixture->stores->queue.mutations().first(), &host);
    // The form fetches its lists from the server, and the wait keeps the event loop running so the
    // replies can arrive. A dialog that never sets the property passes at once, since a missing
    // property reads as false.
    if (dialog
        && !QTest::qWaitFor(
            [dialog] { return !dialog->property(CorrectionChoices::loadingProperty).toBool(); }, 5000))
        return nullptr;
    return dialog;
}

void TestPeopleEditors::classMoveSetsAsideWhomTheWriteLeftOut_data()
{
    QTest::addColumn<WriteDescriptor>("write");
    QTest::addColumn<QString>("button");
    // Class c1 has two active students, s1 and s2. Holding back s2 leaves one to promote, hence
    // the 1 on the button.
    QTest::newRow("promotion") << StudentsRules::promoteWrite(u"ses1"_s, u"c1"_s, u"c2"_s, { u"s2"_s })
                               << u"Promote (1) Students"_s;
    // Here the write names who graduates, so the form has to work out the rest: s1 is listed, and
    // s2 is therefore the one set aside. Both rows must end with the same ticks.
    QTest::newRow("graduation") << StudentsRules::graduateWrite(u"c1"_s, { u"s1"_s }) << u"Graduate 1"_s;
}

void TestPeopleEditors::classMoveSetsAsideWhomTheWriteLeftOut()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QString, button);
    QWidget host;
    WriteEditors editors(m_fixture->stores->queue, m_fixture->stores->sync);
    auto *dialog = qobject_cast<ClassMoveDialog *>(openRefused(write, host, editors));
    QVERIFY(dialog);
    // A copy is taken before saving, because the entry in the queue is about to be replaced and
    // its old key and payload are compared afterwards.
    const QueuedMutation refused = m_fixture->stores->queue.mutations().first();
    // Ada is moved, Bola set aside; the graduate was never on the list.
    QCOMPARE(dialog->checklist()->count(), 2);
    // The promotion states this exclusion directly, while for the graduation it follows from
    // comparing the class list with the ids that were sent.
    QCOMPARE(dialog->excluded(), QStringList { u"s2"_s });
    QCOMPARE(dialog->saveButton()->text(), button);

    // Nothing is changed before saving, which tests that the form rebuilds exactly the write it
    // was opened with.
    dialog->saveButton()->click();
    QVERIFY2(!dialog->isOpen(), qPrintable(dialog->error()));
    const QueuedMutation corrected = m_fixture->stores->queue.mutations().first();
    // The same local id shows that the corrected write took over the refused one's entry and was
    // not added as another.
    QCOMPARE(corrected.localId, refused.localId);
    QCOMPARE(corrected.payload, refused.payload);
    // Even with an equal payload the key must be new, so that a server which remembers keys does
    // not take this for a repeat of the refused request.
    QVERIFY(corrected.sendKey() != refused.sendKey());
}

void TestPeopleEditors::importIsCorrectedWithAnotherWorkbook()
{
    // These serve as the first row of the workbook written below, so the cells of its student rows
    // have to follow this order of eight columns.
    const QStringList headings { u"First Name"_s, u"Last Name"_s,    u"Registration Number"_s,
                                 u"Class"_s,      u"Address"_s,      u"City"_s,
                                 u"State"_s,      u"Guardian Name"_s };
    SheetRecords::Record dayo { 2,
                                { { u"First Name"_s, u"Dayo"_s },
                                  { u"Last Name"_s, u"Adeyemi"_s },
                                  { u"Registration Number"_s, u"IMP/0001"_s },
                                  { u"Class"_s, u"jss 1a"_s },
                                  { u"Address"_s, u"2 Bode Thomas"_s },
                                  { u"City"_s, u"Surulere"_s },
                                  { u"State"_s, u"Lagos"_s },
                                  { u"Guardian Name"_s, u"Kemi Adeyemi"_s } } };
    QWidget host;
    WriteEditors editors(m_fixture->stores->queue, m_fixture->stores->sync);
    // importRows matches the class text against the school's classes, so "jss 1a" is already tied
    // to a class when the write is queued.
    const WriteDescriptor write
        = StudentsRules::importWrite(StudentsRules::importRows({ dayo }, schoolClasses()));
    auto *dialog = qobject_cast<StudentImportDialog *>(openRefused(write, host, editors));
    QVERIFY(dialog);
    const QueuedMutation refused = m_fixture->stores->queue.mutations().first();
    // The preview is filled from the refused write alone, as no workbook has been read yet. Its
    // third column shows the class as the school writes it, "JSS 1 A", and not the text first
    // typed.
    QCOMPARE(dialog->preview()->rowCount(), 1);
    QCOMPARE(dialog->preview()->item(0, 0)->text(), u"Dayo Adeyemi"_s);
    QCOMPARE(dialog->preview()->item(0, 2)->text(), u"JSS 1 A"_s);
    QCOMPARE(dialog->saveButton()->text(), u"Import 1 Students"_s);

    // The corrected workbook: Dayo's registration number put right, and a student added.
    const QString workbook = m_fixture->folder.filePath(u"corrected.xlsx"_s);
    // A result that tests as true would mean the workbook could not be written, hence the
    // negation.
    QVERIFY(
        !Spreadsheet::writeWorkbook(workbook, u"Sheet1"_s,
                                    { headings,
                                      { u"Dayo"_s, u"Adeyemi"_s, u"IMP/0009"_s, u"JSS 1 A"_s,
                                        u"2 Bode Thomas"_s, u"Surulere"_s, u"Lagos"_s, u"Kemi Adeyemi"_s },
                                      { u"Tobi"_s, u"Okon"_s, u"IMP/0002"_s, u"JSS2 B"_s, u"5 Awolowo Rd"_s,
                                        u"Ikoyi"_s, u"Lagos"_s, u"Ime Okon"_s } }));
    // Handing over the path directly avoids the file chooser. The new rows must replace the old
    // one: the button says 2, where adding them to the first row would give 3.
    dialog->readFile(workbook);
    QCOMPARE(dialog->saveButton()->text(), u"Import 2 Students"_s);
    dialog->saveButton()->click();
    QVERIFY2(!dialog->isOpen(), qPrintable(dialog->error()));

    // Still one entry after the correction, although it now carries two students, since an import
    // is queued as a single write.
    QCOMPARE(m_fixture->stores->queue.mutations().size(), 1);
    const QueuedMutation corrected = m_fixture->stores->queue.mutations().first();
    QCOMPARE(corrected.localId, refused.localId);
    QVERIFY(corrected.sendKey() != refused.sendKey());
    const QJsonArray sent = corrected.payload.toArray();
    QCOMPARE(sent.size(), 2);
    // The rows are sent in the workbook's order, so Dayo comes first with the new number. Tobi's
    // "JSS2 B" is matched in spite of its spacing to c2, whose code is sent in the school's
    // spelling.
    QCOMPARE(sent.at(0)[u"registrationNumber"_s].toString(), u"IMP/0009"_s);
    QCOMPARE(sent.at(1)[u"classId"_s].toString(), u"c2"_s);
    QCOMPARE(sent.at(1)[u"classCode"_s].toString(), u"JSS 2"_s);
}

// The dialogs are widgets, so this program needs the full application object and not the plain
// one.
QTEST_MAIN(TestPeopleEditors)
#include "tst_peopleeditors.moc"
