// The complaints desk against a scripted server: the list and its filters, the thread, and
// the writes with their refusals, online and kept on this computer.
#include "admin/complaints/complaintspage.h"
#include "admin/complaints/newticketdialog.h"
#include "admin/complaints/threaddialog.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/writenotice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds a ticket as the server sends it. Only the four arguments vary; the sender is Ada Obi on
// every one, which the search test counts on, and there are no replies yet.
QJsonObject ticket(const QString &id, const QString &subject, const QString &status, const QString &type)
{
    return { { u"_id"_s, id },
             { u"subject"_s, subject },
             { u"message"_s, u"Details"_s },
             { u"complainType"_s, type },
             { u"status"_s, status },
             { u"senderId"_s, QJsonObject { { u"firstName"_s, u"Ada"_s }, { u"surname"_s, u"Obi"_s } } },
             { u"createdAt"_s, u"2026-03-10T09:00:00.000Z"_s },
             { u"replies"_s, QJsonArray {} } };
}

// Packs a status and a JSON body into the form the scripted server answers with.
ScriptedResponse reply(int status, const QJsonObject &body)
{
    return { status, QJsonDocument(body).toJson(QJsonDocument::Compact) };
}

// Two pending and one resolved, which gives the badge its 2. The second has markup in its subject
// for the plain text test, and the third is addressed to the platform, so the school can't resolve
// it. Tests pick them by position, so the order matters.
const QJsonArray Tickets { ticket(u"t1"_s, u"Broken projector"_s, u"pending"_s, u"staff-to-school"_s),
                           ticket(u"t2"_s, u"<b>Leaking</b> roof"_s, u"pending"_s, u"staff-to-school"_s),
                           ticket(u"t3"_s, u"Receipts blank"_s, u"resolved"_s, u"school-to-admin"_s) };

} // namespace

// Each test gets a fresh server and fresh stores, scripts any further routes it needs, then opens
// a page for one role. Checks on the list come after settle(), because the page loads by itself
// once it is made.
class TestComplaintsPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listBadgeAndFilters();
    void serverTextIsPlainText();
    void resolveAsksFirstAndOnlyTheReceivingSideSeesIt();
    void sentReplyShowsTheServersTicket();
    void replyKeptOfflineEndsTheThread();
    void refusedTicketStaysInTheForm();

private:
    std::unique_ptr<ComplaintsPage> makePage(const QString &role);
    static bool settle(const ComplaintsPage &page);
    static QMessageBox *question(const ComplaintsPage &page);

    // One folder for the whole class; init() gives each test its own place inside it.
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
};

void TestComplaintsPage::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // The test's name is part of the path, so a write or a cached list kept by one test isn't
    // found by the next.
    m_stores = std::make_unique<CoreStores>(
        m_server->apiBaseUrl(), m_folder.path() + u"/"_s + QString::fromLatin1(QTest::currentTestFunction()));
    // Must be in place before a page is made, as the page asks for this list first. It keeps
    // giving the same three tickets whatever a test writes.
    m_server->route("GET", "/complain/school", reply(200, { { u"data"_s, Tickets } }));
}

void TestComplaintsPage::cleanup()
{
    // The stores are released while the server they talk to still exists.
    m_stores.reset();
    m_server.reset();
}

// The page is shown because the tests ask about visibility. It works on the current stores, so it
// has to be gone before cleanup() releases them; the tests hold it in a local variable, which sees
// to that.
std::unique_ptr<ComplaintsPage> TestComplaintsPage::makePage(const QString &role)
{
    auto page = std::make_unique<ComplaintsPage>(m_stores->api, m_stores->queue, m_stores->school, role);
    page->resize(1300, 800);
    page->show();
    return page;
}

// Gives up after five seconds and returns false, so callers wrap it in QVERIFY.
bool TestComplaintsPage::settle(const ComplaintsPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 5000);
}

// Returns nullptr as long as no question has been opened, so callers wait for it before pressing a
// button.
QMessageBox *TestComplaintsPage::question(const ComplaintsPage &page)
{
    return page.findChild<QMessageBox *>(u"confirmResolve"_s);
}

