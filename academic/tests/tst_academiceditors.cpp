// "Edit and send again" for the subjects and classes forms: a write the server refused opens in
// its form, filled with what it sent, and the corrected write takes its place in the queue.
#include "academic/classes/classeseditors.h"
#include "academic/classes/classesrules.h"
#include "academic/subjects/curriculumimportdialog.h"
#include "academic/subjects/subjectseditors.h"
#include "academic/subjects/subjectsrules.h"
#include "kit/writeeditors.h"
#include "spreadsheet/xlsxwriting.h"
#include "testsupport/refusedwrites.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuilloryTest::Correction;

namespace {

// The lists the forms offer: two of each, so a correction can choose the other one.
const QByteArray sections
    = R"({"sessions":[],"sections":[{"_id":"sec1","name":"Junior"},{"_id":"sec2","name":"Senior"}]})";
// One session, one term and one class are enough, because no correction below changes any of them.
const QByteArray sessions = R"({"sessions":[{"_id":"ses1","session":"2026/2027","status":"active"}]})";
// The term names ses1 as its session, which ties it to the one session offered above.
const QByteArray terms
    = R"({"terms":[{"_id":"term1","term":"1st","session":{"_id":"ses1","session":"2026/2027"},"status":"active"}]})";
const QByteArray teachers = R"({"staffMembers":[
  {"_id":"t1","firstName":"Ada","surname":"Obi","email":"ada@school.test","staffType":"teacher"},
  {"_id":"t2","firstName":"Bayo","surname":"Eze","email":"bayo@school.test","staffType":"teacher"}]})";
const QByteArray subjects = R"({"data":[{"_id":"sub1","subjectName":"Biology","status":"active"},
  {"_id":"sub2","subjectName":"Physics","status":"active"}]})";
const QByteArray classes
    = R"({"data":[{"_id":"g1","classes":[{"_id":"c1","code":"JSS 1","subclass":"Gold"}]}]})";

} // namespace

// The data-driven test takes one write of each form through refusal, correction and resending. The
// import has a test of its own, because it is corrected by loading another workbook and not by
// changing a field.
class TestAcademicEditors final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void correctionTakesTheRefusedWritesPlace_data();
    void correctionTakesTheRefusedWritesPlace();
    void importIsCorrectedWithAnotherWorkbook();

private:
    // Holds the scripted server, the stores and a folder for files. Qt Test calls init and cleanup
    // around each data row, so no row sees the queue another row left behind.
    std::unique_ptr<QuilloryTest::EditorsFixture> m_fixture;
};

void TestAcademicEditors::init()
{
    m_fixture = std::make_unique<QuilloryTest::EditorsFixture>();
    ScriptedHttpServer &server = m_fixture->server;
    // The forms fill their choosers from these replies, so they are scripted before the fixture
    // starts.
    server.route("GET", "/section", ScriptedResponse { 200, sections });
    server.route("GET", "/session", ScriptedResponse { 200, sessions });
    server.route("GET", "/term", ScriptedResponse { 200, terms });
    server.route("GET", "/staff", ScriptedResponse { 200, teachers });
    server.route("GET", "/subject", ScriptedResponse { 200, subjects });
    server.route("GET", "/class", ScriptedResponse { 200, classes });
    // The write kinds of both screens are registered together, since the rows below queue writes
    // of either.
    QVERIFY(m_fixture->start(SubjectsRules::writeKinds() + ClassesRules::writeKinds()));
}

void TestAcademicEditors::cleanup()
{
    m_fixture.reset();
}

void TestAcademicEditors::correctionTakesTheRefusedWritesPlace_data()
{
    // The column names and types must match the QFETCH calls in the test, or the fetch fails while
    // running.
    QTest::addColumn<WriteDescriptor>("write");
    QTest::addColumn<QuilloryTest::Correction>("correction");

    // Starts in sec2, so that the section row below has sec1 to change to.
    const SubjectsRules::SubjectFields biology { u"Biology"_s, u"BIO"_s, u"sec2"_s, u"Senior"_s };
    // A correction reads in this order: the form field, the value it should open with, the value
    // to put in, the place in the payload to look at, and the value expected there. Here
    // subjectName opens as Biology and must be sent as Botany.
    QTest::newRow("new subject") << SubjectsRules::createSubjectWrite(
        biology) << Correction { u"subjectName"_s, u"Biology"_s, u"Botany"_s, u"subjectName"_s, u"Botany"_s };
    // The chooser is compared by id, not by the section name the user sees.
    QTest::newRow("subject's section")
        << SubjectsRules::createSubjectWrite(biology)
        << Correction { u"subjectSection"_s, u"sec2"_s, u"sec1"_s, u"sectionId"_s, u"sec1"_s };
    // The same fields sent as an edit of sub1, which checks that the edit form also opens filled.
    QTest::newRow("subject edit") << SubjectsRules::updateSubjectWrite(u"sub1"_s, biology)
                                  << Correction { u"subjectCode"_s, u"BIO"_s, u"BOT"_s, u"subjectCode"_s,
                                                  u"BOT"_s };
    // Only the ids and the teacher's email are given; the period name is left empty because it is
    // only for display.
    const QJsonObject teacher { { u"_id"_s, u"t1"_s }, { u"email"_s, u"ada@school.test"_s } };
    QTest::newRow("allocation") << SubjectsRules::allocationWrite(
        { QJsonObject { { u"_id"_s, u"sub1"_s } },
          QJsonObject { { u"_id"_s, u"c1"_s } },
          teacher,
          u"ses1"_s,
          u"term1"_s,
          {} }) << Correction { u"allocationSubject"_s, u"sub1"_s, u"sub2"_s, u"subjectId"_s, u"sub2"_s };
    QTest::newRow("class arm") << ClassesRules::createClassWrite(u"sec1"_s, u"JSS 1"_s, u"Gold"_s)
                               << Correction { u"classCode"_s, u"JSS 1"_s, u"JSS 2"_s, u"code"_s,
                                               u"JSS 2"_s };
    // The two arms must come back as one comma-separated text. The path classes/1/subclass counts
    // from zero, so it picks the second arm, where Blue becomes Red while Gold stays at 0.
    QTest::newRow("bulk arms") << ClassesRules::bulkArmsWrite({ u"sec1"_s, u"Junior"_s }, u"JSS 1"_s,
                                                              { u"Gold"_s, u"Blue"_s })
                               << Correction { u"bulkArmNames"_s, u"Gold, Blue"_s, u"Gold, Red"_s,
                                               u"classes/1/subclass"_s, u"Red"_s };
    QTest::newRow("class edit") << ClassesRules::editClassWrite(u"c1"_s, { u"sec1"_s, u"Junior"_s },
                                                                u"JSS 1"_s, u"Gold"_s, u"JSS 1 Gold"_s)
                                << Correction { u"editClassSection"_s, u"sec1"_s, u"sec2"_s, u"sectionId"_s,
                                                u"sec2"_s };
    // The last two texts are display names; the correction itself is checked by the teacher's id,
    // t1 to t2.
    QTest::newRow("form master") << ClassesRules::assignFormMasterWrite(
        u"c1"_s, u"t1"_s, u"ses1"_s, u"term1"_s, u"JSS 1 Gold"_s,
        u"Ada Obi"_s) << Correction { u"formMasterTeacher"_s, u"t1"_s, u"t2"_s, u"teacherId"_s, u"t2"_s };
}

