// Pictures of the staff directory for the documentation: signs in to a freshly seeded reference
// server as the director and saves the directory and its member form as PNG.
//     staffshots <folder> [width height]      (with QT_QPA_PLATFORM=offscreen)
#include "kit/theme.h"
#include "people/staff/staffdialog.h"
#include "people/staff/staffpage.h"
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

// Drives a StaffPage through a client signed in to a DemoServer that it starts itself, and grabs
// the widget twice: once its loads have finished, and again after the add button is clicked. The
// sign-in comes before the page is built, because the page is given the signed-in user when
// constructed. The exit code is 2 without a folder argument and 1 when the server, the sign-in or
// the loading fails.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    if (argc < 2) {
        std::fputs("usage: staffshots <folder> [width height]\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // A width without a height is ignored: argc is then 3, so the size stays 1280 by 900. Text
    // that is no number gives 0.
    const QSize size = argc >= 4
        ? QSize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt())
        : QSize(1280, 900);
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
    const auto save = [&folder](QWidget &page, const QString &name) {
        // Waiting runs the event loop, so layout and painting still pending after a click are done
        // before the grab.
        QTest::qWait(300);
        QApplication::processEvents();
        page.grab().save(folder.filePath(name));
    };
    StaffPage page(client.api, client.queue, client.school, client.auth.user().value_or(QJsonObject()));
    page.resize(size);
    page.show();
    if (!QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000))
        return 1;
    save(page, u"staff-directory.png"_s);
    page.addButton()->click();
    save(page, u"staff-form.png"_s);
    return 0;
}
