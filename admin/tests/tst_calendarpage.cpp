// The school calendar against a scripted server: what the table shows for the replies it
// gets, the checks made before anything is sent, and what a save and a delete send.
#include "admin/calendar/calendarpage.h"
#include "admin/calendar/eventdialog.h"
#include "admin/tests/calendardriver.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/offlinenotice.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Checks the calendar page against fixed replies, starting from the two events below: one with an
// end date and a labelled category, one with markup in its title, a category without a label and a
// null end. Each test gets its own server, stores and folder from init, and openPage then loads
// the events. The tests that expect a save or a delete to reach the server add its reply before
// they open the page. The requests the server recorded show what was sent, or that nothing was.
const QByteArray events = R"({"data":[
  {"_id":"e1","title":"Second term examinations","description":"All classes","category":"exam",
   "startDate":"2026-03-16","endDate":"2026-03-27"},
  {"_id":"e2","title":"<b>Career</b> day","description":"","category":"careers","startDate":"2026-03-06",
   "endDate":null}]})";

} // namespace

class TestCalendarPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheEventsAsPlainText();
    void failedLoadShowsTheFallbackAndKeepsTheRows();
    void badFormsAreNeverSent_data();
    void badFormsAreNeverSent();
    void titleStopsAt120();
    void savesAndReloads();
    void refusalStaysInTheDialog();
    void deletesAfterAsking();

private:
    std::unique_ptr<CalendarPage> openPage();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestCalendarPage::initTestCase()
{
    // Set once for the run, as the tests compare the table's dates with English text.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestCalendarPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/calendar", ScriptedResponse { 200, events });
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
}

// The stores were built on the server's address and the folder's path, so they go before both.
void TestCalendarPage::cleanup()
{
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

// QVERIFY cannot stand here, because it returns without a value. A load that does not finish
// therefore gives a warning, and the caller's own checks decide the result.
std::unique_ptr<CalendarPage> TestCalendarPage::openPage()
{
    auto page = std::make_unique<CalendarPage>(m_stores->api, m_stores->queue, m_stores->school);
    page->resize(1200, 800);
    page->show();
    if (!CalendarDriver::settle(*page))
        qWarning("the calendar did not load");
    return page;
}

void TestCalendarPage::showsTheEventsAsPlainText()
{
    const auto page = openPage();
    const RecordTable *table = page->table();
    QCOMPARE(table->rowsShown(), 2);
    QCOMPARE(table->textShown(0, 0), u"Mon, 16 Mar 2026 – Fri, 27 Mar 2026"_s);
    QCOMPARE(table->textShown(0, 2), u"Exams / tests"_s);
    // With a null end, the start date stands alone, without a dash.
    QCOMPARE(table->textShown(1, 0), u"Fri, 6 Mar 2026"_s);
    // A category without a label is shown as it came, while exam above turns into its label.
    QCOMPARE(table->textShown(1, 2), u"careers"_s);
    const auto *title = table->widgetShown(1, 1)->findChild<QLabel *>(u"eventTitle"_s);
    // Both checks are needed: text() returns the tags whatever the format, and PlainText is what
    // keeps the label from drawing them as bold.
    QCOMPARE(title->text(), u"<b>Career</b> day"_s);
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QVERIFY(!page->errorBanner()->isVisible());
}

void TestCalendarPage::failedLoadShowsTheFallbackAndKeepsTheRows()
{
    const auto page = openPage();
    // This replaces the reply set in init. It carries no message, so the banner falls back to the
    // page's own text, and the two rows from the first load must stay.
    m_server->route("GET", "/calendar", ScriptedResponse { 500, "{}" });
    page->reload(false);
    QVERIFY(CalendarDriver::settle(*page));
    QCOMPARE(page->errorBanner()->message(), u"Could not load the calendar."_s);
    QCOMPARE(page->table()->rowsShown(), 2);
}

// An invalid QDate stands for a date left out. In the first row, 9 April is one day before the
// start on 10 April, which is just enough to be refused.
void TestCalendarPage::badFormsAreNeverSent_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("problem");
    QTest::newRow("end before start") << u"Break"_s << QDate(2026, 4, 10) << QDate(2026, 4, 9)
                                      << u"The end date must be on or after the start date."_s;
    QTest::newRow("no start") << u"Break"_s << QDate() << QDate() << u"Title and start date are required."_s;
    QTest::newRow("blank title") << u"  "_s << QDate(2026, 4, 10) << QDate()
                                 << u"Title and start date are required."_s;
}

