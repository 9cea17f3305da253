#pragma once

#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class AddClassDialog;
class BulkArmsDialog;
class CardGrid;
class EditClassDialog;
class FormMasterDialog;
class QComboBox;
class QLineEdit;
class SchoolStore;
class WaitingStrip;

// Classes and their arms as a grid of cards, searched and filtered by section in memory;
// adding one arm or many, editing, deleting, and choosing each arm's form master.
class ClassesPage final : public ScreenPage
{
    Q_OBJECT

public:
    ClassesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent = nullptr);

    // Loads every list; showLoading puts the grid's loading text up meanwhile.
    QCoro::Task<> reloadAll(bool showLoading);
    // The arms as shown: each with the form master the history names.
    const QJsonArray &classes() const { return m_classes; }
    // The teachers the form-master form offers.
    const QJsonArray &teachers() const { return m_teachers; }

    CardGrid *grid() const { return m_grid; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *sectionFilter() const { return m_sectionFilter; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *bulkButton() const { return m_bulk; }
    AddClassDialog *addDialog() const { return m_addDialog; }
    BulkArmsDialog *bulkDialog() const { return m_bulkDialog; }
    EditClassDialog *editDialog() const { return m_editDialog; }
    FormMasterDialog *formMasterDialog() const { return m_formMasterDialog; }
    WaitingStrip *waitingStrip() const { return m_waiting; }

    void askToDelete(const QJsonObject &schoolClass);
    void openEdit(const QJsonObject &schoolClass);
    void openFormMaster(const QJsonObject &schoolClass);

private:
    QWidget *makeFilterBar();
    void applyFilter();
    void offerSections();
    void showErrorAndNotice();

    QCoro::Task<> loadClasses(bool showLoading);
    // A choice list for the forms: kept as it was when its read fails.
    QCoro::Task<> loadChoices(ListRequest request, QJsonArray ClassesPage::*target);
    QCoro::Task<> loadTeachers();
    QCoro::Task<> saveClass();
    QCoro::Task<> saveBulk();
    QCoro::Task<> saveEdit();
    QCoro::Task<> saveFormMaster();
    // A form's write, then the classes again.
    QCoro::Task<> sendClassForm(FormDialog *form, WriteDescriptor write, QString refusalFallback);
    QCoro::Task<> deleteClass(QJsonObject schoolClass);

    QPushButton *m_bulk;
    QPushButton *m_add;
    QLineEdit *m_search;
    QComboBox *m_sectionFilter;
    WaitingStrip *m_waiting;
    CardGrid *m_grid;
    AddClassDialog *m_addDialog;
    BulkArmsDialog *m_bulkDialog;
    EditClassDialog *m_editDialog;
    FormMasterDialog *m_formMasterDialog;

    ListLoad m_classesLoad;
    QJsonArray m_classes;
    QJsonArray m_sections;
    QJsonArray m_teachers;
    QJsonArray m_sessions;
    QJsonArray m_terms;
};
