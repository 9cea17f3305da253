/*
 * Tests the store that holds a school's context, from its defaults through fetching and changing
 * to saving and restoring. Each test works on a new folder, a new scripted server and a fixture
 * that joins the real store, API client and transport. Routes are scripted first, then the store
 * is called, and the result is read from its getters, its signals and the log. Persistence is
 * checked by building a second fixture over the same settings file, so the old one has to be gone
 * before the new one opens it.
 */
#include "core/apiclient.h"
#include "core/localsettingsstore.h"
#include "core/offlinecache.h"
#include "core/persisteddocument.h"
#include "core/schoolstore.h"
#include "core/sessiontokens.h"
#include "shell/shellhttpservice.h"
#include "testsupport/scriptedhttpserver.h"

#include "testsupport/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray json(const QJsonObject &value)
{
    return QJsonDocument(value).toJson(QJsonDocument::Compact);
}

// Starts from the empty overview so that the other figures keep their defaults. QJsonObject values
// are copies, so the changed summary has to be inserted back or the edit would be lost.
QJsonObject overviewWith(int totalStudents, int activeStudents)
{
    QJsonObject overview = SchoolStore::emptyDashboardOverview();
    QJsonObject summary = overview.value(QLatin1String("summary")).toObject();
    summary.insert(QStringLiteral("totalStudents"), totalStudents);
    summary.insert(QStringLiteral("activeStudents"), activeStudents);
    overview.insert(QStringLiteral("summary"), summary);
    return overview;
}

// A missing summary or figure reads as 0, which is why the tests use starting figures other than
// 0.
int summaryFigure(const SchoolStore &store, const char *figure)
{
    return store.dashboardOverview()
        .value(QLatin1String("summary"))
        .toObject()
        .value(QLatin1String(figure))
        .toInt();
}

} // namespace

// The school store with what it stands on: a real settings file, and an API
// client talking to a scripted server through the shell's transport.
struct SchoolFixture
{
    // tokens and cache are not named in the list because they are default-constructed. They still
    // exist by the time api is built, since the order of declaration decides and not the order of
    // this list.
    SchoolFixture(const QString &settingsPath, const QUrl &baseUrl)
        : settings(settingsPath)
        , transport(baseUrl)
        , api(transport, baseUrl, tokens, cache)
        , school(api, settings)
    { }

    // The order of these members matters: api is built from transport, tokens and cache, and
    // school from api and settings. Destruction runs in reverse, so school goes before what it was
    // built from.
    LocalSettingsStore settings;
    ShellHttpService transport;
    SessionTokens tokens;
    OfflineCache cache;
    ApiClient api;
    SchoolStore school;
};

class TestSchoolStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void defaultsWithoutStoredState();
    void caCountFromSchoolSettings_data();
    void caCountFromSchoolSettings();
    void failingSchoolSettingsFallBackToExamSettings_data();
    void failingSchoolSettingsFallBackToExamSettings();
    void dashboardOverviewFetch_data();
    void dashboardOverviewFetch();
    void incrementStudentCount();
    void restartRestoresTheContext();
    void badStoredStateFallsBackToDefaults_data();
    void badStoredStateFallsBackToDefaults();
    void forgottenSchoolStaysForgotten();
    void settersSignalOnlyRealChanges();

private:
    // Destroys the current fixture and returns a new one over the same file. m_fixture stays empty
    // unless the caller assigns the result.
    std::unique_ptr<SchoolFixture> restart();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<SchoolFixture> m_fixture;
};

void TestSchoolStore::initTestCase()
{
    // A message announced with ignoreMessage that never arrives fails the test, so the info output
    // that caCountFromSchoolSettings waits for has to be switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("quillory.*.info=true"));
}

// Runs before every test and before every row of a table, so no row sees the state or routes of
// another.
void TestSchoolStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_fixture = restart();
}

// Takes things down in the reverse order of init: the fixture has a file in the folder and talks
// to the server, so it goes first.
void TestSchoolStore::cleanup()
{
    m_fixture.reset();
    m_server.reset();
    m_folder.reset();
}

