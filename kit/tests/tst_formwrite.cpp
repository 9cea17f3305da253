// A form's write from Save to the page's notice and reload, against the real queue and a
// scripted server: sent, kept on this computer, refused, and a page closed meanwhile.
#include "kit/formwrite.h"
#include "kit/tests/nameform.h"
#include "kit/writenotice.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// In order: the form's error when the server gives no message, the notice for a write that was
// sent, and the notice for one kept in the queue.
const WriteWords words { u"Could not add the name."_s, u"Name added."_s, u"Name kept on this computer."_s };

// The body is fixed and does not read the form; the path must match the one the tests route on the
// server.
WriteDescriptor addName()
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/names"_s, QJsonObject { { u"name"_s, u"Ada"_s } } };
}

} // namespace

// Lets WriteWords be a test data column. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(WriteWords)

class TestFormWrite final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writeEndsAsTheNoticeSays_data();
    void writeEndsAsTheNoticeSays();
    void pageClosedMeanwhileRunsNothingMore();

private:
    // What the page's reload would do: count.
    PageReload countingReload();

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<CoreStores> m_stores;
    std::unique_ptr<QWidget> m_page;
    int m_reloads = 0;
};

void TestFormWrite::init()
{
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->listen());
    // Test name and row tag together give each run its own store folder, so the write left waiting
    // by the "kept" row cannot turn up in the queue of the next row.
    m_stores = std::make_unique<CoreStores>(m_server->apiBaseUrl(),
                                            m_folder.path() + u"/"_s
                                                + QString::fromLatin1(QTest::currentTestFunction())
                                                + QString::fromLatin1(QTest::currentDataTag()));
    m_page = std::make_unique<QWidget>();
    m_page->resize(800, 600);
    m_page->show();
    m_reloads = 0;
}

void TestFormWrite::cleanup()
{
    // The reverse of the order in init(): widgets first, then the stores, and last the server they
    // talk to.
    m_page.reset();
    m_stores.reset();
    m_server.reset();
}

PageReload TestFormWrite::countingReload()
{
    // A coroutine lambda's captures live in the lambda object, not in the coroutine's frame, so a
    // co_await added here would need the PageReload to outlive the task.
    return [this]() -> QCoro::Task<> {
        ++m_reloads;
        co_return;
    };
}

void TestFormWrite::writeEndsAsTheNoticeSays_data()
{
    QTest::addColumn<int>("status"); // 0: no server
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<WriteWords>("said");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("formSays");
    QTest::addColumn<QString>("noticeSays");
    QTest::addColumn<int>("reloads");
    QTest::addColumn<int>("waiting");

    QTest::newRow("sent") << 201 << QByteArray("{}") << words << true << QString() << u"Name added."_s << 1
                          << 0;
    WriteWords quiet = words;
    quiet.sent.clear();
    // With no text for success the notice stays hidden, yet the page still reloads.
    QTest::newRow("sent, nothing to say")
        << 201 << QByteArray("{}") << quiet << true << QString() << QString() << 1 << 0;
    // The form closes as if sent, but the page does not reload and one write stays in the queue.
    QTest::newRow("kept") << 0 << QByteArray() << words << true << QString()
                          << u"Name kept on this computer."_s << 0 << 1;
    QTest::newRow("refused") << 422 << QByteArray(R"({"message":"That name is taken."})") << words << false
                             << u"That name is taken."_s << QString() << 0 << 0;
    // An error status is still an answer, so the write counts as refused and is not kept for
    // later; the form falls back on its own words.
    QTest::newRow("refused without a message")
        << 500 << QByteArray("{}") << words << false << u"Could not add the name."_s << QString() << 0 << 0;
}

void TestFormWrite::writeEndsAsTheNoticeSays()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(WriteWords, said);
    QFETCH(bool, closed);
    QFETCH(QString, formSays);
    QFETCH(QString, noticeSays);
    QFETCH(int, reloads);
    QFETCH(int, waiting);
    if (status == 0)
        m_server->close();
    else
        m_server->route("POST", "/names", ScriptedResponse { status, reply });
    NameForm form(m_page.get());
    WriteNotice notice(m_page.get());
    // What the page's last write said goes once this one starts.
    notice.showSent(u"Earlier change."_s);
    form.open();
    form.field()->setText(u"Ada"_s);

    // Returns once the whole write has ended, so the checks below see its final state.
    QuilloryTest::waitFor(
        sendFormAndReload(&form, m_stores->queue, m_stores->api, addName(), said, &notice, countingReload()));
    QCOMPARE(form.isOpen(), !closed);
    QCOMPARE(form.isSaving(), false);
    QCOMPARE(form.error(), formSays);
    // A form that went through starts empty next time; a refused one keeps what was typed.
    QCOMPARE(form.field()->text(), closed ? QString() : u"Ada"_s);
    // In rows with no notice text this also shows that "Earlier change." was taken away.
    QCOMPARE(notice.isVisible(), !noticeSays.isEmpty());
    if (!noticeSays.isEmpty())
        QCOMPARE(notice.text(), noticeSays);
    QCOMPARE(notice.isQueuedShown(), waiting > 0);
    QCOMPARE(m_reloads, reloads);
    QCOMPARE(m_stores->queue.mutations().size(), waiting);
}

void TestFormWrite::pageClosedMeanwhileRunsNothingMore()
{
    m_server->route("POST", "/names", ScriptedResponse { 201, "{}", "application/json", {}, 200 });
    // Form and notice are heap children of this inner page, so deleting it takes both away and
    // leaves m_page for cleanup().
    QWidget *page = new QWidget(m_page.get());
    auto *form = new NameForm(page);
    auto *notice = new WriteNotice(page);
    form->open();
    auto sending
        = sendFormAndReload(form, m_stores->queue, m_stores->api, addName(), words, notice, countingReload());
    // Waits until the request has reached the server, so that the page closes with its write
    // already under way.
    QVERIFY(QTest::qWaitFor([this] { return !m_server->requests().isEmpty(); }, 5000));
    delete page;
    // The task has to finish although its form and notice no longer exist.
    QuilloryTest::waitFor(std::move(sending));
    QCOMPARE(m_reloads, 0);
    // The write itself went through.
    QCOMPARE(m_server->requestsTo("/names").size(), 1);
    // The answered write leaves the queue even with no page there to see it.
    QVERIFY(m_stores->queue.mutations().isEmpty());
}

QTEST_MAIN(TestFormWrite)
#include "tst_formwrite.moc"