void TestComplaintsPage::listBadgeAndFilters()
{
    const auto page = makePage(u"principal"_s);
    QVERIFY(settle(*page));
    QCOMPARE(page->badgeText(), u"2 Open Tickets"_s);
    QCOMPARE(page->table()->rowsShown(), 3);
    page->statusButton(u"resolved"_s)->click();
    // Read without waiting: the filter works on the tickets already loaded and needs no new
    // request.
    QCOMPARE(page->table()->rowsShown(), 1);
    QVERIFY(page->table()->textShown(0, 0).startsWith(u"Receipts blank"_s));
    // The status goes back to "all" first because the filters add up. With "resolved" still on,
    // the search below would find one ticket, not three.
    page->statusButton(u"all"_s)->click();
    // Typed in lower case and across first name and surname, it still finds Ada Obi, who sent all
    // three.
    page->searchField()->setText(u"ada obi"_s);
    QCOMPARE(page->table()->rowsShown(), 3);
    page->searchField()->setText(u"projector"_s);
    QCOMPARE(page->table()->rowsShown(), 1);
}

void TestComplaintsPage::serverTextIsPlainText()
{
    const auto page = makePage(u"principal"_s);
    QVERIFY(settle(*page));
    page->openThread(Tickets.at(1).toObject());
    QVERIFY(page->threadDialog()->isOpen());
    // Goes through every label in the dialog, so one that is added later is covered too. A label
    // that shows the raw tag has to be set to plain text, since QLabel's default guesses the
    // format and would draw the word in bold.
    for (const QLabel *label : page->threadDialog()->modal()->findChildren<QLabel *>()) {
        QVERIFY(!label->openExternalLinks());
        if (label->text().contains(u"<b>"_s))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestComplaintsPage::resolveAsksFirstAndOnlyTheReceivingSideSeesIt()
{
    int resolves = 0;
    // Counts the requests that arrive, so the test can tell a question that was answered no from a
    // write that was sent.
    m_server->route("PATCH", "/complain/school/t1/resolve", [&resolves](const RecordedRequest &) {
        ++resolves;
        return reply(200, { { u"message"_s, u"Resolved."_s } });
    });
    {
        const auto teacher = makePage(u"teacher"_s);
        QVERIFY(settle(*teacher));
        teacher->openThread(Tickets.at(0).toObject());
        // isVisibleTo asks whether the button would show when the dialog does, so the result
        // doesn't depend on the dialog's own state on screen.
        QVERIFY(!teacher->threadDialog()->resolveButton()->isVisibleTo(teacher->threadDialog()->modal()));
        teacher->threadDialog()->modal()->closeRequested();
    }
    const auto page = makePage(u"admin-officer"_s);
    QVERIFY(settle(*page));
    page->openThread(Tickets.at(2).toObject());
    // The third ticket is both resolved and addressed to the platform, so even a role that may
    // resolve gets no button. The first ticket, opened next with the same role, shows it.
    QVERIFY(!page->threadDialog()->resolveButton()->isVisibleTo(page->threadDialog()->modal()));
    page->openThread(Tickets.at(0).toObject());
    QVERIFY(page->threadDialog()->resolveButton()->isVisibleTo(page->threadDialog()->modal()));

    page->threadDialog()->resolveButton()->click();
    QTRY_VERIFY(question(*page));
    question(*page)->button(QMessageBox::No)->click();
    // Time for a wrongly sent request to arrive; a check made at once would pass too early.
    QTest::qWait(100);
    QCOMPARE(resolves, 0);

    page->threadDialog()->resolveButton()->click();
    // Also waits for visibility, because the box answered with no might still be found by its name
    // when the second one is due.
    QTRY_VERIFY(question(*page) && question(*page)->isVisible());
    question(*page)->button(QMessageBox::Yes)->click();
    QTRY_COMPARE(resolves, 1);
    QTRY_VERIFY(!page->threadDialog()->resolveButton()->isVisibleTo(page->threadDialog()->modal()));
    // The scripted answer holds only a message and the list still says pending, so the new status
    // must have been set on this side.
    QCOMPARE(page->threadDialog()->ticket()[u"status"_s].toString(), u"resolved"_s);
}

void TestComplaintsPage::sentReplyShowsTheServersTicket()
{
    // The ticket as the server has it after the reply. Its sender is "school", so the thread can
    // show whose version is on display.
    QJsonObject updated = Tickets.at(0).toObject();
    updated.insert(
        u"replies"_s,
        QJsonArray { QJsonObject { { u"message"_s, u"On it"_s }, { u"senderModel"_s, u"school"_s } } });
    QByteArray sent;
    // The updated ticket is captured by value and the body by reference, so the test can read what
    // was sent after the handler has run.
    m_server->route("POST", "/complain/school/t1/reply", [&sent, updated](const RecordedRequest &request) {
        sent = request.body;
        return reply(201, { { u"data"_s, QJsonObject { { u"complaint"_s, updated } } } });
    });
    const auto page = makePage(u"principal"_s);
    QVERIFY(settle(*page));
    page->openThread(Tickets.at(0).toObject());
    page->threadDialog()->modal()->findChild<QPlainTextEdit *>(u"replyText"_s)->setPlainText(u"  On it  "_s);
    page->threadDialog()->saveButton()->click();
    // "School" comes from the server's copy. A reply added on this computer reads "Staff", as the
    // offline test below shows, so the prefix tells the two apart.
    QTRY_COMPARE(page->threadDialog()->repliesShown(), QStringList { u"School: On it"_s });
    QCOMPARE(QJsonDocument::fromJson(sent)[u"message"_s].toString(), u"On it"_s);
    QVERIFY(page->threadDialog()->isOpen());
    // The thread stays open for more, with the box emptied so that the same text isn't sent again
    // by a second click.
    QVERIFY(page->threadDialog()->reply().isEmpty());
    // The list route still gives this ticket without replies, so the count of 1 has to come from
    // the ticket in the answer to the reply.
    QTRY_COMPARE(page->table()->widgetShown(0, 5)->findChild<QPushButton *>()->text(), u"Thread (1)"_s);
}

void TestComplaintsPage::replyKeptOfflineEndsTheThread()
{
    const auto page = makePage(u"teacher"_s);
    QVERIFY(settle(*page));
    // Closed only after the list has loaded, so there is a ticket to open and just the reply meets
    // a missing server.
    m_server->close();
    page->openThread(Tickets.at(0).toObject());
    page->threadDialog()->modal()->findChild<QPlainTextEdit *>(u"replyText"_s)->setPlainText(u"Any news?"_s);
    page->threadDialog()->saveButton()->click();
    // Shown as the last entry of the thread though no server has seen it, while the same reply
    // waits in the queue under its own path.
    QTRY_COMPARE(page->threadDialog()->repliesShown(), QStringList { u"Staff: Any news?"_s });
    QVERIFY(page->writeNotice()->isQueuedShown());
    QCOMPARE(m_stores->queue.mutations().size(), 1);
    QCOMPARE(m_stores->queue.mutations().first().path, u"/complain/school/t1/reply"_s);
    QTRY_COMPARE(page->table()->widgetShown(0, 5)->findChild<QPushButton *>()->text(), u"Thread (1)"_s);
}

void TestComplaintsPage::refusedTicketStaysInTheForm()
{
    // A refusal is an answer, unlike a server that can't be reached: the write has to come back to
    // the form with the server's own message.
    m_server->route("POST", "/complain/staff-to-school",
                    reply(422, { { u"message"_s, u"Enter the subject."_s } }));
    const auto page = makePage(u"teacher"_s);
    QVERIFY(settle(*page));
    page->fileButton()->click();
    NewTicketDialog *dialog = page->ticketDialog();
    // A teacher can write only to the school, so there is a single direction to choose.
    QCOMPARE(dialog->modal()->findChild<QComboBox *>(u"ticketDirection"_s)->count(), 1);
    dialog->modal()->findChild<QLineEdit *>(u"ticketSubject"_s)->setText(u"Fan"_s);
    dialog->modal()->findChild<QPlainTextEdit *>(u"ticketMessage"_s)->setPlainText(u"Broken"_s);
    dialog->saveButton()->click();
    QTRY_COMPARE(dialog->error(), u"Enter the subject."_s);
    QVERIFY(dialog->isOpen());
    QCOMPARE(dialog->subject(), u"Fan"_s);
    // Sent once: the refused ticket wasn't tried again on its own while the form waits for a
    // correction.
    QCOMPARE(m_server->requestsTo("/complain/staff-to-school").size(), 1);
}

QTEST_MAIN(TestComplaintsPage)
#include "tst_complaintspage.moc"
