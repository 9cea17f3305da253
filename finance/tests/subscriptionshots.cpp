// Pictures of the subscription screen for the documentation: signs in as the director of a freshly
// seeded reference server and saves the screen and the renewal dialog with its link as PNG.
//     subscriptionshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "finance/subscription/renewdialog.h"
#include "finance/subscription/subscriptionpage.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    if (argc < 2) {
        std::fputs("usage: subscriptionshots <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    DemoServer server;
    if (!server.start()) {
        std::fputs(qPrintable(server.log()), stderr);
        return 1;
    }
    QTemporaryDir clientFolder;
    CoreStores client(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(server.port())), clientFolder.path());
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(server.emailFor(u"director"_s), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok())
        return 1;
    const auto save = [&folder](QWidget &window, const QString &name) {
        QTest::qWait(300);
        QApplication::processEvents();
        window.grab().save(folder.filePath(name));
    };

    QWidget window;
    // Pictures never open a browser.
    SubscriptionPage page(
        client.api, client.queue, client.school, [](const QUrl &) { return true; }, &window);
    window.resize(1366, 768);
    page.resize(1366, 768);
    window.show();
    const auto settled
        = [&page] { return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000); };
    if (!settled())
        return 1;
    save(window, u"subscription.png"_s);

    page.renewButton()->click();
    page.renewDialog()->saveButton()->click();
    if (!QTest::qWaitFor([&page] { return page.renewDialog()->openButton()->isVisibleTo(&page); }, 15000)
        || !settled())
        return 1;
    save(window, u"subscription-renewal.png"_s);
    return 0;
}
