// The subjects screen's rules, without widgets.
#include "academic/subjects/subjectsrules.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace SubjectsRules;

namespace {

// Malformed JSON gives an empty object and no error, so a typing slip in a test's text shows up as
// missing fields.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonArray array(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

// The row number is passed in instead of counted, so a test can leave gaps like those that blank
// rows make in a sheet.
SheetRecords::Record record(int row, QHash<QString, QString> values)
{
    return { row, std::move(values) };
}

} // namespace

// The functions tested take JSON or plain values and return texts, lists or write descriptions, so
// no server, cache or page is needed. Tests with a _data partner run once for each row that
// partner adds, and the columns fetched must match its names and types.
class TestSubjectsRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayTexts_data();
    void displayTexts();
    void search_data();
    void search();
    void importRowsTakeTheFirstHeadingPresent();
    void importPlanSaysWhatIsLeftOut();
    void subjectWritesKeepAllSections();
    void statusWriteFlipsTheStatus_data();
    void statusWriteFlipsTheStatus();
    void allocationNamesTheArmAndTheTeacher();
    void approximateRepliesAreNarrowedExactly();
    void termChoicesFollowTheSession_data();
    void termChoicesFollowTheSession();
    void exportRowsCoverEverySubject();
    void scoreSheetTabNamesItsSubject();
    void waitingWritesInTheUsersWords();
};

// The functions under test are called here, while the rows are being built, and displayTexts()
// merely compares two strings. A further display text therefore needs just one more row.
void TestSubjectsRules::displayTexts_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    const QJsonObject math = object(
        R"({"subjectName":"Further Mathematics","subjectCode":"FMTH","status":"active","section":{"name":"Senior"}})");
    // The sparse counterpart of the subject above: without code or section, it brings out each
    // fallback.
    const QJsonObject bare = object(R"({"subjectName":"civic education","status":"inactive"})");
    QTest::newRow("label with code") << subjectLabel(math) << u"Further Mathematics (FMTH)"_s;
    QTest::newRow("label without code") << subjectLabel(bare) << u"civic education"_s;
    // The code takes precedence over the name: FMTH gives FM where the name would give FU. Without
    // a code the first two letters of the name are used, in capitals.
    QTest::newRow("tile from the code") << subjectTile(math) << u"FM"_s;
    QTest::newRow("tile from the name") << subjectTile(bare) << u"CI"_s;
    QTest::newRow("section") << sectionName(math) << u"Senior"_s;
    QTest::newRow("no section is every section") << sectionName(bare) << u"All Sections"_s;
    QTest::newRow("status upper-cased") << statusText(bare) << u"INACTIVE"_s;
    // The middle name is left out of the text on purpose of the expected value: first name and
    // surname alone are shown.
    QTest::newRow("staff name") << staffName(
        object(R"({"firstName":"Ada","otherName":"N","surname":"Okafor"})"))
                                << u"Ada Okafor"_s;
    QTest::newRow("staff missing") << staffName(QJsonValue()) << u"—"_s;
    QTest::newRow("arm") << classLabel(object(R"({"code":"JSS 1","subclass":"Gold"})")) << u"JSS 1 Gold"_s;
    QTest::newRow("class without arm") << classLabel(object(R"({"code":"Creche"})")) << u"Creche"_s;
    QTest::newRow("session and term")
        << sessionAndTerm(object(R"({"session":{"session":"2025/2026"},"term":{"term":"1st"}})"))
        << u"2025/2026 / 1st"_s;
    // Session and term are replaced by a dash separately, so the separator stays even when both
    // are missing.
    QTest::newRow("session and term missing") << sessionAndTerm({}) << u"— / —"_s;
    QTest::newRow("allocation active")
        << allocationStatus(object(R"({"status":"active"})")) << u"Portal Active"_s;
    // Only active has a wording of its own; another status is shown as it came.
    QTest::newRow("allocation other") << allocationStatus(object(R"({"status":"closed"})")) << u"closed"_s;
    QTest::newRow("pane label") << paneLabel(Pane::Mine, 4) << u"My Teaching Subjects (4)"_s;
}

void TestSubjectsRules::displayTexts()
{
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(shown, expected);
}

