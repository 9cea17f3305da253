// The activity log screen against a scripted server: the page it asks for with each filter,
// what it shows of the reply, and what it shows offline.
#include "admin/activitylog/activitydayview.h"
#include "admin/activitylog/activitylogpage.h"
#include "kit/errorbanner.h"
#include "kit/listpane.h"
#include "kit/offlinenotice.h"
#include "kit/paginationbar.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The details text is also the record's id, so entries of one page need different texts to have
// different ids. The time is written as UTC with milliseconds, whatever zone the given time is in.
QJsonObject activity(const QString &details, const QString &surname, const QDateTime &when,
                     const QString &status = u"success"_s)
{
    return { { u"_id"_s, details },
             { u"module"_s, u"student"_s },
             { u"action"_s, u"CREATE"_s },
             { u"details"_s, details },
             { u"status"_s, status },
             { u"userId"_s, QJsonObject { { u"firstName"_s, u"Ada"_s }, { u"surname"_s, surname } } },
             { u"createdAt"_s, when.toUTC().toString(Qt::ISODateWithMs) } };
}

// The reply to a page, with as many entries as asked for and the total given.
ScriptedResponse logPage(const QJsonArray &entries, int total)
{
    const QJsonObject body {
        { u"data"_s, QJsonObject { { u"activities"_s, entries }, { u"totalActivities"_s, total } } }
    };
    return { 200, QJsonDocument(body).toJson(QJsonDocument::Compact) };
}

// The text after the question mark. Without one, indexOf() gives -1 and the whole target is
// returned.
QString query(const RecordedRequest &request)
{
    return QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1));
}

} // namespace

// init() and cleanup() run around each test and each data row, so a row starts with a new server,
// without routes or recorded requests, and new stores. The pages are locals of the tests and are
// gone before cleanup() takes the stores away.
class TestActivityLogPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsThePageGroupedByDay();
    void filtersAskTheServerFromPageOne_data();
    void filtersAskTheServerFromPageOne();
    void searchStaysOnTheLoadedPage();
    void serverTextIsPlainText();
    void failureShowsTheServersMessage();
    void offlineOnlyTheSamePageIsShown();

private:
    std::unique_ptr<ActivityLogPage> makePage();
    static bool settle(const ActivityLogPage &page);

    // One folder for the whole run; init() gives each test function its own subfolder, which the
    // rows of a data-driven test share.
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    // Declared after the server and the folder, so it is destroyed before them.
    std::unique_ptr<CoreStores> m_stores;
};

// The server has to listen before its address is handed to the stores.
void TestActivityLogPage::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_stores = std::make_unique<CoreStores>(
        m_server->apiBaseUrl(), m_folder.path() + u"/"_s + QString::fromLatin1(QTest::currentTestFunction()));
}

void TestActivityLogPage::cleanup()
{
    // The stores go first because they are the server's client.
    m_stores.reset();
    m_server.reset();
}

// The page refers to the current stores, so it must not outlive the test. It is shown because
// isVisible() is false for the children of a window that was never shown.
std::unique_ptr<ActivityLogPage> TestActivityLogPage::makePage()
{
    auto page = std::make_unique<ActivityLogPage>(m_stores->api, m_stores->queue, m_stores->school);
    page->resize(1200, 800);
    page->show();
    return page;
}

// Returns true at once when no load is running, so it is of use only after an action that has
// already started one.
bool TestActivityLogPage::settle(const ActivityLogPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 5000);
}

void TestActivityLogPage::showsThePageGroupedByDay()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Ten minutes before midnight, so at 09:00 this entry is only 9 hours 10 minutes old and must
    // still stand under YESTERDAY. Grouping by elapsed hours would put it under TODAY.
    const QDateTime lateYesterday(QDate::currentDate().addDays(-1), QTime(23, 50));
    const QDateTime older(QDate(2026, 1, 5), QTime(10, 0));
    // The total, 42, differs from the three entries sent, which proves that the label shows the
    // server's count and not the number of rows. At 10 a page it also makes several pages, so the
    // pagination bar has to be visible.
    m_server->route("GET", "/activity-logs/school",
                    logPage({ activity(u"Enrolled Ada"_s, u"Obi"_s, now),
                              activity(u"Late change"_s, u"Obi"_s, lateYesterday, u"failed"_s),
                              activity(u"Old entry"_s, u"Obi"_s, older) },
                            42));
    const auto page = makePage();
    QVERIFY(settle(*page));
    QCOMPARE(page->dayView()->headings(), (QStringList { u"TODAY"_s, u"YESTERDAY"_s, u"MON JAN 05 2026"_s }));
    QCOMPARE(page->dayView()->detailsShown(),
             (QStringList { u"Enrolled Ada"_s, u"Late change"_s, u"Old entry"_s }));
    QCOMPARE(page->totalLabel()->text(), u"42 Recorded Activities"_s);
    QVERIFY(page->paginationBar()->isVisible());
    QCOMPARE(query(m_server->requests().constLast()), u"page=1&limit=10"_s);
    QVERIFY(!page->offlineNotice()->isVisible());
}

// "all" stands for no filter and adds no parameter to the expected query.
void TestActivityLogPage::filtersAskTheServerFromPageOne_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("sent");

    QTest::newRow("fees") << u"fees"_s << u"all"_s << u"page=1&limit=10&module=fees"_s;
    QTest::newRow("failed") << u"all"_s << u"failed"_s << u"page=1&limit=10&status=failed"_s;
    QTest::newRow("both") << u"auth"_s << u"success"_s << u"page=1&limit=10&module=auth&status=success"_s;
}

