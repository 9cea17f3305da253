#pragma once

#include "kit/listload.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class ConfirmDialog;
class ErrorBanner;
class FigureRow;
class FormDialog;
class ItemDialog;
class MutationQueue;
class OfflineNotice;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordTable;
class SchoolStore;
class StockDialog;
class WaitingStrip;
class WriteNotice;
struct WriteDescriptor;

// The school's stock register: items with their stock, value and status, restocked,
// issued, edited and deleted; the server keeps the quantities and their movements.
class InventoryPage final : public QWidget
{
    Q_OBJECT

public:
    InventoryPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

    RecordTable *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    // "Items tracked", "Total value", "Low stock", "Out of stock", as shown.
    QStringList summaryFigures() const;
    ItemDialog *itemDialog() const { return m_itemDialog; }
    StockDialog *stockDialog() const { return m_stockDialog; }
    ConfirmDialog *deleteDialog() const { return m_deleteDialog; }
    QPushButton *addButton() const { return m_add; }
    ErrorBanner *errorBanner() const { return m_error; }
    OfflineNotice *offlineNotice() const { return m_offline; }
    WriteNotice *writeNotice() const { return m_written; }

private:
    void showSummary();
    QCoro::Task<> saveItem();
    QCoro::Task<> saveStock();
    QCoro::Task<> removeItem();
    // Sends a form's write; "Item added." when sent (then the list reloads), or that it
    // waits on this computer.
    QCoro::Task<> send(FormDialog *form, WriteDescriptor write, QString done);

    ApiClient &m_api;
    MutationQueue &m_queue;

    QPushButton *m_add;
    ErrorBanner *m_error;
    WriteNotice *m_written;
    OfflineNotice *m_offline;
    FigureRow *m_figures;
    QLineEdit *m_search;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    ItemDialog *m_itemDialog;
    StockDialog *m_stockDialog;
    ConfirmDialog *m_deleteDialog;
    ListLoad m_load;
    int m_loadsRunning = 0;
};
