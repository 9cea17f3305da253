#pragma once

#include "assessment/scoresheet/scoresheetrules.h"
#include "kit/unsavedwork.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class ButtonSpinner;
class ErrorBanner;
class MutationQueue;
class PageHeader;
class PaginationBar;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;
class QTableView;
class SchoolStore;
class ScoreSheetModel;
class WorkspaceStore;
class WriteNotice;

// One subject's score sheet in one class arm (the `results` tab opened with a subject class):
// the students' CA and exam scores, their totals and grades, the class summary, the save, and the
// exchange with a spreadsheet. A sheet with any score out of range is not saved, and the page asks
// before edits that are not saved yet are dropped.
class ScoreSheetPage final : public QWidget, public UnsavedWork
{
    Q_OBJECT

public:
    ScoreSheetPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, WorkspaceStore &workspace,
                   const QString &tabId, QWidget *parent = nullptr);

    // The subject class a tab was opened to show; empty for the results list.
    static QString subjectClassIn(const WorkspaceStore &workspace, const QString &tabId);

    bool hasUnsavedWork() const override { return m_unsaved; }
    void askBeforeLeaving(std::function<void()> leave) override;

    QCoro::Task<> load();
    QCoro::Task<> save();
    // Takes the scores of a workbook; a file that is not one leaves the sheet as it was.
    void importFrom(const QString &path);
    std::optional<QString> exportTo(const QString &path) const;

    int loadsRunning() const { return m_loadsRunning; }
    bool isSaving() const { return m_saving; }
    ScoreSheetModel *model() const { return m_model; }
    // Shows the rows of one page (12 at first) of what the search keeps.
    QTableView *table() const { return m_table; }
    PaginationBar *pager() const { return m_pager; }
    QPushButton *saveButton() const { return m_save; }
    QLineEdit *searchField() const { return m_search; }
    ErrorBanner *loadError() const { return m_loadError; }
    ErrorBanner *saveError() const { return m_saveError; }
    WriteNotice *writeNotice() const { return m_written; }
    QLabel *importReport() const { return m_importReport; }
    QLabel *rangeWarning() const { return m_rangeWarning; }
    QString summaryText() const;
    QString subjectClassId() const { return m_subjectClassId; }

private:
    QWidget *makeSummary();
    void onTabsChanged();
    void onImportClicked();
    void onExportClicked();
    void showSheet();
    void showPage(int page);
    // The summary, the save button and the range warning follow every edit.
    void showFigures();
    int caCount() const;

    ApiClient &m_api;
    MutationQueue &m_queue;
    SchoolStore &m_school;
    WorkspaceStore &m_workspace;
    QString m_tabId;
    QString m_subjectClassId;
    std::optional<ScoreSheetRules::Sheet> m_sheet;
    int m_caCount = 0; // as the server's reply said; 0 until a sheet is read
    bool m_unsaved = false;
    bool m_saving = false;
    int m_loadsRunning = 0;

    PageHeader *m_header;
    QPushButton *m_save;
    ButtonSpinner *m_saveSpinner;
    QPushButton *m_import;
    QPushButton *m_export;
    ErrorBanner *m_loadError;
    ErrorBanner *m_saveError;
    WriteNotice *m_written;
    QLabel *m_importReport;
    QLabel *m_rangeWarning;
    QLabel *m_average;
    QLabel *m_highest;
    QLabel *m_passRate;
    QLineEdit *m_search;
    QStackedWidget *m_faces;
    QTableView *m_table;
    ScoreSheetModel *m_model;
    QSortFilterProxyModel *m_filter;
    QSortFilterProxyModel *m_pageSlice;
    QWidget *m_sheetFace;
    PaginationBar *m_pager;
};
