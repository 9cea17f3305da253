/*
 * Registers four editors that reopen a refused stock register write in its dialog and turn the
 * corrected dialog back into a write. The keys are the ones InventoryRules::writeKinds() gives its
 * kinds, so they must stay equal. Adding and editing share ItemDialog, restocking and issuing
 * share StockDialog, and the writes are built by the same InventoryRules functions the page uses.
 */
#include "finance/inventory/inventoryeditors.h"

#include "finance/inventory/inventoryrules.h"
#include "finance/inventory/itemdialog.h"
#include "finance/inventory/stockdialog.h"
#include "kit/correctionchoices.h"
#include "kit/writeeditors.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Twelve significant digits keep large amounts readable: 1500000 stays "1500000", where the
// default six would give "1.5e+06". A missing field gives "0".
QString sentNumber(const QJsonObject &sent, QLatin1StringView field)
{
    return QString::number(sent.value(field).toDouble(), 'g', 12);
}

// The write carries the item's name; what is in stock now comes with the register, so an issue is
// checked against it as the screen checks it.
void fillStock(StockDialog &dialog, ApiClient &api, StockDialog::Kind kind,
               const WriteEditors::Refused &refused)
{
    const QJsonObject &sent = refused.payload;
    QJsonObject item = refused.snapshot;
    // The stock writes take the id for their path from the item's "_id", which the snapshot does
    // not carry.
    item.insert(u"_id"_s, refused.recordId);
    const bool restock = kind == StockDialog::Kind::Restock;
    // The two writes name their fields differently: a restock sends "addedQuantity" and "notes",
    // an issue "quantity" and "note". A restock has no "issuedTo", so that text comes out empty.
    dialog.fill(kind, item, sentNumber(sent, restock ? "addedQuantity"_L1 : "quantity"_L1),
                sent.value("issuedTo"_L1).toString(),
                sent.value(restock ? "notes"_L1 : "note"_L1).toString());
    // The callback keeps a reference to the dialog, so it must not run once the dialog is gone. It
    // puts the stored record in place of the snapshot but passes back the dialog's own quantity,
    // recipient and note, so typing done meanwhile is kept. If no record has the id, the dialog
    // stays as it was.
    CorrectionChoices::offer(&dialog, api, { InventoryRules::itemsList() },
                             [&dialog, id = refused.recordId](const QList<ListLoad> &loads) {
                                 for (const QJsonValue &stored : loads.first().records) {
                                     if (stored["_id"_L1].toString() == id)
                                         dialog.fill(dialog.kind(), stored.toObject(), dialog.quantity(),
                                                     dialog.issuedTo(), dialog.note());
                                 }
                             });
}

} // namespace

namespace InventoryEditors {

// The stock editors keep a reference to the api, so it must outlive the registered editors.
void addTo(WriteEditors &editors, ApiClient &api)
{
    const auto makeItem = [](QWidget *host) { return new ItemDialog(host); };
    editors.add<ItemDialog>(
        u"inventory.add"_s, makeItem,
        [](ItemDialog &dialog, const WriteEditors::Refused &refused) {
            // The empty id marks a new item, as it does in InventoryPage::saveItem().
            dialog.fill({}, InventoryRules::itemFormOf(refused.payload));
        },
        [](const ItemDialog &dialog, const WriteEditors::Refused &) {
            return InventoryRules::addWrite(dialog.values());
        });
    editors.add<ItemDialog>(
        u"inventory.edit"_s, makeItem,
        [](ItemDialog &dialog, const WriteEditors::Refused &refused) {
            // The id goes in here and comes back through itemId() for the write's path. An edit's
            // payload has no quantity, so the form gets "0" for it, which editWrite() does not
            // send.
            dialog.fill(refused.recordId, InventoryRules::itemFormOf(refused.payload));
        },
        [](const ItemDialog &dialog, const WriteEditors::Refused &) {
            return InventoryRules::editWrite(dialog.itemId(), dialog.values());
        });
    const auto makeStock = [](QWidget *host) { return new StockDialog(host); };
    // Serves both stock editors, since fillStock() has already set the dialog's kind.
    const auto stockWrite = [](const StockDialog &dialog, const WriteEditors::Refused &) {
        return dialog.kind() == StockDialog::Kind::Restock
            ? InventoryRules::restockWrite(dialog.item(), dialog.quantity(), dialog.note())
            : InventoryRules::issueWrite(dialog.item(), dialog.quantity(), dialog.issuedTo(), dialog.note());
    };
    editors.add<StockDialog>(
        u"inventory.restock"_s, makeStock,
        [&api](StockDialog &dialog, const WriteEditors::Refused &refused) {
            fillStock(dialog, api, StockDialog::Kind::Restock, refused);
        },
        stockWrite);
    editors.add<StockDialog>(
        u"inventory.issue"_s, makeStock,
        [&api](StockDialog &dialog, const WriteEditors::Refused &refused) {
            fillStock(dialog, api, StockDialog::Kind::Issue, refused);
        },
        stockWrite);
}

} // namespace InventoryEditors
