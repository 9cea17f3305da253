#pragma once

#include <QString>

class InventoryPage;
class QPushButton;

// Drives the stock register as a user would.
namespace InventoryDriver {

bool settle(const InventoryPage &page);
// The row showing this item name, or -1.
int rowWith(const InventoryPage &page, const QString &name);
// A row's action button: "restockItem", "issueItem", "editItem" or "deleteItem".
QPushButton *action(const InventoryPage &page, int row, const QString &name);
// Fills the open stock dialog and saves it.
void saveStock(InventoryPage &page, const QString &quantity, const QString &issuedTo = {},
               const QString &note = {});
// Waits until every form is closed or shows a problem.
bool saveDone(const InventoryPage &page);

} // namespace InventoryDriver
