// The classes screen's rules without widgets: the grouped list, form masters, the search,
// distinct arm names, the form-master presets and the writes.
#include "academic/classes/classesrules.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text that fails to parse gives an empty object, not an error, so a typo in a literal shows up
// only as a failed comparison in the test that uses it.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The order of the array is kept, so comparing the result checks the order of the classes as well
// as their wording.
QStringList labels(const QJsonArray &classes)
{
    QStringList shown;
    for (const QJsonValue &schoolClass : classes)
        shown.append(ClassesRules::classLabel(schoolClass.toObject()));
    return shown;
}

// A record without an _id adds an empty string, so the size of the result still equals the number
// of records.
QStringList ids(const QJsonArray &records)
{
    QStringList found;
    for (const QJsonValue &record : records)
        found.append(record[u"_id"_s].toString());
    return found;
}

// The active session stands second, so a rule that simply took the first one would fail the preset
// test.
const QJsonArray sessions {
    QJsonObject { { u"_id"_s, u"s1"_s }, { u"session"_s, u"2024/2025"_s }, { u"status"_s, u"inactive"_s } },
    QJsonObject { { u"_id"_s, u"s2"_s }, { u"session"_s, u"2025/2026"_s }, { u"status"_s, u"active"_s } }
};
// Terms name their session by its text, not its _id. t1 and t2 are both "1st", so only the session
// tells them apart.
const QJsonArray terms { QJsonObject { { u"_id"_s, u"t1"_s },
                                       { u"term"_s, u"1st"_s },
                                       { u"session"_s, u"2024/2025"_s },
                                       { u"status"_s, u"inactive"_s } },
                         QJsonObject { { u"_id"_s, u"t2"_s },
                                       { u"term"_s, u"1st"_s },
                                       { u"session"_s, u"2025/2026"_s },
                                       { u"status"_s, u"inactive"_s } },
                         QJsonObject { { u"_id"_s, u"t3"_s },
                                       { u"term"_s, u"2nd"_s },
                                       { u"session"_s, u"2025/2026"_s },
                                       { u"status"_s, u"active"_s } } };

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// of the same name without that ending.
class TestClassesRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsAreFlattenedInOrder();
    void formMastersComeFromTheCurrentHistory();
    void searchAndSectionFilter_data();
    void searchAndSectionFilter();
    void armNamesAreDistinctIgnoringCase_data();
    void armNamesAreDistinctIgnoringCase();
    void editFindsTheSectionByIdOrExactName_data();
    void editFindsTheSectionByIdOrExactName();
    void formMasterFormPresetsTheActivePeriod();
    void approximateStaffListKeepsOnlyTeachers();
    void writesCarryTheSectionIdAndItsName();
    void deleteQuestionQuotesTheArm_data();
    void deleteQuestionQuotesTheArm();
};

void TestClassesRules::groupsAreFlattenedInOrder()
{
    const QJsonObject reply = parse(R"({"data":[
        {"classes":[{"code":"JSS 1","subclass":"Gold"},{"code":"JSS 1","subclass":"Ruby"}]},
        {"code":"a plain record is not a group"},
        {"classes":[{"code":"SSS 1"},{"name":"SSS 2"},{"code":"SSS 3","subclass":""}]}]})");
    // The entry without a "classes" array is skipped. A label takes the name where there is no
    // code, and a missing or empty subclass leaves no trailing blank.
    QCOMPARE(labels(ClassesRules::flattenGroups(reply[u"data"_s].toArray())),
             (QStringList { u"JSS 1 Gold"_s, u"JSS 1 Ruby"_s, u"SSS 1"_s, u"SSS 2"_s, u"SSS 3"_s }));
}

void TestClassesRules::formMastersComeFromTheCurrentHistory()
{
    // Each entry covers one case: c1 has two current masters, c2 only a former one, c3 a current
    // one without any name, and the last belongs to no class.
    const QJsonArray history = parse(R"({"data":[
        {"class":{"_id":"c1"},"teacher":{"firstName":"Ada","otherName":"","surname":"Obi"},"isCurrent":true},
        {"class":{"_id":"c1"},"teacher":{"firstName":"Bola","surname":"Ade"},"isCurrent":true},
        {"class":{"_id":"c2"},"teacher":{"firstName":"Old","surname":"Master"},"isCurrent":false},
        {"class":{"_id":"c3"},"teacher":{},"isCurrent":true},
        {"class":{},"teacher":{"firstName":"No","surname":"Class"},"isCurrent":true}]})")[u"data"_s]
                                   .toArray();
    // Only c2 brings its own formMaster, which shows whether the history or the server's value
    // wins.
    const QJsonArray classes { QJsonObject { { u"_id"_s, u"c1"_s } },
                               QJsonObject { { u"_id"_s, u"c2"_s },
                                             { u"formMaster"_s, u"Sent by server"_s } },
                               QJsonObject { { u"_id"_s, u"c3"_s } } };
    QStringList shown;
    for (const QJsonValue &schoolClass :
         ClassesRules::withFormMasters(classes, ClassesRules::formMasters(history)))
        shown.append(schoolClass[u"formMaster"_s].toString());
    // For c1 the later current entry wins over Ada Obi. A loaded history also overrides the
    // server: c2 has no current master in it, so it becomes "Unassigned". c3 has a master whose
    // name is unknown, hence "Assigned Teacher".
    QCOMPARE(shown, (QStringList { u"Bola Ade"_s, u"Unassigned"_s, u"Assigned Teacher"_s }));

    // Without the history, what the server said, else nobody.
    shown.clear();
    // std::nullopt differs from a history that lacks the class: c2 keeps the server's value here,
    // but lost it above.
    for (const QJsonValue &schoolClass : ClassesRules::withFormMasters(classes, std::nullopt))
        shown.append(schoolClass[u"formMaster"_s].toString());
    QCOMPARE(shown, (QStringList { u"Unassigned"_s, u"Sent by server"_s, u"Unassigned"_s }));
}