std::unique_ptr<SchoolFixture> TestSchoolStore::restart()
{
    // Without this the new fixture would open the settings file while the old one still held it,
    // as an assignment by the caller destroys the old one only afterwards. References into the old
    // fixture are dangling from here on.
    m_fixture.reset();
    return std::make_unique<SchoolFixture>(m_folder->filePath(QStringLiteral("quillory-settings.db")),
                                           m_server->apiBaseUrl());
}

void TestSchoolStore::defaultsWithoutStoredState()
{
    // The folder is new, so the settings file holds no saved state and these are the store's
    // built-in values.
    const SchoolStore &school = m_fixture->school;
    QVERIFY(!school.school());
    QCOMPARE(school.dashboardOverview(), SchoolStore::emptyDashboardOverview());
    QVERIFY(!school.currentSession());
    QVERIFY(!school.currentTerm());
    QVERIFY(school.classes().isEmpty());
    QVERIFY(!school.lastSyncTime());
    QCOMPARE(school.noOfCa(), 2);
    QVERIFY(!school.schoolSettings());
    QVERIFY(!school.examSettings());
    QVERIFY(!school.isDashboardLoading());
    QVERIFY(!school.dashboardLoadError());

    // The platform is asked only once the network watcher starts; until then the state is unknown,
    // which counts as online.
    QVERIFY(!school.isOfflineMode());
    QVERIFY2(!m_fixture->settings.contains(SchoolStore::storageKey),
             "defaults are not written until a change");
}

// A 3 counts whether it is text or a number, and with or without the data envelope. The other
// answers here, including a plain 4, give 2.
void TestSchoolStore::caCountFromSchoolSettings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count");
    QTest::newRow("text 3 in data") << QByteArray("{\"data\":{\"noOfCa\":\"3\",\"gradeBands\":[]}}") << 3;
    QTest::newRow("number 3, no envelope") << QByteArray("{\"noOfCa\":3}") << 3;
    QTest::newRow("number 4") << QByteArray("{\"data\":{\"noOfCa\":4}}") << 2;
    QTest::newRow("absent") << QByteArray("{\"data\":{\"gradeBands\":[]}}") << 2;
    QTest::newRow("text that is no number") << QByteArray("{\"data\":{\"noOfCa\":\"three\"}}") << 2;
}

void TestSchoolStore::caCountFromSchoolSettings()
{
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    m_server->route("GET", "/school-settings", ScriptedResponse { 200, body });
    m_fixture->school.setNoOfCa(count == 3 ? 2 : 3); // the answer must change it either way
    // Created after the starting value is set, so it counts only the change made by the fetch.
    QSignalSpy changed(&m_fixture->school, &SchoolStore::noOfCaChanged);

    // Must be announced before the fetch, which is when the message is logged.
    QTest::ignoreMessage(
        QtInfoMsg,
        qPrintable(QStringLiteral("[schoolStore] Loaded school settings: noOfCa = %1").arg(count)));
    QCOMPARE(QuilloryTest::waitFor(m_fixture->school.fetchSettings()), count);

    QCOMPARE(m_fixture->school.noOfCa(), count);
    QCOMPARE(changed.size(), 1);
    QVERIFY(m_fixture->school.schoolSettings());
    // The second address is a fallback only and is not asked once the first has answered.
    QVERIFY(m_server->requestsTo("/exam-settings").isEmpty());
    // Kept last because restart() leaves m_fixture empty. The temporary fixture lives until the
    // end of this statement, long enough to read the saved count.
    QCOMPARE(restart()->school.noOfCa(), count);
}

// The two rows differ in the failing status and in the shape of the fallback answer, one object
// against an array of two.
void TestSchoolStore::failingSchoolSettingsFallBackToExamSettings_data()
{
    QTest::addColumn<int>("schoolSettingsStatus");
    QTest::addColumn<QByteArray>("examBody");
    QTest::addColumn<int>("expectedRecords");
    QTest::newRow("single record") << 500 << QByteArray("{\"data\":{\"noOfCa\":3,\"term\":\"First\"}}") << 1;
    QTest::newRow("list of records") << 404
                                     << QByteArray("{\"data\":[{\"term\":\"First\"},{\"term\":\"Second\"}]}")
                                     << 2;
}

