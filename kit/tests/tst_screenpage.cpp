// The skeleton screens stand on, as a screen uses it: its reads counted and guarded, its writes
// sent against the real queue and a scripted server, their refusals shown where they belong.
#include "kit/errorbanner.h"
#include "kit/listload.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/screenpage.h"
#include "kit/tests/linesimport.h"
#include "kit/tests/nameform.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A screen with one list, one form and an import, built as the screens are; its refresh action in
// the header or, where the header is full, beside its filters.
class NamesScreen final : public ScreenPage
{
public:
    enum class Refresh { InHeader, BesideFilters };

    // The refresh parameter decides only where the button sits. Both branches pass the same object
    // name and the same spoken name, "Refresh names", so the cases can use refreshButton() and
    // check its accessible name either way.
    NamesScreen(ApiClient &api, MutationQueue &queue, Refresh refresh = Refresh::InHeader)
        : ScreenPage(api, queue, { u"▦"_s, u"Names & Places"_s, u"Every name we know"_s }, nullptr)
        , m_form(new NameForm(this))
        , m_import(new LinesImport(this))
    {
        if (refresh == Refresh::InHeader) {
            addRefreshAction(u"refreshNames"_s, {}, u"Refresh names"_s);
        } else {
            auto *filters = new QWidget(this);
            auto *row = new QHBoxLayout(filters);
            row->addWidget(new QLineEdit(filters), 1);
            row->addWidget(makeRefreshAction(u"refreshNames"_s, u"Refresh"_s, u"Refresh names"_s, filters));
            shell()->addWidget(filters);
        }
        addErrorBanner();
        addWriteNotice();
        shell()->contentLayout()->addStretch();
    }

    using ScreenPage::postFromForm;
    using ScreenPage::runRowWrite;
    using ScreenPage::sendFormWrite;
    using ScreenPage::setRefusalTitle;

    NameForm *form() const { return m_form; }
    LinesImport *import() const { return m_import; }
    const ListLoad &shown() const { return m_shown; }

    // gone: set when the answer came back to a closed screen.
    QCoro::Task<> load(bool *gone)
    {
        // Counts this read for as long as the coroutine frame lives. It is made before the first
        // co_await, so loadsRunning() has already risen when load() returns to its caller, and it
        // falls on either way out.
        const LoadRunning running(this);
        errorBanner()->setMessage({});
        showRefreshing(true);
        auto reading = loadList(api(), { u"/name"_s, {}, u"names"_s, u"Could not load names."_s });
        ListLoad load = co_await reading;
        // The screen may have been destroyed during the wait. running and gone can still be used
        // here because one lives in the coroutine frame and the other points to the caller's
        // variable, but no member may be touched before this check.
        if (running.screenGone()) {
            *gone = true;
            co_return;
        }
        // The result is moved into the member first, so the error has to be read from m_shown
        // afterwards; load is moved-from by then.
        m_shown = std::move(load);
        errorBanner()->setMessage(m_shown.error);
        showRefreshing(false);
    }

private:
    NameForm *m_form;
    LinesImport *m_import;
    ListLoad m_shown;
};

// The same fixed write serves the form, import and row cases. Its payload does not come from the
// form, so what a case types there matters only for the checks on the form itself.
WriteDescriptor nameWrite()
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/name/create"_s, QJsonObject { { u"name"_s, u"Ada"_s } } };
}

// The message is placed between the quotes as it stands, so it must already be valid inside a JSON
// string. refusal("Ada is locked.") gives the body {"message":"Ada is locked."} with status 422.
ScriptedResponse refusal(const QByteArray &message, int delayMs = 0)
{
    return { 422, R"({"message":")" + message + R"("})", "application/json", {}, delayMs };
}

// Searches all descendants of the screen and gives null when there is no such box. It needs a
// living screen, so a case that has closed its screen must look for the box another way.
QMessageBox *refusalBox(const QWidget &screen)
{
    return screen.findChild<QMessageBox *>(u"actionRefused"_s);
}

} // namespace

// Qt Test calls init() and cleanup() around every case and around every data row, so no queue,
// route or notice carries over from one to the next.
class TestScreenPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsAreCountedUntilShown();
    void refreshBesideTheFiltersTurnsAsInTheHeader();
    void answerToAClosedScreenTouchesNothing();
    void formWriteEndsAsTheNoticeSays_data();
    void formWriteEndsAsTheNoticeSays();
    void formWriteAnsweredAfterTheScreenClosedGoesNoFurther();
    void refusedImportListsItsLinesInTheForm();
    void refusedRowWriteIsReportedAsWritten();
    void refusalBoxTakesTheScreensShortTitle();
    void rowWriteAnsweredAfterTheScreenClosedGoesNoFurther();
    void requestThatNeedsTheServerIsNeverKept();

