/*
 * Builds the stock register's screen and runs its reads and writes. The last list read is kept in
 * m_load, and both the table's rows and the four figures are filled from it, so they agree. A
 * submitted dialog goes through saveItem, saveStock or removeItem, which turn its values into a
 * write and pass it to send. Once a write has gone through, send calls reload, which replaces the
 * rows and the figures together. The search only sets the table's matcher: it reads nothing again
 * and leaves the figures alone.
 */
#include "finance/inventory/inventorypage.h"

#include "finance/figurerow.h"
#include "finance/inventory/inventorycells.h"
#include "finance/inventory/inventoryrules.h"
#include "finance/inventory/itemdialog.h"
#include "finance/inventory/stockdialog.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// All widgets and connections are made before the closing reload, because that coroutine uses the
// banner and the table before its first wait.
InventoryPage::InventoryPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : ScreenPage(
        api, queue,
        { u"▣"_s, u"Inventory"_s, u"Textbooks, uniforms, lab equipment and other school property"_s }, parent)
{
    setObjectName(u"inventoryPage"_s);
    m_add = addCreateAction(u"addItem"_s, u" Add item"_s);
    addErrorBanner();
    addWriteNotice();
    addOfflineNotice();
    // The titles' positions are the card numbers that showSummary writes to, so a change of order
    // here needs the same change there.
    m_figures = new FigureRow({ u"Items tracked"_s, u"Total value"_s, u"Low stock"_s, u"Out of stock"_s },
                              false, this);
    shell()->addWidget(m_figures);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"inventorySearch"_s);
    m_search->setPlaceholderText(u"Search item or location…"_s);
    m_search->setClearButtonEnabled(true);
    shell()->addWidget(m_search);
    m_waiting = new WaitingStrip(queue, InventoryRules::itemsListName, this);
    shell()->addWidget(m_waiting);

    m_itemDialog = new ItemDialog(this);
    m_stockDialog = new StockDialog(this);
    m_deleteDialog = new ConfirmDialog(this, u"Delete item?"_s, u"Delete"_s);

    // Filled by position, in the order restock, issue, edit, remove. All four have the same
    // signature, so a swapped pair would still compile.
    InventoryCells::RowActions actions {
        [this](const QJsonObject &item) { m_stockDialog->openFor(StockDialog::Kind::Restock, item); },
        [this](const QJsonObject &item) { m_stockDialog->openFor(StockDialog::Kind::Issue, item); },
        [this](const QJsonObject &item) { m_itemDialog->openFor(item); },
        [this](const QJsonObject &item) {
            // The item goes along with the question, because removeItem takes the record to delete
            // from the dialog and not from the table.
            m_deleteDialog->ask(
                u"“%1” will be removed from the register."_s.arg(item.value("itemName"_L1).toString()), item);
        },
    };
    m_table = new RecordTable({ u"Loading inventory…"_s, u"No items"_s,
                                u"Add the school's textbooks, uniforms and equipment to track stock."_s },
                              InventoryCells::columns(actions), this);
    // Every matching item is a row: a school's register fits in the one list read.
    m_table->setPageSize(500);
    // Tab goes on to the row buttons and past the table, not from cell to cell; the arrows move in it.
    m_table->view()->setTabKeyNavigation(false);
    shell()->addWidget(m_table);
    shell()->contentLayout()->addStretch();

    connect(m_add, &QPushButton::clicked, this, [this] { m_itemDialog->openForNew(); });
    // The matcher holds its own copy of the text, since it is used long after the signal's
    // argument has gone.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_table->setMatcher([text](const QJsonObject &item) { return InventoryRules::matches(item, text); });
    });
    connect(m_itemDialog, &FormDialog::submitted, this, [this] { saveItem(); });
    connect(m_stockDialog, &FormDialog::submitted, this, [this] { saveStock(); });
    connect(m_deleteDialog, &FormDialog::submitted, this, [this] { removeItem(); });
    // Watches the same path that reload reads. These reloads pass false, so the present rows stay
    // on view until the new ones arrive.
    auto *refresh = new ListRefresh(queue, school, { InventoryRules::itemsList().path }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });

    // Fills the cards from the still empty m_load, as reload does not reach them until its read
    // has returned.
    showSummary();
    reload(true);
}

// Numbers follow the user's locale: 1250 items read "1,250" in English.
void InventoryPage::showSummary()
{
    const InventoryRules::Summary summary = InventoryRules::summarise(m_load.records);
    m_figures->setFigure(0, QLocale().toString(summary.items));
    m_figures->setFigure(1, InventoryRules::money(summary.value));
    m_figures->setFigure(2, QLocale().toString(summary.lowStock));
    m_figures->setFigure(3, QLocale().toString(summary.outOfStock));
}

QStringList InventoryPage::summaryFigures() const
{
    return m_figures->figures();
}

// After the wait, screenGone must be asked before any member is touched, as the page may have been
// closed during the read.
QCoro::Task<> InventoryPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    // Takes away the message of an earlier read, so that it does not stand while this one runs.
    errorBanner()->setMessage({});
    if (showLoading)
        m_table->showLoading();
    auto reading = loadList(api(), InventoryRules::itemsList());
    ListLoad load = co_await reading;
    if (running.screenGone())
        co_return;
    // A failure empties the list, under the banner.
    m_load = std::move(load);
    m_table->setRecords(m_load.records);
    errorBanner()->setMessage(m_load.error);
    offlineNotice()->showFor(m_load.fromOfflineCache, m_load.cachedAt);
    showSummary();
}

// An empty item id marks a new item and leads to an add; any other id leads to an edit of that
// item.
QCoro::Task<> InventoryPage::saveItem()
{
    const InventoryRules::ItemForm form = m_itemDialog->values();
    const QString itemId = m_itemDialog->itemId();
    if (itemId.isEmpty())
        co_await send(m_itemDialog, InventoryRules::addWrite(form), u"Item added"_s);
    else
        co_await send(m_itemDialog, InventoryRules::editWrite(itemId, form), u"Item updated"_s);
}

// The whole item goes into the write, not just its id. The recipient is read for an issue only.
QCoro::Task<> InventoryPage::saveStock()
{
    const QJsonObject item = m_stockDialog->item();
    if (m_stockDialog->kind() == StockDialog::Kind::Restock)
        co_await send(m_stockDialog,
                      InventoryRules::restockWrite(item, m_stockDialog->quantity(), m_stockDialog->note()),
                      u"Restock recorded"_s);
    else
        co_await send(m_stockDialog,
                      InventoryRules::issueWrite(item, m_stockDialog->quantity(), m_stockDialog->issuedTo(),
                                                 m_stockDialog->note()),
                      u"Items issued"_s);
}

QCoro::Task<> InventoryPage::removeItem()
{
    co_await send(m_deleteDialog, InventoryRules::deleteWrite(m_deleteDialog->record()), u"Item deleted"_s);
}

QCoro::Task<> InventoryPage::send(FormDialog *form, WriteDescriptor write, QString done)
{
    // "Item added" becomes "Item added." for a sent write, and "Item added on this computer. It
    // will sync when you are back online." for one that is kept. So the text passed in must have
    // no full stop.
    auto sending
        = sendFormWrite(form, std::move(write), u"The change could not be saved."_s,
                        done + u" on this computer. It will sync when you are back online."_s, done + u'.');
    // With no outcome at all the list is not read again either.
    const std::optional<WriteOutcome> outcome = co_await sending;
    // A kept change is not read back: the quantities shown stay as last read until the queue has sent it.
    if (outcome && !outcome->pending)
        co_await reload(false);
}