void TestSchoolStore::failingSchoolSettingsFallBackToExamSettings()
{
    QFETCH(int, schoolSettingsStatus);
    QFETCH(QByteArray, examBody);
    QFETCH(int, expectedRecords);
    m_server->route("GET", "/school-settings",
                    ScriptedResponse { schoolSettingsStatus, "{\"message\":\"none\"}" });
    m_server->route("GET", "/exam-settings", ScriptedResponse { 200, examBody });
    // The list row has no noOfCa, so the 3 expected there is this value surviving the fetch. A
    // fall back to the default would give 2.
    m_fixture->school.setNoOfCa(3);

    // The pattern leaves the digits of the status open because the rows fail with 500 and 404.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^\\[schoolStore\\] Could not load /school-settings, "
                                          "trying /exam-settings: Request failed with status "
                                          "code \\d+")));
    QCOMPARE(QuilloryTest::waitFor(m_fixture->school.fetchSettings()), 3);

    QCOMPARE(m_fixture->school.noOfCa(), 3);
    QVERIFY(!m_fixture->school.schoolSettings());
    // Both shapes end up as an array: a single record is wrapped into an array of one, a list is
    // kept as it is.
    const std::optional<QJsonArray> exam = m_fixture->school.examSettings();
    QVERIFY(exam);
    QCOMPARE(exam->size(), expectedRecords);
    QCOMPARE(exam->first().toObject().value(QLatin1String("term")).toString(), QStringLiteral("First"));

    // Both failing: the count stays and both failures are logged.
    m_server->route("GET", "/exam-settings", ScriptedResponse { 500, "{}" });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not load /school-settings")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[schoolStore\\] Could not load "
                                                           "/exam-settings:")));
    QCOMPARE(QuilloryTest::waitFor(m_fixture->school.fetchSettings()), 3);
    // A failed fetch does not clear what was loaded before, so the records from the first half are
    // still there.
    QCOMPARE(m_fixture->school.examSettings()->size(), expectedRecords);
}

// The test starts with 7 students, so a row expecting 7 says that the overview was left alone. An
// empty error text means that no error is expected.
void TestSchoolStore::dashboardOverviewFetch_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("totalStudents");
    QTest::addColumn<QString>("error");
    QTest::newRow("answered") << true << 200 << json({ { QStringLiteral("data"), overviewWith(40, 38) } })
                              << 40 << QString();
    // A successful answer without data is not treated as an error, but it must not wipe the
    // figures either.
    QTest::newRow("body without data changes nothing")
        << true << 200 << QByteArray("{\"ok\":true}") << 7 << QString();
    QTest::newRow("server message") << true << 403 << QByteArray("{\"message\":\"Not allowed\"}") << 7
                                    << QStringLiteral("Not allowed");
    // The body is not JSON and holds no message, so the text is made from the status code.
    QTest::newRow("no message") << true << 500 << QByteArray("oops") << 7
                                << QStringLiteral("Request failed with status code 500");
    // Status and body are fillers here, since the server is closed before the request is made.
    QTest::newRow("no network, nothing cached")
        << false << 0 << QByteArray() << 7 << QStringLiteral("Network Error");
}

void TestSchoolStore::dashboardOverviewFetch()
{
    QFETCH(bool, serverUp);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, totalStudents);
    QFETCH(QString, error);
    SchoolStore &school = m_fixture->school;
    // The figure 7 differs from both the 0 of an empty overview and the 40 of the answered row, so
    // keeping, clearing and replacing can be told apart.
    school.setDashboardOverview(overviewWith(7, 7));
    m_server->route("GET", "/schools/dashboard/overview", ScriptedResponse { status, body });
    if (!serverUp)
        m_server->close();
    QSignalSpy loading(&school, &SchoolStore::dashboardLoadingChanged);

    QCoro::waitFor(school.fetchDashboardOverview());

    QCOMPARE(summaryFigure(school, "totalStudents"), totalStudents);
    // The absence of an error and an empty error text compare as equal here.
    QCOMPARE(school.dashboardLoadError().value_or(QString()), error);
    QVERIFY(!school.isDashboardLoading());
    // One signal for the start and one for the end, on failure as well, so a busy display is
    // released in each case. The first must carry true.
    QCOMPARE(loading.size(), 2);
    QCOMPARE(loading.first().first().toBool(), true);
}

