#pragma once

#include "admin/branches/branchrules.h"
#include "kit/listload.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>

class ApiClient;
class BranchDialog;
class ButtonSpinner;
class CardGrid;
class ErrorBanner;
class MutationQueue;
class OfflineNotice;
class PaginationBar;
class QLabel;
class QLineEdit;
class QPushButton;
class SchoolStore;
class WaitingStrip;
class WriteNotice;

// The school's campuses, a page at a time as the server pages and searches them: the
// school's campus figures, a card per campus, and adding, editing, deleting a satellite and
// moving the main campus (after asking).
class BranchesPage final : public QWidget
{
    Q_OBJECT

public:
    BranchesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

    CardGrid *grid() const { return m_grid; }
    PaginationBar *paginationBar() const { return m_pagination; }
    QLineEdit *searchField() const { return m_search; }
    BranchDialog *addDialog() const { return m_addDialog; }
    BranchDialog *editDialog() const { return m_editDialog; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *syncButton() const { return m_sync; }
    ErrorBanner *errorBanner() const { return m_error; }
    OfflineNotice *offlineNotice() const { return m_offline; }
    WriteNotice *writeNotice() const { return m_written; }
    // The figures as shown: campuses, the note under them, students, staff, and "Showing x of y".
    QStringList figuresShown() const;

    void askToDelete(const QJsonObject &branch);
    void askToMakeMain(const QJsonObject &branch);
    void openEdit(const QJsonObject &branch);

private:
    QWidget *makeFigures();
    QLabel *addFigure(QWidget *row, const QString &title, QLabel **note);
    void showPage();
    void onSearchSettled();
    void reportRefusal(const QString &text);
    // A yes/no box; `then` runs on yes.
    void ask(const QString &title, const QString &question, std::function<void()> then);
    void showWritten(const WriteOutcome &outcome);

    QCoro::Task<> addBranch();
    QCoro::Task<> editBranch();
    QCoro::Task<> runRowWrite(WriteDescriptor write, QString refusalFallback);

    ApiClient &m_api;
    MutationQueue &m_queue;
    SchoolStore &m_school;
    int m_page = 1;
    int m_pageSize = BranchRules::firstPageSize;
    QString m_searchText;
    QString m_editedId;
    ListLoad m_load;
    quint64 m_readsStarted = 0;
    int m_loadsRunning = 0;
    QTimer m_searchPause;

    QPushButton *m_sync;
    ButtonSpinner *m_syncSpinner;
    QPushButton *m_add;
    QLabel *m_campuses;
    QLabel *m_campusNote;
    QLabel *m_students;
    QLabel *m_staff;
    QLineEdit *m_search;
    QLabel *m_showing;
    ErrorBanner *m_error;
    OfflineNotice *m_offline;
    WriteNotice *m_written;
    WaitingStrip *m_waiting;
    CardGrid *m_grid;
    PaginationBar *m_pagination;
    BranchDialog *m_addDialog;
    BranchDialog *m_editDialog;
};