void TestSubjectsRules::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("found");
    QTest::newRow("blank matches all") << u"   "_s << true;
    QTest::newRow("name, other case") << u"further"_s << true;
    QTest::newRow("code") << u"fmt"_s << true;
    QTest::newRow("section name") << u"senior"_s << true;
    // Once trimmed the text is maths, which still does not occur in Further Mathematics, where
    // math is followed by an e. The search looks for the exact run of letters and not for similar
    // words.
    QTest::newRow("trimmed") << u" maths "_s << false;
    QTest::newRow("nothing") << u"biology"_s << false;
}

void TestSubjectsRules::search()
{
    QFETCH(QString, search);
    QFETCH(bool, found);
    // One fixed subject is used for all rows, with a different word in its name, code and section,
    // so a match shows which field was searched.
    QCOMPARE(
        matches(
            object(
                R"({"subjectName":"Further Mathematics","subjectCode":"FMTH","section":{"name":"Senior"}})"),
            search),
        found);
}

// The more specific heading wins when both are present: Subject Name over Name and Subject Code
// over Code. Values are trimmed, and the last argument stands in where a record has no Section
// value.
void TestSubjectsRules::importRowsTakeTheFirstHeadingPresent()
{
    const QList<ImportRow> rows = importRows(
        { record(2,
                 { { u"Subject Name"_s, u" Biology "_s },
                   { u"Name"_s, u"ignored"_s },
                   { u"Code"_s, u"BIO"_s },
                   { u"Section"_s, u"Senior"_s } }),
          record(3,
                 { { u"Name"_s, u"Chemistry"_s }, { u"Subject Code"_s, u"CHM"_s }, { u"Code"_s, u"no"_s } }),
          record(5, { { u"Code"_s, u"X"_s }, { u"Section"_s, u"All Sections"_s } }) },
        u"Nursery"_s);
    // The record without a name is still returned. Leaving it out is left to planImport(), which
    // can then report it by its row number.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).name, u"Biology"_s);
    QCOMPARE(rows.at(0).code, u"BIO"_s);
    QCOMPARE(rows.at(0).section, u"Senior"_s);
    QCOMPARE(rows.at(1).name, u"Chemistry"_s);
    QCOMPARE(rows.at(1).code, u"CHM"_s);
    QCOMPARE(rows.at(1).section, u"Nursery"_s); // no Section cell: the first section
    // The number comes from the record: this is the third one, yet it stays row 5, the row the
    // user finds in the sheet.
    QCOMPARE(rows.at(2).rowNumber, 5);
    QCOMPARE(rows.at(2).name, QString());
}

void TestSubjectsRules::importPlanSaysWhatIsLeftOut()
{
    // Each row meets a different case: a section in other case, no name, an unknown section, all
    // sections, and a blank section. The second argument lists the sections the school has.
    const ImportPlan plan = planImport({ { 2, u"Biology"_s, u"BIO"_s, u"senior"_s },
                                         { 3, QString(), u"X"_s, u"Senior"_s },
                                         { 4, u"Greek"_s, QString(), u"College"_s },
                                         { 5, u"Moral Studies"_s, QString(), u"all sections"_s },
                                         { 6, u"Latin"_s, QString(), QString() } },
                                       { u"Nursery"_s, u"Senior"_s });
    QCOMPARE(plan.leftOut,
             QStringList({ u"Row 3: no subject name"_s, u"Row 4: no section named College"_s,
                           u"Row 6: no section"_s }));
    QCOMPARE(plan.kept.size(), 2);
    QCOMPARE(plan.kept.at(0).section, u"Senior"_s); // the school's spelling
    // An empty section changes its meaning here. In a row to be planned it is a missing value and
    // row 6 is refused for it; in a kept row it stands for all sections. importWrite() must
    // therefore be given planned rows, not raw ones.
    QCOMPARE(plan.kept.at(1).section, QString()); // every section
    const QJsonObject sent = importWrite(plan.kept).payload.toObject();
    // Empty values are omitted and not sent as empty strings, so Moral Studies goes out with its
    // name alone.
    QCOMPARE(sent, object(R"({"subjects":[{"subjectName":"Biology","subjectCode":"BIO","section":"Senior"},
                                          {"subjectName":"Moral Studies"}]})"));
}