private:
    // The members stand in the order they depend on each other. Should cleanup() not run, reverse
    // destruction still takes the screen down before the stores it refers to.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<NamesScreen> m_screen;
};

// The server listens before its address goes to the stores, and the stores exist before the screen
// takes references to their api and queue. The screen is shown because isVisible() is false for
// any child of a hidden window, which would spoil the notice checks.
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

// Takes things down in the reverse order of init(), so the screen never outlives the api and queue
// it refers to. Cases that already closed their screen are fine, since reset() on an empty pointer
// does nothing.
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
    // Each call runs up to its first wait before returning, so both reads are under way before the
    // event loop turns. That is why the count can be compared with 2 straight away.
    auto first = m_screen->load(&gone);
    auto second = m_screen->load(&gone);
    QCOMPARE(m_screen->loadsRunning(), 2);
    QVERIFY(!m_screen->refreshButton()->isEnabled());

    QuilloryTest::waitFor(std::move(first));
    QuilloryTest::waitFor(std::move(second));
    // The count reaches 0 only after both coroutines have ended. The message then on show is the
    // server's own, not the fallback "Could not load names." that was passed to loadList().
    QCOMPARE(m_screen->loadsRunning(), 0);
    QCOMPARE(m_screen->errorBanner()->message(), u"Names are resting."_s);
    QVERIFY(m_screen->refreshButton()->isEnabled());
    QCOMPARE(m_screen->refreshButton()->accessibleName(), u"Refresh names"_s);
    QVERIFY(!gone);
}

void TestScreenPage::refreshBesideTheFiltersTurnsAsInTheHeader()
{
    // The new screen is built before the assignment destroys the one from init(), so for a moment
    // both use the same stores.
    m_screen
        = std::make_unique<NamesScreen>(m_stores->api, m_stores->queue, NamesScreen::Refresh::BesideFilters);
    m_screen->show();
    QPushButton *refresh = m_screen->refreshButton();
    QVERIFY(refresh);
    QVERIFY(!m_screen->header()->isAncestorOf(refresh));
    QCOMPARE(refresh->text(), u"Refresh"_s);
    QCOMPARE(refresh->accessibleName(), u"Refresh names"_s);

    m_server->route("GET", "/name", ScriptedResponse { 200, R"({"names":[]})" });
    bool gone = false;
    auto loading = m_screen->load(&gone);
    QVERIFY(!refresh->isEnabled());
    QuilloryTest::waitFor(std::move(loading));
    QVERIFY(refresh->isEnabled());
    // The label is compared again after the read, so whatever showRefreshing(true) does to it has
    // to be undone by showRefreshing(false).
    QCOMPARE(refresh->text(), u"Refresh"_s);
}

void TestScreenPage::answerToAClosedScreenTouchesNothing()
{
    m_server->route("GET", "/name",
                    ScriptedResponse { 200, R"({"names":[{"_id":"n1"}]})", "application/json", {}, 100 });
    bool gone = false;
    // The screen is destroyed before the event loop turns again, so the answer can only arrive
    // after it has gone. gone is a local of this function, which lets the coroutine still report
    // through it.
    auto loading = m_screen->load(&gone);
    m_screen.reset();
    QuilloryTest::waitFor(std::move(loading));
    QVERIFY(gone);
}

// In each row, closed means both that the form closed and that an outcome came back. An empty
// noticeSays means the notice must be hidden, and waiting is the number of writes left in the
// queue.
void TestScreenPage::formWriteEndsAsTheNoticeSays_data()
{
    QTest::addColumn<int>("status"); // 0: no server
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("queuedText");
    QTest::addColumn<QString>("sentText");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("formSays");
    QTest::addColumn<QString>("noticeSays");
    QTest::addColumn<int>("waiting");

    const QString kept = u"Kept here."_s;
    const QString added = u"Name added."_s;
    QTest::newRow("sent") << 201 << QByteArray("{}") << kept << added << true << QString() << added << 0;
    QTest::newRow("sent, nothing to say")
        << 201 << QByteArray("{}") << kept << QString() << true << QString() << QString() << 0;
    // With no server the form closes just as if the write had been sent. Only the notice, which
    // takes queuedText instead of sentText, and the one write left in the queue tell the two
    // apart.
    QTest::newRow("kept") << 0 << QByteArray() << kept << added << true << QString() << kept << 1;
    // An edit whose form says all there is to say: nothing of this write or of the one before.
    QTest::newRow("kept, nothing to say")
        << 0 << QByteArray() << QString() << added << true << QString() << QString() << 1;
    // This row and the next differ in where the form's words come from: the server's message when
    // the reply has one, else the caller's fallback.
    QTest::newRow("refused") << 422 << QByteArray(R"({"message":"Ada is taken."})") << kept << added << false
                             << u"Ada is taken."_s << QString() << 0;
    QTest::newRow("refused without a message") << 500 << QByteArray("{}") << kept << added << false
                                               << u"Could not add the name."_s << QString() << 0;
}

