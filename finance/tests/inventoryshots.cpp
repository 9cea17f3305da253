// Pictures of the stock register for the documentation: signs in to a freshly seeded
// reference server and saves the screen, and its item and issue dialogs, as PNG.
//     inventoryshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "finance/inventory/inventorypage.h"
#include "finance/inventory/itemdialog.h"
#include "finance/inventory/stockdialog.h"
#include "finance/tests/inventorydriver.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "kit/theme.h"
#include "server/tests/demoserver.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

// Returns 2 without a folder argument, 1 when the server or the sign-in fails, and 0 after the
// last picture. The page is a window of its own here, so the pictures show it without a
// surrounding widget.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Theme::apply(application);
    if (argc < 2) {
        std::fputs("usage: inventoryshots <folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    DemoServer server;
    if (!server.start()) {
        std::fputs(qPrintable(server.log()), stderr);
        return 1;
    }
    // Keeps this run's client data apart from any other; declared first, so it outlives the client
    // that uses it.
    QTemporaryDir clientFolder;
    CoreStores client(QUrl(u"http://127.0.0.1:%1/api/v1"_s.arg(server.port())), clientFolder.path());
    QuilloryTest::waitFor(client.cache.hydrate());
    auto signingIn = client.auth.login(server.emailFor(u"finance-officer"_s), DemoServer::testPassword());
    if (!QuilloryTest::waitFor(std::move(signingIn)).ok())
        return 1;
    const auto save = [&folder](QWidget &page, const QString &name) {
        // Lets layouts and repaints finish before the grab.
        QTest::qWait(300);
        QApplication::processEvents();
        page.grab().save(folder.filePath(name));
    };

    InventoryPage page(client.api, client.queue, client.school);
    page.resize(1280, 820);
    page.show();
    InventoryDriver::settle(page);
    save(page, u"inventory.png"_s);
    // Looks for the first item with recorded movements, so the dialog is pictured for an item that
    // has a history. If no item has any, no dialog is opened here.
    for (int row = 0; row < page.table()->rowsShown(); ++row) {
        if (!page.table()->recordShown(row).value(u"movements"_s).toArray().isEmpty()) {
            InventoryDriver::action(page, row, u"editItem"_s)->click();
            break;
        }
    }
    save(page, u"inventory-item.png"_s);
    // Closed before the issue dialog is opened, so the next picture does not contain both.
    page.itemDialog()->closeAndClear();
    InventoryDriver::action(page, 0, u"issueItem"_s)->click();
    // Submits an issue of 100000 units from the first row. The picture follows after the short
    // pause in save(), without a call to saveDone(), and shows whatever state the dialog has
    // reached.
    InventoryDriver::saveStock(page, u"100000"_s, u"JSS 1 Gold"_s);
    save(page, u"inventory-issue.png"_s);
    return 0;
}
