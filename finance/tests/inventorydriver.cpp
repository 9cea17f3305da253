/*
 * Operates the inventory page through its table, dialogs and buttons, and waits by polling while
 * the event loop runs. A usual sequence is settle(), rowWith() to find a row, action() to get its
 * button, then saveStock() and saveDone(). Row numbers refer to the rows shown at that moment, so
 * look them up again once the table has changed.
 */
#include "finance/tests/inventorydriver.h"

#include "finance/inventory/inventorypage.h"
#include "finance/inventory/itemdialog.h"
#include "finance/inventory/stockdialog.h"
#include "kit/confirmdialog.h"
#include "kit/modaldialog.h"
#include "kit/recordtable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace InventoryDriver {

bool settle(const InventoryPage &page)
{
    return QTest::qWaitFor([&page] { return page.loadsRunning() == 0; }, 15000);
}

int rowWith(const InventoryPage &page, const QString &name)
{
    // The name must equal the text of column 0 exactly; the first match wins.
    for (int row = 0; row < page.table()->rowsShown(); ++row) {
        if (page.table()->textShown(row, 0) == name)
            return row;
    }
    return -1;
}

QPushButton *action(const InventoryPage &page, int row, const QString &name)
{
    // The row must have a widget in column 6. A name that no button there bears gives null.
    return page.table()->widgetShown(row, 6)->findChild<QPushButton *>(name);
}

void saveStock(InventoryPage &page, const QString &quantity, const QString &issuedTo, const QString &note)
{
    ModalDialog *modal = page.stockDialog()->modal();
    modal->findChild<QLineEdit *>(u"stockQuantity"_s)->setText(quantity);
    modal->findChild<QLineEdit *>(u"stockIssuedTo"_s)->setText(issuedTo);
    modal->findChild<QLineEdit *>(u"stockNote"_s)->setText(note);
    // The click does not wait for the outcome; saveDone() does.
    page.stockDialog()->saveButton()->click();
}

bool saveDone(const InventoryPage &page)
{
    const QList<const FormDialog *> forms { page.itemDialog(), page.stockDialog(), page.deleteDialog() };
    return QTest::qWaitFor(
        [forms] {
            for (const FormDialog *form : forms) {
                // An open form holds up the wait while it is saving, and also while it shows no
                // error, so a save that has not reported yet is not taken for finished.
                if (form->isOpen() && (form->isSaving() || form->error().isEmpty()))
                    return false;
            }
            return true;
        },
        15000);
}

} // namespace InventoryDriver