// The test first moves to page 3 so that the return to page 1 can be seen. The total of 60 at 10 a
// page makes six pages, so page 3 exists.
void TestActivityLogPage::filtersAskTheServerFromPageOne()
{
    QFETCH(QString, module);
    QFETCH(QString, status);
    QFETCH(QString, sent);
    m_server->route("GET", "/activity-logs/school",
                    logPage({ activity(u"Entry"_s, u"Obi"_s, QDateTime::currentDateTime()) }, 60));
    const auto page = makePage();
    QVERIFY(settle(*page));
    Q_EMIT page->paginationBar()->pageChanged(3);
    QVERIFY(settle(*page));
    QCOMPARE(query(m_server->requests().constLast()), u"page=3&limit=10"_s);

    page->moduleChooser()->setCurrentIndex(page->moduleChooser()->findData(module));
    // In the "both" row the two choosers change one after the other, so only the last request has
    // to carry both filters. In the other rows one chooser keeps its value.
    page->statusChooser()->setCurrentIndex(page->statusChooser()->findData(status));
    QVERIFY(settle(*page));
    QCOMPARE(query(m_server->requests().constLast()), sent);
    QCOMPARE(page->filters().page, 1);
}

void TestActivityLogPage::searchStaysOnTheLoadedPage()
{
    m_server->route("GET", "/activity-logs/school",
                    logPage({ activity(u"Fees set for JSS"_s, u"Obi"_s, QDateTime::currentDateTime()),
                              activity(u"Class renamed"_s, u"Okafor"_s, QDateTime::currentDateTime()) },
                            2));
    const auto page = makePage();
    QVERIFY(settle(*page));
    // The count is taken after the first load and compared at the end: searching must filter the
    // entries already loaded and send nothing.
    const qsizetype asked = m_server->requests().size();
    // Lower case finds the surname Okafor, so the search ignores case and covers more than the
    // details text.
    page->searchField()->setText(u"okafor"_s);
    QCOMPARE(page->dayView()->detailsShown(), QStringList { u"Class renamed"_s });
    page->searchField()->setText(u"timetable"_s);
    QVERIFY(page->listPane()->isEmptyShown());
    QCOMPARE(m_server->requests().size(), asked);
}

void TestActivityLogPage::serverTextIsPlainText()
{
    // Markup is put in both the details and the surname, since each ends up in a label.
    m_server->route("GET", "/activity-logs/school",
                    logPage({ activity(u"<b>bold</b> <a href=\"file:///etc\">link</a>"_s, u"<i>Obi</i>"_s,
                                       QDateTime::currentDateTime()) },
                            1));
    const auto page = makePage();
    QVERIFY(settle(*page));
    const QList<QLabel *> labels = page->dayView()->findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    // Goes through all labels of the view, so one added later without plain text fails here too.
    for (const QLabel *label : labels) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->openExternalLinks());
    }
    QCOMPARE(page->dayView()->detailsShown().first(), u"<b>bold</b> <a href=\"file:///etc\">link</a>"_s);
}

void TestActivityLogPage::failureShowsTheServersMessage()
{
    // A JSON error body with a message is shown to the user word for word.
    m_server->route("GET", "/activity-logs/school",
                    ScriptedResponse { 403, R"({"message":"Your role does not allow you to do this."})" });
    const auto page = makePage();
    QVERIFY(settle(*page));
    QCOMPARE(page->errorBanner()->message(), u"Your role does not allow you to do this."_s);
    QVERIFY(page->listPane()->isEmptyShown());

    // Routing the same path again replaces the reply. This body is HTML with no message to read,
    // so the page falls back to its own text.
    m_server->route("GET", "/activity-logs/school", ScriptedResponse { 500, "<html>down</html>" });
    page->refreshButton()->click();
    QVERIFY(settle(*page));
    QCOMPARE(page->errorBanner()->message(), u"Failed to load activity logs."_s);
}

void TestActivityLogPage::offlineOnlyTheSamePageIsShown()
{
    m_server->route("GET", "/activity-logs/school",
                    logPage({ activity(u"Cached entry"_s, u"Obi"_s, QDateTime::currentDateTime()) }, 30));
    {
        const auto page = makePage();
        QVERIFY(settle(*page));
    }
    // The first page loaded page 1 and is gone, but the stores live on. The new page below can
    // therefore get the entry only from what they kept.
    m_server->close();
    const auto page = makePage();
    QVERIFY(settle(*page));
    QCOMPARE(page->dayView()->detailsShown(), QStringList { u"Cached entry"_s });
    QVERIFY(page->offlineNotice()->isVisible());
    // Showing a kept copy is announced by the offline notice and does not count as an error.
    QVERIFY(page->errorBanner()->message().isEmpty());

    // The cache holds page 1 only: page 2, or a filter, is not shown as that page.
    Q_EMIT page->paginationBar()->pageChanged(2);
    QVERIFY(settle(*page));
    QVERIFY(page->dayView()->detailsShown().isEmpty());
    QCOMPARE(page->errorBanner()->message(), notAvailableOfflineText());
    // Choosing a status also goes back to page 1, so this asks for page=1&limit=10&status=failed.
    // That still differs from the kept page=1&limit=10, and the unfiltered entry must not appear
    // under the filter.
    page->statusChooser()->setCurrentIndex(page->statusChooser()->findData(u"failed"_s));
    QVERIFY(settle(*page));
    QVERIFY(page->dayView()->detailsShown().isEmpty());
    QCOMPARE(page->errorBanner()->message(), notAvailableOfflineText());
}

// Creates a QApplication, which widgets need. The moc file is included because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestActivityLogPage)
#include "tst_activitylogpage.moc"