// The count of all students rises on each call, the active count only when the argument is left at
// its default: 10 + 1 + 1 = 12 in total and 9 + 1 = 10 active.
void TestSchoolStore::incrementStudentCount()
{
    SchoolStore &school = m_fixture->school;
    school.setDashboardOverview(overviewWith(10, 9));

    school.incrementStudentCount();
    school.incrementStudentCount(false);

    QCOMPARE(summaryFigure(school, "totalStudents"), 12);
    QCOMPARE(summaryFigure(school, "activeStudents"), 10);
    // Shows that the increments were saved as well. The reference school is invalid after this
    // call, so nothing may use it below.
    QCOMPARE(summaryFigure(restart()->school, "totalStudents"), 12);
}

void TestSchoolStore::restartRestoresTheContext()
{
    SchoolStore &school = m_fixture->school;
    const QJsonObject record { { QStringLiteral("_id"), QStringLiteral("school-1") },
                               { QStringLiteral("schoolName"), QStringLiteral("Unity College") } };
    const QJsonArray classes { QJsonObject { { QStringLiteral("code"), QStringLiteral("JSS 1") } } };
    school.setSchool(record);
    school.setAcademicPeriod(QStringLiteral("2024/2025"), QStringLiteral("Second Term"));
    school.setClasses(classes);
    school.setLastSyncTime(QStringLiteral("09:15"));
    school.setOfflineMode(true);
    // Given as text and read back as the number 3 after the restart.
    school.setNoOfCa(QStringLiteral("3"));

    // From here on school refers to a destroyed store, so the checks go through restored.
    m_fixture = restart();
    const SchoolStore &restored = m_fixture->school;
    QCOMPARE(restored.school(), record);
    QCOMPARE(restored.currentSession(), QStringLiteral("2024/2025"));
    QCOMPARE(restored.currentTerm(), QStringLiteral("Second Term"));
    QCOMPARE(restored.classes(), classes);
    QCOMPARE(restored.lastSyncTime(), QStringLiteral("09:15"));
    QVERIFY(restored.isOfflineMode());
    QCOMPARE(restored.noOfCa(), 3);

    // Reads the saved document itself and not the store. The field count is exact, so adding or
    // removing a persisted field means changing this number too.
    const std::optional<QJsonObject> stored
        = PersistedDocument::readState(m_fixture->settings, SchoolStore::storageKey);
    QVERIFY(stored);
    QCOMPARE(stored->size(), 12);
    QCOMPARE(stored->value(QLatin1String("currentTerm")).toString(), QStringLiteral("Second Term"));
}

// The first two rows are unreadable as a whole, so the term is lost as well. In the other rows one
// field is bad, and only that field may be dropped: First Term has to survive beside it.
void TestSchoolStore::badStoredStateFallsBackToDefaults_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("expectedTerm");
    QTest::newRow("not json") << QStringLiteral("{{{") << QStringLiteral("not JSON") << QString();
    QTest::newRow("wrong shape") << QStringLiteral("{\"state\":\"x\",\"version\":0}")
                                 << QStringLiteral("no state record") << QString();
    QTest::newRow("one field of the wrong type")
        << QStringLiteral("{\"state\":{\"classes\":\"JSS 1\",\"currentTerm\":\"First Term\"},\"version\":0}")
        << QStringLiteral("classes of the wrong type") << QStringLiteral("First Term");
    // Saved before such names were refused, it held every later start up for 90 s.
    QTest::newRow("a 20 MB session name")
        << QStringLiteral("{\"state\":{\"currentSession\":\"%1\",\"currentTerm\":\"First Term\"},"
                          "\"version\":0}")
               .arg(QString(20 * 1024 * 1024, QLatin1Char('x')))
        << QStringLiteral("Dropping the stored currentSession at start") << QStringLiteral("First Term");
    // The school record is well formed JSON of the right type, and it is the length of the name,
    // 2000 characters, that has it dropped.
    QTest::newRow("a school name too long to show")
        << QStringLiteral("{\"state\":{\"school\":{\"schoolName\":\"%1\"},\"currentTerm\":\"First Term\"},"
                          "\"version\":0}")
               .arg(QString(2000, QLatin1Char('x')))
        << QStringLiteral("Dropping the stored school at start") << QStringLiteral("First Term");
}

