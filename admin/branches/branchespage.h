#pragma once

#include "admin/branches/branchrules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QTimer>

class BranchDialog;
class CardGrid;
class PaginationBar;
class QLabel;
class QLineEdit;
class SchoolStore;
class WaitingStrip;

// The school's campuses, a page at a time as the server pages and searches them: the
// school's campus figures, a card per campus, and adding, editing, deleting a satellite and
// moving the main campus (after asking).
class BranchesPage final : public ScreenPage
{
    Q_OBJECT

public:
    BranchesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    CardGrid *grid() const { return m_grid; }
    PaginationBar *paginationBar() const { return m_pagination; }
    QLineEdit *searchField() const { return m_search; }
    BranchDialog *addDialog() const { return m_addDialog; }
    BranchDialog *editDialog() const { return m_editDialog; }
    QPushButton *addButton() const { return m_add; }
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
    // A yes/no box; `then` runs on yes.
    void ask(const QString &title, const QString &question, std::function<void()> then);

    QCoro::Task<> addBranch();
    QCoro::Task<> editBranch();
    // A row action's write, then the page again.
    QCoro::Task<> sendRowWrite(WriteDescriptor write, QString refusalFallback);

    SchoolStore &m_school;
    int m_page = 1;
    int m_pageSize = BranchRules::firstPageSize;
    QString m_searchText;
    QString m_editedId;
    ListLoad m_load;
    quint64 m_readsStarted = 0;
    QTimer m_searchPause;

    QPushButton *m_add;
    QLabel *m_campuses;
    QLabel *m_campusNote;
    QLabel *m_students;
    QLabel *m_staff;
    QLineEdit *m_search;
    QLabel *m_showing;
    WaitingStrip *m_waiting;
    CardGrid *m_grid;
    PaginationBar *m_pagination;
    BranchDialog *m_addDialog;
    BranchDialog *m_editDialog;
};
