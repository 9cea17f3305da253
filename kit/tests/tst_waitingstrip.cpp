// The strip above a list: what of that list waits in the queue, until it is sent.
#include "kit/waitingstrip.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The method and path are the same pair the test registers in the catalog below, and the payload's
// "name" is what that entry's text function reads back.
WriteDescriptor sectionCreate(const QString &name)
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/section/create"_s, QJsonObject { { u"name"_s, name } },
             {},           {} };
}

} // namespace

class TestWaitingStrip final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsItsListsWritesAndEmptiesAsTheyAreSent();
};

void TestWaitingStrip::showsItsListsWritesAndEmptiesAsTheyAreSent()
{
    ScriptedHttpServer server;
    QVERIFY(server.listen());
    // Set once, before the outage: the test relies on this route still answering after the server
    // closes and listens again.
    server.route("POST", "/section/create", ScriptedResponse { 201, R"({"data":{"_id":"s"}})" });
    QTemporaryDir folder;
    CoreStores stores(server.apiBaseUrl(), folder.path());
    // Ties the write to the list name "sections" and words its row: a payload name of "Evening 0"
    // becomes "Section Evening 0".
    stores.queue.catalog().add({ u"section.create"_s, "POST", u"/section/create"_s, u"sections"_s,
                                 WaitingAction::Create, [](const QJsonObject &values) -> QString {
                                     return u"Section "_s + values.value(u"name"_s).toString();
                                 } });
    // Declared after the stores, so it is destroyed before them: the strips it owns hold a
    // reference to the queue.
    QWidget page;
    auto &sections = *new WaitingStrip(stores.queue, u"sections"_s, &page);
    auto &sessions = *new WaitingStrip(stores.queue, u"sessions"_s, &page);
    // isVisible() is true only when the parents are shown too, so the later check needs the page
    // on screen.
    page.show();
    QVERIFY2(sections.isHidden(), "nothing waits");

    // Kept because the stores were built with this address; the server must come back on the same
    // port.
    const quint16 port = server.port();
    server.close();
    // 5 + 2 = 7, which the literal "7 changes" and "and 2 more" below depend on.
    const int waiting = WaitingStrip::rowsShown + 2;
    for (int i = 0; i < waiting; ++i)
        QVERIFY(QuilloryTest::waitFor(stores.queue.run(stores.api, sectionCreate(u"Evening %1"_s.arg(i))))
                    .value()
                    .pending);
    QVERIFY(sections.isVisible());
    QVERIFY2(sessions.isHidden(), "another list's writes are not its own");
    QCOMPARE(sections.rows().size(), waiting);
    QCOMPARE(sections.rowFrames().size(), WaitingStrip::rowsShown);
    QCOMPARE(sections.rowFrames().first()->findChild<QLabel *>(u"waitingRowText"_s)->text(),
             u"Section Evening 0"_s);
    QCOMPARE(sections.findChild<QLabel *>(u"waitingStripTitle"_s)->text(), u"Waiting to sync: 7 changes"_s);
    QVERIFY(sections.findChild<QLabel *>(u"waitingStripMore"_s)->text().startsWith(u"and 2 more"_s));

    QVERIFY(server.listen(port));
    QCOMPARE(QuilloryTest::waitFor(stores.queue.processQueue(stores.api)).success, waiting);
    QVERIFY(sections.rows().isEmpty());
    QVERIFY(sections.isHidden());
}

QTEST_MAIN(TestWaitingStrip)
#include "tst_waitingstrip.moc"