void TestSubjectsRules::subjectWritesKeepAllSections()
{
    const WriteDescriptor everySection
        = updateSubjectWrite(u"s9"_s, { u" Moral Studies "_s, u" "_s, {}, {} });
    QCOMPARE(everySection.method, QByteArray("PUT"));
    QCOMPARE(everySection.path, u"/subject/update/s9"_s);
    // The id is carried beside the path as well, so the subject a write concerns can be known
    // without taking the path apart.
    QCOMPARE(everySection.entityId, std::optional<QString>(u"s9"_s));
    QCOMPARE(everySection.payload.toObject(), object(R"({"subjectName":"Moral Studies"})"));
    const WriteDescriptor oneSection = createSubjectWrite({ u"Latin"_s, u"lat"_s, u"x1"_s, u"Senior"_s });
    QCOMPARE(oneSection.path, u"/subject"_s);
    QCOMPARE(oneSection.operation, u"CREATE"_s);
    // The code is sent as typed, in lower case. A section goes out twice, by name and by id.
    QCOMPARE(oneSection.payload.toObject(),
             object(R"({"subjectName":"Latin","subjectCode":"lat","section":"Senior","sectionId":"x1"})"));
}

void TestSubjectsRules::statusWriteFlipsTheStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("path");
    // The same path serves both directions, and the query carries the status wanted, which is the
    // opposite of the present one.
    QTest::newRow("active") << u"active"_s << u"/subject/s1/deactivate?status=inactive"_s;
    QTest::newRow("inactive") << u"inactive"_s << u"/subject/s1/deactivate?status=active"_s;
}

void TestSubjectsRules::statusWriteFlipsTheStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, path);
    const WriteDescriptor write
        = statusWrite({ { u"_id"_s, u"s1"_s }, { u"subjectName"_s, u"Art"_s }, { u"status"_s, status } });
    QCOMPARE(write.path, path);
    QCOMPARE(write.method, QByteArray("PATCH"));
    // Undefined means that there is no payload at all, which is different from null or an empty
    // object.
    QVERIFY(write.payload.isUndefined());
}

void TestSubjectsRules::allocationNamesTheArmAndTheTeacher()
{
    const WriteDescriptor write = allocationWrite(
        { object(R"({"_id":"sub1","subjectName":"French"})"),
          object(R"({"_id":"c2","code":"JSS 2","subclass":"B"})"),
          object(R"({"_id":"t1","firstName":"Ada","surname":"Okafor","email":" ada@school.ng "})"), u"se1"_s,
          u"te1"_s, u"1st term of 2025/2026"_s });
    QCOMPARE(write.path, u"/subject-class/create"_s);
    QCOMPARE(
        write.payload.toObject(),
        object(
            R"({"classId":"c2","classCode":"JSS 2","subjectId":"sub1","subjectName":"French","teacherId":"t1",
                        "teacherEmail":"ada@school.ng","session":"se1","term":"te1"})"));
}

void TestSubjectsRules::approximateRepliesAreNarrowedExactly()
{
    // Two groups of two allocations become one list of four. a4 has no teacher and must still come
    // through, because flattening does not filter.
    const QJsonArray everyone = flattened(array(R"([{"classes":[{"_id":"a1","teacher":{"_id":"t1"}},
                                                               {"_id":"a2","teacher":{"_id":"t2"}}]},
                                                    {"classes":[{"_id":"a3","teacher":{"_id":"t1"}},{"_id":"a4"}]}])"));
    QCOMPARE(everyone.size(), 4);
    QCOMPARE(allocationsOf(everyone, u"t1"_s), array(R"([{"_id":"a1","teacher":{"_id":"t1"}},
                                                         {"_id":"a3","teacher":{"_id":"t1"}}])"));
    // An empty id must match nothing. a4 has no teacher id, so comparing an empty id with its
    // missing one would otherwise hand it to a user without an id.
    QCOMPARE(allocationsOf(everyone, QString()), QJsonArray());
    // The role is compared without regard to case. The inactive teacher is dropped, while the one
    // without a status stays in.
    QCOMPARE(teachersAmong(array(R"([{"_id":"1","staffType":"Teacher"},{"_id":"2","staffType":"director"},
                                    {"_id":"3","staffType":"teacher","status":"inactive"}])")),
             array(R"([{"_id":"1","staffType":"Teacher"}])"));
}

void TestSubjectsRules::termChoicesFollowTheSession_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("offered");
    QTest::newRow("the active term of the session") << u"2025/2026"_s << u"t2"_s << 2;
    QTest::newRow("a session without an active term: its first") << u"2024/2025"_s << u"t3"_s << 1;
    // Without terms the preferred one is an empty id, so callers have to allow for there being
    // nothing to select.
    QTest::newRow("a session without terms") << u"2026/2027"_s << QString() << 0;
}

