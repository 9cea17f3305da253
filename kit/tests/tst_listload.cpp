/*
 * Checks how list requests become records, an error text or a cached copy, for single lists and
 * for lists read page by page. Before each test, and each row of its data, init() starts a new
 * scripted server and stores pointing at it; a test then sets the reply for a path and calls
 * load(), which waits for the finished result. The offline tests depend on order: a first load
 * with the server up fills the cache, then the server is closed and the same path is asked again.
 * Results are compared mostly by the "name" of each record.
 */
#include "core/prefetchplan.h"
#include "kit/listload.h"
#include "kit/pagedload.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The body is sent just as given and need not be JSON; some rows pass HTML, a cut-off text or
// nothing at all.
ScriptedResponse json(int status, const QByteArray &body)
{
    return { status, body };
}

// A record without a name gives an empty string instead of being skipped, so the length still
// equals the number of records.
QStringList names(const QJsonArray &records)
{
    QStringList found;
    for (const QJsonValue &record : records)
        found.append(record.toObject().value("name"_L1).toString());
    return found;
}

} // namespace

// Lists read through the real client against a scripted server, and answered
// from the real offline cache once that server is gone.
class TestListLoad final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsRecordsOrTheErrorToShow_data();
    void readsRecordsOrTheErrorToShow();
    void offlineMarksTravelWithTheReplyAlsoForABareList_data();
    void offlineMarksTravelWithTheReplyAlsoForABareList();
    void unreadableReplyShowsTheCachedListWithTheError_data();
    void unreadableReplyShowsTheCachedListWithTheError();
    void recordsBeyondTheLimitAreLeftOut();
    void anotherPagesCopyIsNoAnswerForAnExactRequest_data();
    void anotherPagesCopyIsNoAnswerForAnExactRequest();
    void firstListFromTheCacheIsTheOneNoticed();
    void pagedListIsReadWhole_data();
    void pagedListIsReadWhole();

private:
    // Turns the asynchronous load into a plain call that returns the finished ListLoad. It uses
    // m_stores, so it works only between init() and cleanup().
    ListLoad load(const ListRequest &request)
    {
        return QuilloryTest::waitFor(loadList(m_stores->api, request));
    }

    // One folder for the whole run. Declared first and so destroyed last, after any stores that
    // keep files in it.
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestListLoad::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    // The server must be listening before the stores below ask for its address.
    QVERIFY(m_server->listen());
    // Each test function gets its own subfolder, so a list cached by one test cannot answer
    // another. The rows of one function are given the same path.
    m_stores = std::make_unique<CoreStores>(
        m_server->apiBaseUrl(), m_folder.path() + u"/"_s + QString::fromLatin1(QTest::currentTestFunction()));
}

// The stores go before the server they talk to. Resetting an empty pointer does nothing, so this
// also works when init() stopped early.
void TestListLoad::cleanup()
{
    m_stores.reset();
    m_server.reset();
}

// The list may be the whole body, the payload under "data", or sit under the request's key in
// either of them. Any other success is an error and must not pass for an empty list.
void TestListLoad::readsRecordsOrTheErrorToShow_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("notFoundIsEmpty");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("error");

    QTest::newRow("bare list") << 200 << R"([{"name":"A"},{"name":"B"}])"_ba << false
                               << QStringList { u"A"_s, u"B"_s } << QString();
    QTest::newRow("list as the payload")
        << 200 << R"({"data":[{"name":"A"}]})"_ba << false << QStringList { u"A"_s } << QString();
    QTest::newRow("under the key in the payload")
        << 200 << R"({"data":{"items":[{"name":"C"}],"total":1}})"_ba << false << QStringList { u"C"_s }
        << QString();
    QTest::newRow("under the key in the body") << 200 << R"({"items":[{"name":"D"}],"message":"ok"})"_ba
                                               << false << QStringList { u"D"_s } << QString();
    const QString unreadable = u"The server sent a reply Quillory could not read."_s;
    QTest::newRow("no list at all") << 200 << R"({"data":{"total":0}})"_ba << false << QStringList()
                                    << unreadable;
    QTest::newRow("HTML error page with 200")
        << 200 << "<html><body>Bad gateway</body></html>"_ba << false << QStringList() << unreadable;
    QTest::newRow("empty 200") << 200 << QByteArray() << false << QStringList() << unreadable;
    // The flag is on here to show that it covers 404 only: a success without a body stays
    // unreadable.
    QTest::newRow("204") << 204 << QByteArray() << true << QStringList() << unreadable;
    QTest::newRow("null") << 200 << "null"_ba << false << QStringList() << unreadable;
    QTest::newRow("a number") << 200 << "42"_ba << false << QStringList() << unreadable;
    QTest::newRow("a text where the list goes")
        << 200 << R"({"data":{"items":"none"}})"_ba << false << QStringList() << unreadable;
    QTest::newRow("refusal with the server's message")
        << 403 << R"({"message":"Your role does not allow you to do this."})"_ba << false << QStringList()
        << u"Your role does not allow you to do this."_s;
    // With no message from the server, the request's own fallback text is shown.
    QTest::newRow("refusal without a message")
        << 500 << "{}"_ba << false << QStringList() << u"Failed to load items."_s;
    // This row and the next get the same reply and differ only in the flag: once it is an empty
    // list without error, once the server's message.
    QTest::newRow("404 meaning none yet")
        << 404 << R"({"message":"No items"})"_ba << true << QStringList() << QString();
    QTest::newRow("404 that is an error")
        << 404 << R"({"message":"No items"})"_ba << false << QStringList() << u"No items"_s;
}

