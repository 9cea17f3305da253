#pragma once

#include "kit/listload.h"
#include "kit/screenpage.h"
#include "people/students/studentsrules.h"

#include <QCoroTask>

class ClassMoveDialog;
class ConfirmDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class RecordTable;
class SchoolStore;
class SignInDetailsDialog;
class StudentFormDialog;
class StudentImportDialog;
class StudentProfileDialog;
class WaitingStrip;

// The student directory: every student of the school (paged through the server's list until
// its total is loaded), searched and filtered in memory; enrolment, edits, status, promotion,
// graduation, password resets, import from a spreadsheet and the roster export.
class StudentsPage final : public ScreenPage
{
    Q_OBJECT

public:
    StudentsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    // Loads the students, the classes and the sessions; showLoading puts the loading face up.
    QCoro::Task<> reloadAll(bool showLoading);
    const QJsonArray &students() const { return m_students; }
    QJsonArray filteredStudents() const;
    // Writes the roster of the filtered list; the error when it could not be written.
    std::optional<QString> exportRoster(const QString &path) const;

    RecordTable *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *classFilter() const { return m_classFilter; }
    QComboBox *genderFilter() const { return m_genderFilter; }
    QLabel *partialNotice() const { return m_partial; }
    StudentFormDialog *studentDialog() const { return m_studentDialog; }
    ClassMoveDialog *promotionDialog() const { return m_promotionDialog; }
    ClassMoveDialog *graduationDialog() const { return m_graduationDialog; }
    StudentImportDialog *importDialog() const { return m_importDialog; }
    StudentProfileDialog *profileDialog() const { return m_profile; }
    ConfirmDialog *resetDialog() const { return m_resetDialog; }
    SignInDetailsDialog *signInDetailsDialog() const { return m_signInDetails; }
    QPushButton *headerButton(const QString &objectName) const;

private:
    QWidget *makeFilters();
    void applyFilter();
    void showLists();
    void onExportClicked();
    // A reset needs the server now, and asks first.
    void askReset(const QJsonObject &student);
    // Graduation asks first, over its form.
    void askGraduation();

    QCoro::Task<> loadStudents(bool showLoading);
    QCoro::Task<> loadClasses();
    QCoro::Task<> loadSessions();
    QCoro::Task<> saveStudent();
    QCoro::Task<> saveImport();
    QCoro::Task<> promote();
    QCoro::Task<> graduate();
    QCoro::Task<> toggleStatus(QJsonObject student);
    QCoro::Task<> resetPassword();

    SchoolStore &m_school;

    QLineEdit *m_search;
    QComboBox *m_classFilter;
    QComboBox *m_genderFilter;
    QLabel *m_partial;
    WaitingStrip *m_waiting;
    RecordTable *m_table;
    StudentFormDialog *m_studentDialog;
    ClassMoveDialog *m_promotionDialog;
    ClassMoveDialog *m_graduationDialog;
    StudentImportDialog *m_importDialog;
    StudentProfileDialog *m_profile;
    ConfirmDialog *m_resetDialog;
    SignInDetailsDialog *m_signInDetails;

    QJsonArray m_students;
    QJsonArray m_classes;
    QJsonArray m_sessions;
    ListLoad m_firstPage;
};