void TestSubjectsRules::termChoicesFollowTheSession()
{
    QFETCH(QString, session);
    QFETCH(QString, term);
    QFETCH(int, offered);
    // The session of a term comes either as plain text or as an object with the text inside, and
    // t3 has the second form. Both have to match, or 2024/2025 would offer no term.
    const QJsonArray terms = array(R"([{"_id":"t1","term":"1st","session":"2025/2026","status":"inactive"},
                                       {"_id":"t2","term":"2nd","session":"2025/2026","status":"active"},
                                       {"_id":"t3","term":"3rd","session":{"session":"2024/2025"},"status":"inactive"}])");
    QCOMPARE(termsOf(terms, session).size(), offered);
    QCOMPARE(preferredTerm(terms, session), term);
}

void TestSubjectsRules::exportRowsCoverEverySubject()
{
    const QList<QStringList> rows = exportRows(
        array(R"([{"subjectName":"Art","status":"active","createdBy":{"firstName":"Ada","surname":"Okafor"}},
                  {"subjectName":"Latin","subjectCode":"LAT","section":{"name":"Senior"},"status":"inactive"}])"));
    // The file differs from the screen: a missing code or creator is an empty cell and not a dash.
    // A missing section is still written as All Sections, which the import reads back as no
    // restriction.
    QCOMPARE(rows,
             (QList<QStringList> {
                 { u"Subject Name"_s, u"Subject Code"_s, u"Section"_s, u"Status"_s, u"Created By"_s },
                 { u"Art"_s, QString(), u"All Sections"_s, u"active"_s, u"Ada Okafor"_s },
                 { u"Latin"_s, u"LAT"_s, u"Senior"_s, u"inactive"_s, QString() } }));
}

void TestSubjectsRules::scoreSheetTabNamesItsSubject()
{
    // The tab is told which allocation to open by the allocation's own id, not the subject's. The
    // second case has no subject and falls back to a general title.
    const OpenTabOptions named
        = scoreSheetOptions(object(R"({"_id":"a1","subject":{"subjectName":"French"}})"));
    QCOMPARE(named.title, u"French Sheet"_s);
    QCOMPARE(named.params, std::optional<QJsonObject>(object(R"({"subjectClassId":"a1"})")));
    QCOMPARE(scoreSheetOptions(object(R"({"_id":"a2"})")).title, u"Score Sheet"_s);
}

void TestSubjectsRules::waitingWritesInTheUsersWords()
{
    WriteCatalog catalog;
    // These are the kinds the client registers at start-up. Each is moved out of the returned
    // temporary, so the loop variable is a non-const reference.
    for (WriteKind &kind : writeKinds())
        catalog.add(std::move(kind));
    // Each write is first turned into its queued form, so the wording is made from what the queue
    // holds and not from the form that was filled in. l1 is just an id for the entry.
    const auto words
        = [&catalog](const WriteDescriptor &write) { return catalog.describe(queuedWrite(write, u"l1"_s)); };
    QCOMPARE(words(createSubjectWrite({ u"Latin"_s, {}, {}, {} })), u"New subject Latin"_s);
    QCOMPARE(words(updateSubjectWrite(u"s1"_s, { u"Latin"_s, {}, {}, {} })), u"Edit subject Latin"_s);
    // The subject is active, so the waiting write is described by what it will do: Deactivate.
    QCOMPARE(words(statusWrite(object(R"({"_id":"s1","subjectName":"Art","status":"active"})"))),
             u"Deactivate Art"_s);
    QCOMPARE(words(importWrite({ { 2, u"A"_s, {}, {} }, { 3, u"B"_s, {}, {} } })), u"Import 2 subjects"_s);
    // Here the arm and the term's wording do appear, though the payload of an allocation has
    // neither as text. They must therefore reach the queue by another way than the payload.
    QCOMPARE(words(allocationWrite({ object(R"({"_id":"s","subjectName":"French"})"),
                                     object(R"({"_id":"c","code":"JSS 2","subclass":"B"})"),
                                     object(R"({"_id":"t","firstName":"Ada","surname":"Okafor"})"), u"se"_s,
                                     u"te"_s, u"1st term of 2025/2026"_s })),
             u"French for JSS 2 B, taught by Ada Okafor (1st term of 2025/2026)"_s);
}

// The rules need no widgets, so this macro sets up a QCoreApplication alone. A test that creates a
// widget does not belong here, as widgets require a QApplication.
QTEST_GUILESS_MAIN(TestSubjectsRules)
#include "tst_subjectsrules.moc"