void TestListLoad::readsRecordsOrTheErrorToShow()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, notFoundIsEmpty);
    QFETCH(QStringList, records);
    QFETCH(QString, error);
    m_server->route("GET", "/items", json(status, body));

    // In order: the path, the query parameters, the key that holds the list, the fallback error
    // and whether 404 means empty.
    const ListLoad loaded = load(
        { u"/items"_s, { { u"limit"_s, 100 } }, u"items"_s, u"Failed to load items."_s, notFoundIsEmpty });
    QCOMPARE(names(loaded.records), records);
    QCOMPARE(loaded.error, error);
    QVERIFY(!loaded.fromOfflineCache);
    // The request as the server received it, which shows that the API prefix and the numeric limit
    // reached the address.
    QCOMPARE(m_server->requests().constLast().target, "/api/v1/items?limit=100"_ba);
}

void TestListLoad::offlineMarksTravelWithTheReplyAlsoForABareList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QueryParams>("askedOffline");
    QTest::addColumn<bool>("approximate");

    const QueryParams same { { u"limit"_s, 100 } };
    QTest::newRow("bare list, same request") << R"([{"name":"A"}])"_ba << same << false;
    QTest::newRow("wrapped list, same request") << R"({"data":[{"name":"A"}]})"_ba << same << false;
    // Asking offline for 20 when only the reply for 100 was kept still gives that list, but marked
    // as approximate.
    QTest::newRow("bare list, other parameters")
        << R"([{"name":"A"}])"_ba << QueryParams { { u"limit"_s, 20 } } << true;
}

void TestListLoad::offlineMarksTravelWithTheReplyAlsoForABareList()
{
    QFETCH(QByteArray, body);
    QFETCH(QueryParams, askedOffline);
    QFETCH(bool, approximate);
    m_server->route("GET", "/items", json(200, body));
    // One second of slack, so that a cache time stored without its fraction does not seem to lie
    // before the request.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // This load fills the cache, so it has to succeed before the server is closed.
    QCOMPARE(names(load({ u"/items"_s, { { u"limit"_s, 100 } }, u"items"_s, u"Failed."_s }).records),
             QStringList { u"A"_s });

    m_server->close();
    const ListLoad offline = load({ u"/items"_s, askedOffline, u"items"_s, u"Failed."_s });
    QVERIFY2(offline.error.isEmpty(), qPrintable(offline.error));
    QCOMPARE(names(offline.records), QStringList { u"A"_s });
    QVERIFY(offline.fromOfflineCache);
    QCOMPARE(offline.offlineApproximate, approximate);
    // Checked first because the next line reads the value without asking again.
    QVERIFY(offline.cachedAt.has_value());
    QVERIFY(*offline.cachedAt >= before && *offline.cachedAt <= QDateTime::currentDateTimeUtc());
}

void TestListLoad::unreadableReplyShowsTheCachedListWithTheError_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("HTML error page with 200") << 200 << "<html><body>Bad gateway</body></html>"_ba;
    QTest::newRow("empty 200") << 200 << QByteArray();
    QTest::newRow("truncated JSON") << 200 << R"({"data":[{"name":"B"})"_ba;
    QTest::newRow("a number") << 200 << "42"_ba;
}

