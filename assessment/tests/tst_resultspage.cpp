// The results screen against a scripted server: a failed load shows its error, a class's report
// cards are read whole across pages (and a short read is said), and generation is checked before
// it is sent and reports the server's answer.
#include "assessment/results/resultspage.h"
#include "kit/errorbanner.h"
#include "kit/recordtable.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"
#include "workspace/printhost.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray page(const QStringList &names, int total)
{
    QJsonArray results;
    for (const QString &name : names)
        results.append(QJsonObject {
            { u"resultId"_s, QString(u"r-"_s + name) },
            { u"studentInfo"_s, QJsonObject { { u"name"_s, name } } },
            { u"classInfo"_s,
              QJsonObject {
                  { u"_id"_s, u"c1"_s }, { u"code"_s, u"JSS 1"_s }, { u"totalStudents"_s, total } } },
            { u"session"_s, QJsonObject { { u"_id"_s, u"s1"_s }, { u"session"_s, u"2025/2026"_s } } },
            { u"term"_s, QJsonObject { { u"_id"_s, u"t1"_s }, { u"term"_s, u"2nd"_s } } },
            { u"academicInfo"_s,
              QJsonObject { { u"average"_s, 60 },
                            { u"position"_s, int(names.indexOf(name)) + 1 },
                            { u"rankingMethod"_s, u"position"_s } } },
            { u"subjects"_s, QJsonArray() } });
    const QJsonObject body {
        { u"data"_s,
          QJsonArray { QJsonObject {
              { u"section"_s, u"junior secondary"_s },
              { u"classes"_s,
                QJsonArray { QJsonObject { { u"_id"_s, u"c1"_s }, { u"results"_s, results } } } } } } },
        { u"total"_s, total }
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

class TestResultsPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failedLoadShowsTheError();
    void classCardsAreReadAcrossPages();
    void shortClassReadIsSaid();
    void generationIsCheckedThenSent();

private:
    std::unique_ptr<ResultsPage> openPage(const QString &staffType = u"director"_s);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrintHost> m_printHost;
};

void TestResultsPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/result/results", [](const RecordedRequest &request) {
        if (!request.target.contains("classId=c1"))
            return ScriptedResponse { 200, page({ u"Ada"_s, u"Ben"_s }, 2) };
        return ScriptedResponse { 200,
                                  request.target.contains("page=2") ? page({ u"Chi"_s }, 3)
                                                                    : page({ u"Ben"_s, u"Ada"_s }, 3) };
    });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_window = std::make_unique<QWidget>();
    m_printHost = std::make_unique<PrintHost>(m_window.get());
}

void TestResultsPage::cleanup()
{
    m_printHost.reset();
    m_window.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

std::unique_ptr<ResultsPage> TestResultsPage::openPage(const QString &staffType)
{
    auto results = std::make_unique<ResultsPage>(m_stores->api, m_stores->school, *m_printHost,
                                                 QJsonObject { { u"staffType"_s, staffType } });
    results->resize(1366, 768);
    results->show();
    if (!QTest::qWaitFor([&results] { return results->loadsRunning() == 0; }, 15000))
        qWarning("the results did not load");
    return results;
}

void TestResultsPage::failedLoadShowsTheError()
{
    m_server->route("GET", "/result/results",
                    ScriptedResponse { 500, R"({"message":"The database is busy."})" });
    const auto results = openPage();
    QCOMPARE(results->errorBanner()->message(), u"The database is busy."_s);
    QVERIFY(results->errorBanner()->isVisible());
}

void TestResultsPage::classCardsAreReadAcrossPages()
{
    const auto results = openPage();
    QCOMPARE(results->table()->rowsShown(), 2);
    auto fetching = results->classCards(results->table()->recordShown(0));
    const QJsonArray cards = QuilloryTest::waitFor(std::move(fetching));
    QCOMPARE(cards.size(), 3);
    const QList<RecordedRequest> reads = m_server->requestsTo("/result/results");
    QVERIFY(reads.at(1).target.contains("classId=c1") && reads.at(1).target.contains("session=s1")
            && reads.at(1).target.contains("term=t1"));
    QVERIFY(!results->classNote()->isVisible());
}

void TestResultsPage::shortClassReadIsSaid()
{
    const auto results = openPage();
    m_server->route("GET", "/result/results", [](const RecordedRequest &request) {
        return request.target.contains("page=2") ? ScriptedResponse { 500, R"({"message":"Busy."})" }
                                                 : ScriptedResponse { 200, page({ u"Ben"_s, u"Ada"_s }, 3) };
    });
    auto fetching = results->classCards(results->table()->recordShown(0));
    const QJsonArray cards = QuilloryTest::waitFor(std::move(fetching));
    QCOMPARE(cards.size(), 2);
    QVERIFY(results->classNote()->isVisible());
    QVERIFY2(results->classNote()->text().contains(u"2 of 3"_s), qPrintable(results->classNote()->text()));
}

void TestResultsPage::generationIsCheckedThenSent()
{
    m_server->route(
        "POST", "/result/generate-result",
        ScriptedResponse { 422, R"({"message":"No saved score sheets for this class, session and term."})" });
    const auto results = openPage();
    QVERIFY(!results->generateButton()->isHidden());
    QuilloryTest::waitFor(results->generate(u"s1"_s, QString(), u"c1"_s));
    QCOMPARE(results->generateMessage()->text(), u"Choose a session, term and class."_s);
    QVERIFY(m_server->requestsTo("/result/generate-result").isEmpty());
    QuilloryTest::waitFor(results->generate(u"s1"_s, u"t1"_s, u"c1"_s));
    QCOMPARE(results->generateMessage()->text(),
             u"No saved score sheets for this class, session and term."_s);
    const QJsonObject sent
        = QJsonDocument::fromJson(m_server->requestsTo("/result/generate-result").first().body).object();
    QCOMPARE(sent,
             (QJsonObject { { u"session"_s, u"s1"_s }, { u"term"_s, u"t1"_s }, { u"classId"_s, u"c1"_s } }));
    QVERIFY(openPage(u"teacher"_s)->generateButton()->isHidden());
}

QTEST_MAIN(TestResultsPage)
#include "tst_resultspage.moc"
