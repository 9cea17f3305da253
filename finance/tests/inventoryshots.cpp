// Pictures of the stock register for the documentation: signs in to a freshly seeded
// reference server and saves the screen, and its item and issue dialogs, as PNG.
//     inventoryshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "finance/inventory/inventorypage.h"
#include "finance/inventory/itemdialog.h"
#include "finance/inventory/stockdialog.h"
#include "finance/tests/inventorydriver.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"
#include "testsupport/shotrig.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    ShotRig rig(argc, argv);
    if (const int failed = rig.start("usage: inventoryshots <folder>\n"))
        return failed;
    CoreStores *client = rig.signIn(u"finance-officer"_s);
    if (!client)
        return 1;
    const auto save = [&rig](QWidget &page, const QString &name) {
        QTest::qWait(300);
        rig.save(page, name);
    };

    InventoryPage page(client->api, client->queue, client->school);
    page.resize(1280, 820);
    page.show();
    InventoryDriver::settle(page);
    save(page, u"inventory.png"_s);
    for (int row = 0; row < page.table()->rowsShown(); ++row) {
        if (!page.table()->recordShown(row).value(u"movements"_s).toArray().isEmpty()) {
            InventoryDriver::action(page, row, u"editItem"_s)->click();
            break;
        }
    }
    save(page, u"inventory-item.png"_s);
    page.itemDialog()->closeAndClear();
    InventoryDriver::action(page, 0, u"issueItem"_s)->click();
    InventoryDriver::saveStock(page, u"100000"_s, u"JSS 1 Gold"_s);
    save(page, u"inventory-issue.png"_s);
    return 0;
}