// Loads three times: a good reply fills the cache, a broken one must bring up that copy along with
// the error, and a last load shows that the broken reply did not replace the copy.
void TestListLoad::unreadableReplyShowsTheCachedListWithTheError()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const ListRequest request { u"/items"_s, { { u"limit"_s, 100 } }, u"items"_s, u"Failed."_s };
    m_server->route("GET", "/items", json(200, R"({"data":[{"name":"A"}]})"));
    QCOMPARE(names(load(request).records), QStringList { u"A"_s });

    // From here on the same path answers with the broken reply.
    m_server->route("GET", "/items", json(status, body));
    const ListLoad broken = load(request);
    QCOMPARE(broken.error, u"The server sent a reply Quillory could not read."_s);
    QCOMPARE(names(broken.records), QStringList { u"A"_s });
    QVERIFY(broken.fromOfflineCache);
    // The copy came from the very same request, so it is old but not approximate.
    QVERIFY(!broken.offlineApproximate);
    QVERIFY(broken.cachedAt.has_value());

    const ListLoad again = load(request);
    QCOMPARE(names(again.records), QStringList { u"A"_s });
}

// A 100,000-item reply to a request for 100 would be laid out whole on the UI thread.
void TestListLoad::anotherPagesCopyIsNoAnswerForAnExactRequest_data()
{
    QTest::addColumn<QueryParams>("askedOffline");
    QTest::addColumn<bool>("shown");

    // Only the same set of parameters may be answered offline. A different page or one extra
    // filter is another request.
    QTest::newRow("the same page") << QueryParams { { u"page"_s, 1 }, { u"limit"_s, 10 } } << true;
    QTest::newRow("another page") << QueryParams { { u"page"_s, 2 }, { u"limit"_s, 10 } } << false;
    QTest::newRow("a filter") << QueryParams {
        { u"page"_s, 1 }, { u"limit"_s, 10 }, { u"status"_s, u"failed"_s }
    } << false;
}

void TestListLoad::anotherPagesCopyIsNoAnswerForAnExactRequest()
{
    QFETCH(QueryParams, askedOffline);
    QFETCH(bool, shown);
    m_server->route("GET", "/log", json(200, R"({"data":{"entries":[{"name":"A"}],"total":31}})"_ba));
    ListRequest request { u"/log"_s, { { u"page"_s, 1 }, { u"limit"_s, 10 } }, u"entries"_s, u"Failed."_s };
    // Without this flag, a copy stored for other parameters may be shown as approximate. For a
    // numbered page that would put the wrong rows under the page number.
    request.exactOnly = true;
    const ListLoad online = load(request);
    QCOMPARE(names(online.records), QStringList { u"A"_s });
    // The whole reply travels with the records, so a caller can read the total of 31 although only
    // one entry came.
    QCOMPARE(online.body.value("data"_L1).toObject().value("total"_L1).toInt(), 31);

    m_server->close();
    request.params = askedOffline;
    const ListLoad offline = load(request);
    QCOMPARE(offline.records.isEmpty(), !shown);
    QCOMPARE(offline.error, shown ? QString() : notAvailableOfflineText());
    // When no copy fits, the body is empty as well, so no total from another page can be picked
    // up.
    QCOMPARE(offline.body.isEmpty(), !shown);
}

// The server ignores the limit and sends 100,000 records. The load must keep the first 100, N0 to
// N99, and not treat the surplus as an error.
void TestListLoad::recordsBeyondTheLimitAreLeftOut()
{
    QByteArray body = R"({"data":[)";
    // The comma goes before each record but the first, which keeps the body valid JSON.
    for (int index = 0; index < 100000; ++index)
        body += (index ? "," : "") + QByteArray(R"({"name":"N)") + QByteArray::number(index) + "\"}";
    m_server->route("GET", "/items", json(200, body + "]}"));

    const ListLoad loaded = load({ u"/items"_s, { { u"limit"_s, 100 } }, u"items"_s, u"Failed."_s });
    QCOMPARE(loaded.records.size(), 100);
    QCOMPARE(names(loaded.records).constLast(), u"N99"_s);
    QVERIFY(loaded.error.isEmpty());
}