void TestAcademicEditors::correctionTakesTheRefusedWritesPlace()
{
    QFETCH(WriteDescriptor, write);
    QFETCH(QuilloryTest::Correction, correction);
    CoreStores &stores = *m_fixture->stores;
    WriteEditors editors(stores.queue, stores.sync);
    // Both sets of editors are added for every row, so the right form has to be picked by the kind
    // of write.
    SubjectsEditors::addTo(editors, stores.api);
    ClassesEditors::addTo(editors, stores.api);
    const QString problem
        = QuilloryTest::correctInPlace(stores, m_fixture->server, editors, write, correction);
    // The helper returns a description of what went wrong, or an empty text, so a failing row says
    // which step failed.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestAcademicEditors::importIsCorrectedWithAnotherWorkbook()
{
    // Row 2 is the first row under the headings of a sheet.
    const SubjectsRules::ImportRow biology { 2, u"Biology"_s, u"BIO"_s, u"Junior"_s };
    CoreStores &stores = *m_fixture->stores;
    QVERIFY(QuilloryTest::queueRefused(stores, m_fixture->server, { SubjectsRules::importWrite({ biology }) },
                                       u"Not accepted."_s));
    // Kept as a copy, because the queue entry is replaced below and its old id is still needed for
    // the comparison.
    const QueuedMutation refused = stores.queue.mutations().first();
    WriteEditors editors(stores.queue, stores.sync);
    SubjectsEditors::addTo(editors, stores.api);
    QWidget host;
    host.resize(1000, 700);
    host.show();
    // The cast gives null if another form opened, which the next line turns into a failure.
    auto *dialog = qobject_cast<CurriculumImportDialog *>(editors.edit(refused, &host));
    QVERIFY(dialog);
    // Retried and not read once, so that the dialog has time to read the sections it checks the
    // rows against.
    QTRY_COMPARE(dialog->plan().kept.size(), 1);
    QCOMPARE(dialog->plan().kept.first().name, u"Biology"_s);
    QCOMPARE(dialog->plan().kept.first().section, u"Junior"_s);

    const QString workbook = m_fixture->folder.filePath(u"corrected.xlsx"_s);
    // A successful write gives a false value, hence the negation.
    QVERIFY(!Spreadsheet::writeWorkbook(workbook, u"Curriculum"_s,
                                        { { u"Subject Name"_s, u"Code"_s, u"Section"_s },
                                          { u"Botany"_s, u"BOT"_s, u"Senior"_s },
                                          { u"Zoology"_s, u"ZOO"_s, u"Junior"_s } }));
    dialog->loadFile(workbook);
    dialog->saveButton()->click();

    // Still one entry: the corrected import replaced the refused one and was not queued beside it.
    // There is no waiting here, so the queue must have changed by the time click returns.
    QCOMPARE(stores.queue.mutations().size(), 1);
    const QueuedMutation corrected = stores.queue.mutations().first();
    // The same local id shows that the write kept its identity and its place.
    QCOMPARE(corrected.localId, refused.localId);
    const QJsonArray sent = corrected.payload[u"subjects"_s].toArray();
    // The old single row is gone and the workbook's two rows are sent in sheet order, Botany first
    // and Zoology, for Junior, second.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0)[u"subjectName"_s].toString(), u"Botany"_s);
    QCOMPARE(sent.at(1)[u"section"_s].toString(), u"Junior"_s);
}

// The test class is declared in a .cpp file, so its moc output has to be included below it;
// without that the program does not link.
QTEST_MAIN(TestAcademicEditors)
#include "tst_academiceditors.moc"
