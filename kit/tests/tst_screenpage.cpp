// The skeleton screens stand on, as a screen uses it: its reads counted and guarded, its writes
// sent against the real queue and a scripted server, their refusals shown where they belong.
#include "kit/errorbanner.h"
#include "kit/listload.h"
#include "kit/pageshell.h"
#include "kit/screenpage.h"
#include "kit/tests/nameform.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A screen with one list and one form, built as the screens are.
class NamesScreen final : public ScreenPage
{
public:
    NamesScreen(ApiClient &api, MutationQueue &queue)
        : ScreenPage(api, queue, { u"▦"_s, u"Names & Places"_s, u"Every name we know"_s }, nullptr)
        , m_form(new NameForm(this))
    {
        addRefreshAction(u"refreshNames"_s, {}, u"Refresh names"_s);
        addErrorBanner();
        addWriteNotice();
        shell()->contentLayout()->addStretch();
    }

    using ScreenPage::runRowWrite;
    using ScreenPage::sendFormWrite;

    NameForm *form() const { return m_form; }
    const ListLoad &shown() const { return m_shown; }

    // gone: set when the answer came back to a closed screen.
    QCoro::Task<> load(bool *gone)
    {
        const LoadRunning running(this);
        errorBanner()->setMessage({});
        showRefreshing(true);
        auto reading = loadList(api(), { u"/name"_s, {}, u"names"_s, u"Could not load names."_s });
        ListLoad load = co_await reading;
        if (running.screenGone()) {
            *gone = true;
            co_return;
        }
        m_shown = std::move(load);
        errorBanner()->setMessage(m_shown.error);
        showRefreshing(false);
    }

private:
    NameForm *m_form;
    ListLoad m_shown;
};

WriteDescriptor nameWrite()
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/name/create"_s, QJsonObject { { u"name"_s, u"Ada"_s } } };
}

ScriptedResponse refusal(const QByteArray &message, int delayMs = 0)
{
    return { 422, R"({"message":")" + message + R"("})", "application/json", {}, delayMs };
}

QMessageBox *refusalBox(const QWidget &screen)
{
    return screen.findChild<QMessageBox *>(u"actionRefused"_s);
}

} // namespace

class TestScreenPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsAreCountedUntilShown();
    void answerToAClosedScreenTouchesNothing();
    void formWriteKeptOnThisComputerSaysSo();
    void refusedFormWriteStaysInTheForm();
    void refusedRowWriteIsReportedAsWritten();
    void rowWriteAnsweredAfterTheScreenClosedGoesNoFurther();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<NamesScreen> m_screen;
};

void TestScreenPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(), m_folder->path());
    m_screen = std::make_unique<NamesScreen>(m_stores->api, m_stores->queue);
    m_screen->resize(900, 600);
    m_screen->show();
}

void TestScreenPage::cleanup()
{
    m_screen.reset();
    m_stores.reset();
    m_server.reset();
    m_folder.reset();
}

void TestScreenPage::readsAreCountedUntilShown()
{
    m_server->route("GET", "/name", ScriptedResponse { 500, R"({"message":"Names are resting."})" });
    bool gone = false;
    auto first = m_screen->load(&gone);
    auto second = m_screen->load(&gone);
    QCOMPARE(m_screen->loadsRunning(), 2);
    QVERIFY(!m_screen->refreshButton()->isEnabled());

    QuilloryTest::waitFor(std::move(first));
    QuilloryTest::waitFor(std::move(second));
    QCOMPARE(m_screen->loadsRunning(), 0);
    QCOMPARE(m_screen->errorBanner()->message(), u"Names are resting."_s);
    QVERIFY(m_screen->refreshButton()->isEnabled());
    QCOMPARE(m_screen->refreshButton()->accessibleName(), u"Refresh names"_s);
    QVERIFY(!gone);
}

void TestScreenPage::answerToAClosedScreenTouchesNothing()
{
    m_server->route("GET", "/name",
                    ScriptedResponse { 200, R"({"names":[{"_id":"n1"}]})", "application/json", {}, 100 });
    bool gone = false;
    auto loading = m_screen->load(&gone);
    m_screen.reset();
    QuilloryTest::waitFor(std::move(loading));
    QVERIFY(gone);
}

void TestScreenPage::formWriteKeptOnThisComputerSaysSo()
{
    m_screen->writeNotice()->showSent(u"An earlier write went through."_s);
    m_server->close();
    m_screen->form()->open();
    auto sending = m_screen->sendFormWrite(m_screen->form(), nameWrite(), u"Could not add the name."_s,
                                           u"Kept here."_s);
    const std::optional<WriteOutcome> outcome = QuilloryTest::waitFor(std::move(sending));
    QVERIFY(outcome && outcome->pending);
    QVERIFY(!m_screen->form()->isOpen());
    QVERIFY(m_screen->writeNotice()->isQueuedShown());
    QCOMPARE(m_screen->writeNotice()->text(), u"Kept here."_s);
}

void TestScreenPage::refusedFormWriteStaysInTheForm()
{
    m_screen->writeNotice()->showQueued();
    m_server->route("POST", "/name/create", refusal("Ada is taken."));
    m_screen->form()->open();
    auto sending = m_screen->sendFormWrite(m_screen->form(), nameWrite(), u"Could not add the name."_s);
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    QVERIFY(m_screen->form()->isOpen());
    QCOMPARE(m_screen->form()->error(), u"Ada is taken."_s);
    // The notice spoke of the earlier write; this one is in the form.
    QVERIFY(m_screen->writeNotice()->isHidden());
    QVERIFY(!refusalBox(*m_screen));
}

void TestScreenPage::refusedRowWriteIsReportedAsWritten()
{
    m_server->route("POST", "/name/create", refusal("<b>Ada</b> is locked."));
    auto sending = m_screen->runRowWrite(nameWrite(), u"Could not add the name."_s);
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    QMessageBox *box = refusalBox(*m_screen);
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), u"Names & Places"_s);
    QCOMPARE(box->text(), u"<b>Ada</b> is locked."_s);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(m_screen->writeNotice()->isHidden());

    // Sent, the write says nothing: what it did is the screen's to tell.
    m_server->route("POST", "/name/create", ScriptedResponse { 201, R"({"_id":"n2"})" });
    auto resending = m_screen->runRowWrite(nameWrite(), u"Could not add the name."_s);
    const std::optional<WriteOutcome> sent = QuilloryTest::waitFor(std::move(resending));
    QVERIFY(sent && !sent->pending && sent->reply);
    QVERIFY(m_screen->writeNotice()->isHidden());
}

void TestScreenPage::rowWriteAnsweredAfterTheScreenClosedGoesNoFurther()
{
    m_server->route("POST", "/name/create", refusal("Ada is locked.", 100));
    auto sending = m_screen->runRowWrite(nameWrite(), u"Could not add the name."_s);
    m_screen.reset();
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](const QWidget *window) { return qobject_cast<const QMessageBox *>(window); }));
}

QTEST_MAIN(TestScreenPage)
#include "tst_screenpage.moc"