void TestScreenPage::formWriteEndsAsTheNoticeSays()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, queuedText);
    QFETCH(QString, sentText);
    QFETCH(bool, closed);
    QFETCH(QString, formSays);
    QFETCH(QString, noticeSays);
    QFETCH(int, waiting);
    if (status == 0)
        m_server->close();
    else
        m_server->route("POST", "/name/create", ScriptedResponse { status, reply });
    // What the screen's last write said goes once this one starts.
    m_screen->writeNotice()->showSent(u"An earlier write went through."_s);
    NameForm *form = m_screen->form();
    form->open();
    form->field()->setText(u"Ada"_s);

    // The text for a refusal comes before the two notice texts. All three are plain strings, so
    // the compiler would not catch a swapped order.
    auto sending
        = m_screen->sendFormWrite(form, nameWrite(), u"Could not add the name."_s, queuedText, sentText);
    const std::optional<WriteOutcome> outcome = QuilloryTest::waitFor(std::move(sending));
    // An outcome is the caller's cue to read its lists again; a refusal gives none.
    QCOMPARE(outcome.has_value(), closed);
    // An outcome comes back for a kept write too, so having one does not mean that the server has
    // answered; pending tells which it was.
    if (outcome)
        QCOMPARE(outcome->pending, waiting > 0);
    QCOMPARE(form->isOpen(), !closed);
    QCOMPARE(form->isSaving(), false);
    QCOMPARE(form->error(), formSays);
    // A form that went through starts empty next time; a refused one keeps what was typed.
    QCOMPARE(form->field()->text(), closed ? QString() : u"Ada"_s);
    QCOMPARE(m_screen->writeNotice()->isVisible(), !noticeSays.isEmpty());
    if (!noticeSays.isEmpty())
        QCOMPARE(m_screen->writeNotice()->text(), noticeSays);
    // Both conditions are needed: in "kept, nothing to say" one write waits, yet no notice is
    // shown, so isQueuedShown() must be false.
    QCOMPARE(m_screen->writeNotice()->isQueuedShown(), waiting > 0 && !noticeSays.isEmpty());
    QCOMPARE(m_stores->queue.mutations().size(), waiting);
    // A refusal stays in the form, never in the box.
    QVERIFY(!refusalBox(*m_screen));
}

void TestScreenPage::formWriteAnsweredAfterTheScreenClosedGoesNoFurther()
{
    m_server->route("POST", "/name/create", ScriptedResponse { 201, "{}", "application/json", {}, 200 });
    m_screen->form()->open();
    auto sending = m_screen->sendFormWrite(m_screen->form(), nameWrite(), u"Could not add the name."_s);
    // The request must have reached the server before the screen closes; otherwise the case would
    // not show what happens to a write already on its way. The 200 ms delay on the answer leaves
    // time to close the screen in between.
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requests().isEmpty(); }, 5000));
    m_screen.reset();
    // No outcome is given although the server accepted the write, because the screen that would
    // act on it is gone.
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    // The write itself went through.
    QCOMPARE(m_server->requestsTo("/name/create").size(), 1);
    // The queue drops the sent write without the screen's help. Were it to stay, it could be sent
    // a second time.
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

void TestScreenPage::refusedImportListsItsLinesInTheForm()
{
    m_server->route(
        "POST", "/name/create",
        ScriptedResponse { 409, R"({"message":"1 row was refused.","errors":["Row 2: Bola is taken"]})" });
    m_screen->import()->open();
    m_screen->import()->readFile(u"Ada\nBola"_s);
    // The write is the fixed one, not built from the two lines read, since only the way the
    // refusal is shown matters here.
    auto sending = m_screen->sendFormWrite(m_screen->import(), nameWrite(), u"Could not import the names."_s);
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    QVERIFY(m_screen->import()->isOpen());
    QCOMPARE(m_screen->import()->error(), u"1 row was refused."_s);
    QCOMPARE(m_screen->import()->refusalList()->text(), u"• Row 2: Bola is taken"_s);
    // Both lines are still held after the refusal, so the user need not choose the file again.
    QCOMPARE(m_screen->import()->m_read, 2);
}