void TestCalendarPage::badFormsAreNeverSent()
{
    QFETCH(QString, title);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, problem);
    const auto page = openPage();
    page->addButton()->click();
    // The data column holds a plain QDate, while fill takes a missing end as nullopt, so an
    // invalid date is turned into that.
    CalendarDriver::fill(*page, title, u"holiday"_s, start,
                         end.isValid() ? std::optional(end) : std::nullopt);
    CalendarDriver::save(*page);
    // Compared without waiting, as the form's own check answers before anything is sent.
    QCOMPARE(page->eventDialog()->error(), problem);
    QVERIFY(page->eventDialog()->isOpen());
    QVERIFY(m_server->requestsTo("/calendar").size() == 1); // the load alone
}

void TestCalendarPage::titleStopsAt120()
{
    const auto page = openPage();
    page->addButton()->click();
    auto *title = page->eventDialog()->modal()->findChild<QLineEdit *>(u"eventTitle"_s);
    // One key more than the limit: the 121st must have no effect.
    QTest::keyClicks(title, QString(121, u'x'));
    QCOMPARE(title->text().size(), 120);
}

void TestCalendarPage::savesAndReloads()
{
    m_server->route("POST", "/calendar", ScriptedResponse { 201, R"({"message":"Event added."})" });
    const auto page = openPage();
    page->addButton()->click();
    // The title has blanks at both ends, and the body must carry it without them.
    CalendarDriver::fill(*page, u" Mid-term break "_s, u"holiday"_s, QDate(2026, 2, 12), std::nullopt,
                         u"Home"_s);
    CalendarDriver::save(*page);
    QVERIFY(CalendarDriver::saveDone(*page));
    QVERIFY(!page->eventDialog()->isOpen());
    QCOMPARE(page->writeNotice()->text(), u"Event saved."_s);
    QVERIFY(CalendarDriver::settle(*page));

    // Holds the requests of every method to this path in the order they came, so the save is at
    // index 1, between the two loads.
    const QList<RecordedRequest> posts = m_server->requestsTo("/calendar");
    QCOMPARE(posts.size(), 3); // load, save, reload
    const QJsonObject sent = QJsonDocument::fromJson(posts.at(1).body).object();
    QCOMPARE(sent.value(u"title"_s).toString(), u"Mid-term break"_s);
    QCOMPARE(sent.value(u"startDate"_s).toString(), u"2026-02-12"_s);
    // An event without an end sends an explicit null; a missing key would read as undefined and
    // fail here.
    QVERIFY(sent.value(u"endDate"_s).isNull());
    QCOMPARE(sent.value(u"category"_s).toString(), u"holiday"_s);
}

// Saves the event unchanged, so the refusal comes from the server and not from the form. The
// server's own message is shown in the open dialog, and the write is not tried a second time.
void TestCalendarPage::refusalStaysInTheDialog()
{
    m_server->route("PUT", "/calendar/e1", ScriptedResponse { 422, R"({"message":"Not on a Sunday."})" });
    const auto page = openPage();
    CalendarDriver::edit(*page, 0);
    QCOMPARE(page->eventDialog()->modal()->findChild<QLineEdit *>(u"eventTitle"_s)->text(),
             u"Second term examinations"_s);
    CalendarDriver::save(*page);
    QVERIFY(CalendarDriver::saveDone(*page));
    QVERIFY(page->eventDialog()->isOpen());
    QCOMPARE(page->eventDialog()->error(), u"Not on a Sunday."_s);
    QCOMPARE(m_server->requestsTo("/calendar/e1").size(), 1);
}

void TestCalendarPage::deletesAfterAsking()
{
    m_server->route("DELETE", "/calendar/e2", ScriptedResponse { 200, R"({"message":"Event deleted."})" });
    const auto page = openPage();
    page->table()->widgetShown(1, 3)->findChild<QPushButton *>(u"deleteEvent"_s)->click();
    QVERIFY(page->deleteDialog()->isOpen());
    QCOMPARE(page->deleteDialog()->question(),
             u"“<b>Career</b> day” will be removed from the school calendar."_s);
    // Asking alone sends nothing; the request goes out after the confirming click below.
    QVERIFY(m_server->requestsTo("/calendar/e2").isEmpty());
    page->deleteDialog()->saveButton()->click();
    QVERIFY(CalendarDriver::saveDone(*page));
    QCOMPARE(page->writeNotice()->text(), u"Event deleted."_s);
    QCOMPARE(m_server->requestsTo("/calendar/e2").size(), 1);
}

QTEST_MAIN(TestCalendarPage)
#include "tst_calendarpage.moc"