void TestSchoolStore::badStoredStateFallsBackToDefaults()
{
    QFETCH(QString, stored);
    QFETCH(QString, warning);
    QFETCH(QString, expectedTerm);
    // Written straight to the settings, past the store's setters, which is how a state they would
    // not produce gets into the file.
    m_fixture->settings.setValue(SchoolStore::storageKey, stored);

    // The stored state is read while the new store is being built, so the warning has to be
    // announced before the restart. The text is escaped because it is to be matched literally.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    m_fixture = restart();

    // No row stores a usable class list, session or school, so these stay empty throughout,
    // whichever field the row is about.
    QVERIFY(m_fixture->school.classes().isEmpty());
    QVERIFY(!m_fixture->school.currentSession());
    QVERIFY(!m_fixture->school.school());
    QCOMPARE(m_fixture->school.currentTerm().value_or(QString()), expectedTerm);
    QCOMPARE(m_fixture->school.noOfCa(), 2);
}

void TestSchoolStore::forgottenSchoolStaysForgotten()
{
    SchoolStore &school = m_fixture->school;
    school.setSchool({ { QStringLiteral("schoolName"), QStringLiteral("Greenfield Academy") } });
    school.setAcademicPeriod(QStringLiteral("2024/2025"), QStringLiteral("First Term"));
    school.setClasses({ QJsonObject { { QStringLiteral("code"), QStringLiteral("SS 2") } } });
    school.setDashboardOverview(
        { { QStringLiteral("summary"), QJsonObject { { QStringLiteral("totalStudents"), 412 } } } });
    school.setOfflineMode(true);
    // Both spies start after the setup, so they count only what forgetSchool() emits.
    QSignalSpy overview(&school, &SchoolStore::dashboardOverviewChanged);
    QSignalSpy schoolSpy(&school, &SchoolStore::schoolChanged);

    school.forgetSchool();

    // The whole entry is removed, not overwritten with defaults, so nothing of the school is left
    // under this key.
    QVERIFY(!m_fixture->settings.contains(SchoolStore::storageKey));
    QVERIFY(!school.school());
    QVERIFY(!school.currentTerm());
    QVERIFY(school.classes().isEmpty());
    QCOMPARE(school.dashboardOverview(), SchoolStore::emptyDashboardOverview());
    QCOMPARE(overview.size(), 1);
    QCOMPARE(schoolSpy.size(), 1);
    QVERIFY2(school.isOfflineMode(), "the connection state is the computer's, not the school's");

    // The next change writes only what is held now, never the forgotten school.
    school.setLastSyncTime(QStringLiteral("10:30"));
    // The restart proves it from the file: the new time was written, while the term and the
    // classes set earlier did not come back with it.
    m_fixture = restart();
    const SchoolStore &restored = m_fixture->school;
    QVERIFY(!restored.currentTerm());
    QVERIFY(restored.classes().isEmpty());
    QCOMPARE(restored.lastSyncTime(), QStringLiteral("10:30"));
}

// Each setter is called twice, the second time with the value already held, and only the first
// call may emit a signal.
void TestSchoolStore::settersSignalOnlyRealChanges()
{
    SchoolStore &school = m_fixture->school;
    QSignalSpy offline(&school, &SchoolStore::offlineModeChanged);
    QSignalSpy period(&school, &SchoolStore::academicPeriodChanged);

    // Flips whatever the current state is, so the first call is a real change without assuming a
    // starting value.
    school.setOfflineMode(!school.isOfflineMode());
    school.setOfflineMode(school.isOfflineMode());
    school.setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Third Term"));
    school.setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Third Term"));

    QCOMPARE(offline.size(), 1);
    QCOMPARE(period.size(), 1);
}

QTEST_GUILESS_MAIN(TestSchoolStore)
#include "tst_schoolstore.moc"