void TestClassesRules::searchAndSectionFilter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("passes");

    QTest::newRow("nothing asked") << u""_s << ClassesRules::allSections << true;
    QTest::newRow("arm, any case") << u"gOLD"_s << ClassesRules::allSections << true;
    QTest::newRow("code") << u"jss 1"_s << ClassesRules::allSections << true;
    // Part of a field is enough for a match: "junior" is found inside "Junior Secondary".
    QTest::newRow("section name") << u"junior"_s << ClassesRules::allSections << true;
    QTest::newRow("form master") << u"okafor"_s << ClassesRules::allSections << true;
    QTest::newRow("no field holds it") << u"ruby"_s << ClassesRules::allSections << false;
    QTest::newRow("section filter, any case") << u""_s << u"JUNIOR SECONDARY"_s << true;
    // Search and section must both hold: "gold" matches the arm, yet the class is not in Primary.
    QTest::newRow("another section") << u"gold"_s << u"Primary"_s << false;
}

void TestClassesRules::searchAndSectionFilter()
{
    QFETCH(QString, search);
    QFETCH(QString, section);
    QFETCH(bool, passes);
    const QJsonObject schoolClass = parse(R"({"code":"JSS 1","subclass":"Gold",
        "section":{"_id":"x","name":"Junior Secondary"},"formMaster":"Ngozi Okafor"})");
    QCOMPARE(ClassesRules::matches(schoolClass, search, section), passes);
}

void TestClassesRules::armNamesAreDistinctIgnoringCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("arms");

    // The text splits at commas into four parts. The blank one is dropped, and the trimmed "gold"
    // repeats "Gold", whose first spelling stays, so two arms remain.
    QTest::newRow("repeat in other case and a blank part")
        << u"Gold, , Diamond,gold "_s << QStringList { u"Gold"_s, u"Diamond"_s };
    QTest::newRow("only blanks") << u" , ,"_s << QStringList {};
    QTest::newRow("one name") << u"Science"_s << QStringList { u"Science"_s };
    QTest::newRow("inner blanks kept") << u"Upper Six, upper six"_s << QStringList { u"Upper Six"_s };
}

void TestClassesRules::armNamesAreDistinctIgnoringCase()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, arms);
    QCOMPARE(ClassesRules::distinctArmNames(typed), arms);
    // The count shown must be that of the distinct arms, not of the typed parts: 2 for the first
    // row and 0 for the row of blanks.
    QCOMPARE(ClassesRules::bulkCountText(typed),
             u"Creates %1 distinct arms automatically"_s.arg(arms.size()));
    // The other two arguments are filled in, so only the arm names decide whether a problem is
    // reported. An empty text means there is none.
    QCOMPARE(ClassesRules::bulkFormProblem(u"x"_s, u"JSS 1"_s, typed).isEmpty(), !arms.isEmpty());
}

void TestClassesRules::editFindsTheSectionByIdOrExactName_data()
{
    QTest::addColumn<QJsonValue>("section");
    QTest::addColumn<QString>("id");

    // The record's own id wins: x2 is not among the loaded sections, and looking up "Primary" by
    // name would have given x1.
    QTest::newRow("a record") << QJsonValue(
        QJsonObject { { u"_id"_s, u"x2"_s }, { u"name"_s, u"Primary"_s } })
                              << u"x2"_s;
    QTest::newRow("a name of a loaded section") << QJsonValue(u"Primary"_s) << u"x1"_s;
    // Unlike the section filter, this lookup minds case, so "primary" finds no id.
    QTest::newRow("a name in other case") << QJsonValue(u"primary"_s) << u""_s;
    QTest::newRow("nothing") << QJsonValue() << u""_s;
}

void TestClassesRules::editFindsTheSectionByIdOrExactName()
{
    QFETCH(QJsonValue, section);
    QFETCH(QString, id);
    const QJsonArray sections { QJsonObject { { u"_id"_s, u"x1"_s }, { u"name"_s, u"Primary"_s } } };
    QCOMPARE(ClassesRules::sectionIdOf(QJsonObject { { u"section"_s, section } }, sections), id);
}

