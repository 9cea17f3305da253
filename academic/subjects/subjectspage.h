#pragma once

#include "academic/subjects/subjectsrules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonArray>

class AllocationDialog;
class CardGrid;
class CurriculumImportDialog;
class QLabel;
class QLineEdit;
class QStackedWidget;
class RecordTable;
class SchoolStore;
class SubjectDialog;
class WaitingStrip;
class WorkspaceStore;

// The school's curriculum: the subject directory with its search, add, edit, status and
// spreadsheet import and export; the allocations of subjects to class arms and teachers;
// and the signed-in teacher's own allocations, each opening its score sheet.
class SubjectsPage final : public ScreenPage
{
    Q_OBJECT

public:
    // user: the signed-in staff member's record (its `_id` and `staffType` are read).
    SubjectsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, WorkspaceStore &workspace,
                 const QJsonObject &user, QWidget *parent = nullptr);

    QCoro::Task<> reloadAll(bool showLoading);
    void setPane(SubjectsRules::Pane pane);
    SubjectsRules::Pane pane() const { return m_pane; }
    // Writes every loaded subject to a workbook at path; what went wrong, if anything.
    std::optional<QString> exportTo(const QString &path);

    RecordTable *subjectsTable() const { return m_subjectsTable; }
    RecordTable *allocationsTable() const { return m_allocationsTable; }
    CardGrid *teachingCards() const { return m_teachingCards; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *showingLine() const { return m_showing; }
    QList<QPushButton *> paneButtons() const { return m_chooser; }
    SubjectDialog *subjectDialog() const { return m_subjectDialog; }
    AllocationDialog *allocationDialog() const { return m_allocationDialog; }
    CurriculumImportDialog *importDialog() const { return m_importDialog; }
    QPushButton *addSubjectButton() const { return m_addSubject; }
    QPushButton *assignButton() const { return m_assign; }
    QPushButton *importButton() const { return m_import; }
    WaitingStrip *subjectsWaiting() const { return m_subjectsWaiting; }
    WaitingStrip *allocationsWaiting() const { return m_allocationsWaiting; }

private:
    void addHeaderActions();
    QWidget *makeChooser();
    QWidget *makeDirectoryPane();
    QWidget *makeAllocationsPane();
    QWidget *makeMinePane();
    void showCounts();
    void showLoads();
    void offerChoices();
    void openScoreSheet(const QJsonObject &allocation);
    void onExportClicked();

    // These return tasks that the caller may await or drop. Each load updates the page itself, so
    // a dropped task loses nothing but the moment of its end.
    QCoro::Task<> loadSubjects(bool showLoading);
    QCoro::Task<> loadAllocations(bool showLoading);
    QCoro::Task<> loadMine(bool showLoading);
    QCoro::Task<> loadChoices();
    QCoro::Task<> saveSubject();
    QCoro::Task<> saveAllocation();
    QCoro::Task<> saveImport();
    // Takes the record by value, so the coroutine has its own copy and does not depend on the
    // table's row while it is suspended.
    QCoro::Task<> toggleStatus(QJsonObject subject);

    SchoolStore &m_school;
    WorkspaceStore &m_workspace;
    // Both are read from the user record once, in the constructor. A later change of role does not
    // reach the page.
    QString m_userId;
    QString m_role;
    SubjectsRules::Pane m_pane = SubjectsRules::Pane::Directory;

    QPushButton *m_export;
    QPushButton *m_import;
    QPushButton *m_assign;
    QPushButton *m_addSubject;
    QList<QPushButton *> m_chooser;
    QStackedWidget *m_panes;
    QLineEdit *m_search;
    QLabel *m_showing;
    QLabel *m_allocationsHeading;
    RecordTable *m_subjectsTable;
    RecordTable *m_allocationsTable;
    CardGrid *m_teachingCards;
    WaitingStrip *m_subjectsWaiting;
    WaitingStrip *m_allocationsWaiting;
    SubjectDialog *m_subjectDialog;
    AllocationDialog *m_allocationDialog;
    CurriculumImportDialog *m_importDialog;

    ListLoad m_subjectsLoad;
    ListLoad m_allocationsLoad;
    ListLoad m_mineLoad;
    ListLoad m_sectionsLoad;
    ListLoad m_sessionsLoad;
    ListLoad m_termsLoad;
    ListLoad m_classesLoad;
    ListLoad m_teachersLoad;
    QJsonArray m_allocations; // flattened
    QJsonArray m_mine;
    QJsonArray m_classes;
    QJsonArray m_teachers;
    // Each list's reads are numbered, so a slow earlier read never shows over a later one.
    int m_subjectsReads = 0;
    int m_allocationsReads = 0;
    int m_mineReads = 0;
};
