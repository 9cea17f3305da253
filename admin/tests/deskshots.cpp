// Pictures of the complaints desk, the activity log and the branch campuses for the
// documentation: signs in to a freshly seeded reference server and saves each screen,
// and its main dialogs, as PNG.
//     deskshots <folder> [width height]      (with QT_QPA_PLATFORM=offscreen)
#include "admin/activitylog/activitylogpage.h"
#include "admin/branches/branchdialog.h"
#include "admin/branches/branchespage.h"
#include "admin/branches/branchrules.h"
#include "admin/complaints/complaintspage.h"
#include "admin/complaints/threaddialog.h"
#include "kit/modaldialog.h"
#include "kit/paginationbar.h"
#include "kit/recordtable.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/forwardingproxy.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A time-out only writes a line to stderr and the run goes on, so a picture is still saved of a
// list that did not finish loading.
template<typename Page> void settle(const Page &page)
{
    if (!QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 10000))
        std::fputs("a list did not load in time\n", stderr);
    QTest::qWait(800); // the page fades in
}

} // namespace

// The client reaches the server through a forwarding proxy. That lets the last block cut the
// connection while the client keeps the same address and its signed-in state.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    if (argc < 2) {
        std::fputs("usage: deskshots <folder> [width height]\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The size counts only when both numbers are given. "out 1024 768" makes argc 4, the size 1024
    // by 768 and the suffix "-1024x768", so the first picture is complaints-1024x768.png. With a
    // width alone argc is 3, and the default size is used without a suffix.
    const QSize size
        = argc >= 4 ? QSize(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt()) : QSize(1280, 820);
    const QString suffix = argc >= 4 ? u"-%1x%2"_s.arg(size.width()).arg(size.height()) : QString();
    DemoServer server;
    if (!server.start()) {
        std::fputs(qPrintable(server.log()), stderr);
        return 1;
    }
    ForwardingProxy proxy;
    if (!proxy.listen())
        return 1;
    // The server's port is known only once it has started.
    proxy.setUpstreamPort(quint16(server.port()));
    QTemporaryDir clientFolder;
    CoreStores client(proxy.apiBaseUrl(), clientFolder.path());
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(server.emailFor(u"director"_s), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok())
        return 1;
    // The pages below are built with client.school, so the school of the signed-in user is set
    // first. Without a user or a school this passes an empty object.
    client.school.setSchool(client.auth.user().value_or(QJsonObject {}).value(u"school"_s).toObject());
    const auto save = [&](QWidget &page, const QString &name) {
        QApplication::processEvents();
        page.grab().save(folder.filePath(name + suffix + u".png"_s));
    };

    {
        ComplaintsPage page(client.api, client.queue, client.school, u"director"_s);
        page.resize(size);
        page.show();
        settle(page);
        save(page, u"complaints"_s);
        page.openThread(page.table()->recordShown(0));
        // Gives the thread dialog time to appear before the grab.
        QTest::qWait(200);
        save(page, u"complaints-thread"_s);
    }
    {
        ActivityLogPage page(client.api, client.queue, client.school);
        page.resize(size);
        page.show();
        settle(page);
        save(page, u"activity-log"_s);
    }
    {
        BranchesPage page(client.api, client.queue, client.school);
        page.resize(size);
        page.show();
        settle(page);
        save(page, u"branches"_s);
        page.addButton()->click();
        // The address has no @ sign, so the picture shows how the form answers Save with such an
        // entry.
        page.addDialog()->modal()->findChild<QLineEdit *>(u"branchEmail"_s)->setText(u"lekki.school"_s);
        page.addDialog()->modal()->findChild<QLineEdit *>(u"branchName"_s)->setText(u"Ajah Campus"_s);
        page.addDialog()->saveButton()->click();
        QTest::qWait(200);
        save(page, u"branches-add"_s);
        // Closed so that the form does not cover the offline picture.
        page.addDialog()->closeAndClear();

        // Offline, a search the computer never loaded is not shown as the first page.
        proxy.setUpstreamPort(0);
        // The upstream port is already 0 and the server now ends too, while the page keeps what it
        // loaded before.
        server.terminate();
        page.searchField()->setText(u"Ibadan"_s);
        // The search is sent only after a typing pause. Without waiting 100 ms longer than that
        // pause, settle() could find no load running and return before the search had begun.
        QTest::qWait(BranchRules::searchPauseMs + 100);
        settle(page);
        save(page, u"branches-offline-search"_s);
    }
    return 0;
}