void TestClassesRules::formMasterFormPresetsTheActivePeriod()
{
    QCOMPARE(ClassesRules::preferredSessionId(sessions), u"s2"_s);
    // The id s2 is first turned into "2025/2026" through the sessions, and the terms are then
    // picked by that text.
    const QJsonArray ofActive = ClassesRules::termsOfSession(terms, sessions, u"s2"_s);
    QCOMPARE(ids(ofActive), (QStringList { u"t2"_s, u"t3"_s }));
    // The active term is preferred although t2 comes first.
    QCOMPARE(ClassesRules::preferredTermId(ofActive), u"t3"_s);
    const QJsonArray ofOld = ClassesRules::termsOfSession(terms, sessions, u"s1"_s);
    QCOMPARE(ids(ofOld), QStringList { u"t1"_s });
    // No term of the old session is active, so the choice falls back to the one that is there.
    QCOMPARE(ClassesRules::preferredTermId(ofOld), u"t1"_s);
    QVERIFY(ClassesRules::termsOfSession(terms, sessions, {}).isEmpty());
    QCOMPARE(ClassesRules::preferredSessionId({}), QString());
}

void TestClassesRules::approximateStaffListKeepsOnlyTeachers()
{
    ListLoad staff;
    staff.records = { QJsonObject { { u"_id"_s, u"a"_s }, { u"staffType"_s, u"Teacher"_s } },
                      QJsonObject { { u"_id"_s, u"b"_s }, { u"staffType"_s, u"principal"_s } },
                      QJsonObject { { u"_id"_s, u"c"_s } } };
    // While the flags are untouched the list passes unfiltered, including the principal and the
    // record without a staffType.
    QCOMPARE(ids(ClassesRules::teachersOnly(staff)).size(), 3);
    staff.fromOfflineCache = true;
    staff.offlineApproximate = true;
    // With both flags set, a record without a staffType is dropped too, since nothing shows it to
    // be a teacher.
    QCOMPARE(ids(ClassesRules::teachersOnly(staff)), QStringList { u"a"_s });
}

void TestClassesRules::writesCarryTheSectionIdAndItsName()
{
    const WriteDescriptor bulk
        = ClassesRules::bulkArmsWrite({ u"x1"_s, u"Primary"_s }, u" Primary 4 "_s, { u"Gold"_s, u"Ruby"_s });
    QCOMPARE(bulk.path, u"/class/bulk"_s);
    QCOMPARE(bulk.feature, u"classes"_s);
    // Each arm becomes its own entry, repeating the section and the trimmed code. Key order does
    // not matter in this comparison, but the order of the arms does.
    QCOMPARE(bulk.payload.toObject(), parse(R"({"classes":[
        {"sectionId":"x1","section":"Primary","code":"Primary 4","subclass":"Gold"},
        {"sectionId":"x1","section":"Primary","code":"Primary 4","subclass":"Ruby"}]})"));

    // A blank arm leaves the subclass key out altogether when a class is created.
    QCOMPARE(ClassesRules::createClassWrite(u"x1"_s, u" JSS 1 "_s, u"  "_s).payload.toObject(),
             parse(R"({"sectionId":"x1","code":"JSS 1"})"));
    const WriteDescriptor edit = ClassesRules::editClassWrite(u"c9"_s, { u"x1"_s, u"Primary"_s }, u"JSS 2"_s,
                                                              u""_s, u"JSS 1 Gold"_s);
    QCOMPARE(edit.method, QByteArray("PUT"));
    QCOMPARE(edit.path, u"/class/c9"_s);
    // An edit, by contrast, sends the empty subclass as it is.
    QCOMPARE(edit.payload.toObject(),
             parse(R"({"sectionId":"x1","section":"Primary","code":"JSS 2","subclass":""})"));
    // The id in the path is also kept as the entity id, while the last argument, "JSS 1 Gold",
    // appears in neither the path nor the payload.
    QCOMPARE(edit.entityId, std::optional(u"c9"_s));
}

void TestClassesRules::deleteQuestionQuotesTheArm_data()
{
    QTest::addColumn<QString>("subclass");
    QTest::addColumn<QString>("question");
    QTest::newRow("arm") << u"Gold"_s << u"Delete class arm JSS 1 \"Gold\"? This cannot be undone."_s;
    // Without an arm the quotes stay, with nothing between them.
    QTest::newRow("no arm") << u""_s << u"Delete class arm JSS 1 \"\"? This cannot be undone."_s;
}

void TestClassesRules::deleteQuestionQuotesTheArm()
{
    QFETCH(QString, subclass);
    QFETCH(QString, question);
    QCOMPARE(ClassesRules::deleteQuestion({ { u"code"_s, u"JSS 1"_s }, { u"subclass"_s, subclass } }),
             question);
}

// The guiless main starts only a QCoreApplication, so the rules tested here must not need widgets
// or a screen. The moc file is included because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestClassesRules)
#include "tst_classesrules.moc"
