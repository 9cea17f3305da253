// The header's bell: the unread notices among those last read from the server, for the
// user signed in, going down as they are opened.
#include "core/noticereadstore.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/signinreply.h"
#include "testsupport/waitfor.h"
#include "workspace/headerbar.h"
#include "workspace/tests/workspacerig.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHeaderBell final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsTheUnreadNoticesOfTheUser();
};

void TestHeaderBell::countsTheUnreadNoticesOfTheUser()
{
    QTemporaryDir folder;
    ScriptedHttpServer server;
    QVERIFY(server.listen());
    server.route(
        "GET", "/notification",
        ScriptedResponse { 200, R"({"data":{"notifications":[{"_id":"a"},{"_id":"b"},{"_id":"c"}]}})" });
    server.route("POST", "/staff/login", ScriptedResponse { 200, QuilloryTest::signInReply(u"teacher"_s) });
    WorkspaceRig rig(server.apiBaseUrl(), folder.path());
    QVERIFY(QuilloryTest::waitFor(rig.stores.auth.login(u"staff@school.example"_s, u"a password"_s)).ok());
    // The sync down reads the notices into the offline cache, which the bell counts from.
    auto reading = rig.stores.api.get(u"/notification"_s, { { { u"limit"_s, 100 } } });
    QVERIFY(QuilloryTest::waitFor(std::move(reading)).ok());

    DesktopLayout &layout = rig.showLayout();
    auto *count = layout.headerBar()->findChild<QLabel *>(u"bellCount"_s);
    QVERIFY(count);
    QVERIFY(count->isVisible());
    QCOMPARE(count->text(), u"3"_s);

    rig.noticeReads.markRead({ u"a"_s, u"b"_s });
    QCOMPARE(count->text(), u"1"_s);
    rig.noticeReads.markRead({ u"c"_s });
    QVERIFY(!count->isVisible());
}

QTEST_MAIN(TestHeaderBell)
#include "tst_headerbell.moc"
