#pragma once

#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>

class ConfirmDialog;
class FigureRow;
class FormDialog;
class ItemDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordTable;
class SchoolStore;
class StockDialog;
class WaitingStrip;

// The school's stock register: items with their stock, value and status, restocked,
// issued, edited and deleted; the server keeps the quantities and their movements.
class InventoryPage final : public ScreenPage
{
    Q_OBJECT

public:
    InventoryPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    RecordTable *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    // "Items tracked", "Total value", "Low stock", "Out of stock", as shown.
    QStringList summaryFigures() const;
    ItemDialog *itemDialog() const { return m_itemDialog; }
    StockDialog *stockDialog() const { return m_stockDialog; }
    ConfirmDialog *deleteDialog() const { return m_deleteDialog; }
    QPushButton *addButton() const { return m_add; }

private:
    void showSummary();
    QCoro::Task<> saveItem();
    QCoro::Task<> saveStock();
    QCoro::Task<> removeItem();
    // Sends a form's write; "Item added." when sent (then the list reloads), or that it
    // waits on this computer.
    QCoro::Task<> send(FormDialog *form, WriteDescriptor write, QString done);

    QPushButton *m_add;
    FigureRow *m_figures;
    QLineEdit *m_search;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    ItemDialog *m_itemDialog;
    StockDialog *m_stockDialog;
    ConfirmDialog *m_deleteDialog;
    ListLoad m_load;
};