void TestScreenPage::refusedRowWriteIsReportedAsWritten()
{
    m_server->route("POST", "/name/create", refusal("<b>Ada</b> is locked."));
    // The message carries tags on purpose. They must come out as typed, which is why the text and
    // the plain text format are both checked below.
    auto sending = m_screen->runRowWrite(nameWrite(), u"Could not add the name."_s);
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    QMessageBox *box = refusalBox(*m_screen);
    QVERIFY(box);
    // Without setRefusalTitle() the box takes the page's own title, here the one given to the
    // constructor.
    QCOMPARE(box->windowTitle(), u"Names & Places"_s);
    QCOMPARE(box->text(), u"<b>Ada</b> is locked."_s);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(m_screen->writeNotice()->isHidden());

    // Sent, the write says nothing: what it did is the screen's to tell.
    m_server->route("POST", "/name/create", ScriptedResponse { 201, R"({"_id":"n2"})" });
    auto resending = m_screen->runRowWrite(nameWrite(), u"Could not add the name."_s);
    const std::optional<WriteOutcome> sent = QuilloryTest::waitFor(std::move(resending));
    // A sent row write gives an outcome that is not pending and holds the server's reply, from
    // which a caller could read, for example, the new record's _id.
    QVERIFY(sent && !sent->pending && sent->reply);
    QVERIFY(m_screen->writeNotice()->isHidden());
}

void TestScreenPage::refusalBoxTakesTheScreensShortTitle()
{
    m_screen->setRefusalTitle(u"Names"_s);
    m_server->route("POST", "/name/create", refusal("Ada is locked."));
    auto sending = m_screen->runRowWrite(nameWrite(), u"Could not add the name."_s);
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    QVERIFY(refusalBox(*m_screen));
    // The page title is still "Names & Places", so this shows that the short title takes
    // precedence over it for the box.
    QCOMPARE(refusalBox(*m_screen)->windowTitle(), u"Names"_s);
}

void TestScreenPage::rowWriteAnsweredAfterTheScreenClosedGoesNoFurther()
{
    m_server->route("POST", "/name/create", refusal("Ada is locked.", 100));
    auto sending = m_screen->runRowWrite(nameWrite(), u"Could not add the name."_s);
    m_screen.reset();
    QVERIFY(!QuilloryTest::waitFor(std::move(sending)));
    // With the screen gone there is no parent to search, so every top-level widget of the
    // application is checked. A message box is a window of its own and would be listed here even
    // if it were hidden.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](const QWidget *window) { return qobject_cast<const QMessageBox *>(window); }));
}

void TestScreenPage::requestThatNeedsTheServerIsNeverKept()
{
    // An earlier notice is put up first so that the later isHidden() check proves the request
    // cleared it, rather than that none was ever shown.
    m_screen->writeNotice()->showSent(u"An earlier write went through."_s);
    m_server->route("POST", "/name/n1/reset", refusal("<b>Ada</b> has no password."));
    m_screen->form()->open();
    auto refused = m_screen->postFromForm(m_screen->form(), u"/name/n1/reset"_s, u"Could not reset."_s);
    QVERIFY(!QuilloryTest::waitFor(std::move(refused)));
    QVERIFY(m_screen->form()->isOpen());
    QCOMPARE(m_screen->form()->error(), u"<b>Ada</b> has no password."_s);
    QVERIFY(m_screen->writeNotice()->isHidden());

    m_server->route("POST", "/name/n1/reset",
                    ScriptedResponse { 200, R"({"temporaryPassword":"Tq4mZp8w"})" });
    // The form is still open after the refusal, so the same request can be tried again without
    // reopening it. This time the caller gets the reply's JSON, and the form closes.
    auto answered = m_screen->postFromForm(m_screen->form(), u"/name/n1/reset"_s, u"Could not reset."_s);
    const std::optional<QJsonValue> reply = QuilloryTest::waitFor(std::move(answered));
    QVERIFY(reply);
    QCOMPARE(reply->toObject().value(u"temporaryPassword"_s).toString(), u"Tq4mZp8w"_s);
    QVERIFY(!m_screen->form()->isOpen());

    // Without a connection the failure stays in the form as well: nothing waits to be sent later.
    m_server->close();
    m_screen->form()->open();
    auto unanswered = m_screen->postFromForm(m_screen->form(), u"/name/n1/reset"_s, u"Could not reset."_s);
    QVERIFY(!QuilloryTest::waitFor(std::move(unanswered)));
    QVERIFY(m_screen->form()->isOpen());
    QVERIFY(!m_screen->form()->error().isEmpty());
    // This is the difference from sendFormWrite(), which leaves one write in the queue when there
    // is no server.
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

// The test class is declared in this source file, so its generated moc code has to be included
// after it for the signals and slots to link.
QTEST_MAIN(TestScreenPage)
#include "tst_screenpage.moc"