// "First" means the order of the arguments, not the oldest cache time: the copy of 6 January is
// passed before that of 5 January and wins. The result points to the caller's own object, and is
// null when no list came from the cache.
void TestListLoad::firstListFromTheCacheIsTheOneNoticed()
{
    ListLoad fresh;
    ListLoad cachedEarly;
    cachedEarly.fromOfflineCache = true;
    cachedEarly.cachedAt = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    ListLoad cachedLate = cachedEarly;
    cachedLate.cachedAt = QDateTime(QDate(2026, 1, 6), QTime(8, 0), Qt::UTC);

    QCOMPARE(firstFromOfflineCache({ &fresh, &fresh }), nullptr);
    QCOMPARE(firstFromOfflineCache({ &fresh, &cachedLate, &cachedEarly }), &cachedLate);
}

void TestListLoad::pagedListIsReadWhole_data()
{
    QTest::addColumn<int>("pupils"); // how many the school has, three a page
    QTest::addColumn<qint64>("total"); // what the first page says
    QTest::addColumn<int>("failingPage"); // 0: none
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("read");
    QTest::newRow("one short page") << 2 << qint64(2) << 0 << 1 << 2;
    QTest::newRow("exactly one page") << 3 << qint64(3) << 0 << 1 << 3;
    // Ten pupils at three a page need four requests, the last bringing a single record.
    QTest::newRow("three pages and a bit") << 10 << qint64(10) << 0 << 4 << 10;
    // A negative total is left out of the reply. Without a total the load stops after the first
    // page, even a full one.
    QTest::newRow("no total") << 10 << qint64(-1) << 0 << 1 << 3;
    // A page with fewer records than the limit ends the reading, whatever the total promises.
    QTest::newRow("a short page with a large total") << 2 << qint64(900) << 0 << 1 << 2;
    // The total needs more than 32 bits, and the page limit must stop the reading. This works only
    // while 1000 pupils fill more than that many pages of three; otherwise a short page would end
    // it first.
    QTest::newRow("a total past any school")
        << 1000 << (qint64(1) << 40) << 0 << PrefetchPlan::maximumPages << 3 * PrefetchPlan::maximumPages;
    // Pages 1 and 2 give six records, the third request fails and no fourth is sent. What was read
    // is kept.
    QTest::newRow("the third page fails") << 10 << qint64(10) << 3 << 3 << 6;
}

void TestListLoad::pagedListIsReadWhole()
{
    QFETCH(int, pupils);
    QFETCH(qint64, total);
    QFETCH(int, failingPage);
    QFETCH(int, requests);
    QFETCH(int, read);
    // Captures by value, so the handler has its own copies of the row's numbers for each later
    // request.
    m_server->route("GET", "/pupils", [=](const RecordedRequest &request) -> ScriptedResponse {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
        // The first request names only a limit, so a missing page number means page 1.
        const int page = query.hasQueryItem(u"page"_s) ? query.queryItemValue(u"page"_s).toInt() : 1;
        if (page == failingPage)
            return json(500, R"({"message":"The page could not be read."})");
        QJsonArray records;
        // For page 4 of ten pupils the index runs from 9 up to min(12, 10), giving one record.
        // Past the end the loop does not run and the page is empty.
        for (int index = (page - 1) * 3; index < std::min(page * 3, pupils); ++index)
            records.append(QJsonObject { { u"name"_s, u"Pupil %1"_s.arg(index + 1) } });
        QJsonObject body { { u"data"_s, records } };
        if (total >= 0)
            body.insert(u"total"_s, total);
        return { 200, QJsonDocument(body).toJson() };
    });
    const ListRequest first { u"/pupils"_s, { { u"limit"_s, 3 } }, u"data"_s, u"Failed to load pupils."_s };
    const PagedLoad all = QuilloryTest::waitFor(loadAllPages(m_stores->api, first));
    QCOMPARE(m_server->requestsTo("/pupils").size(), requests);
    QCOMPARE(all.records.size(), read);
    // Pupils are numbered in order, so the last one having the number of records read shows that
    // the pages were joined in sequence. value() gives an empty text instead of failing when the
    // list is too short.
    QCOMPARE(names(all.records).value(read - 1), u"Pupil %1"_s.arg(read));
    // A failure after the first page is reported apart from the first page's own error, which
    // stays empty, so the records read so far can still be shown.
    QCOMPARE(all.laterPageError.isEmpty(), failingPage == 0);
    QVERIFY(all.firstPage.error.isEmpty());
}

// Needs no widgets, so this runs with an application that has an event loop but no GUI.
QTEST_GUILESS_MAIN(TestListLoad)
#include "tst_listload.moc"
