#pragma once

#include "core/signindetails.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class CardGrid;
class ConfirmDialog;
class QComboBox;
class QLineEdit;
class SchoolStore;
class SignInDetailsDialog;
class StaffDialog;
class StaffImportDialog;
class StaffProfileDialog;
class WaitingStrip;

// The staff directory: the school's staff as cards with search and a role filter; members
// added, edited, activated or deactivated, and their passwords reset, by those the server lets.
class StaffPage final : public ScreenPage
{
    Q_OBJECT

public:
    // user: the signed-in user's record, whose role decides which actions show.
    StaffPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QJsonObject user,
              QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    CardGrid *grid() const { return m_grid; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *roleFilter() const { return m_role; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *importButton() const { return m_import; }
    StaffDialog *staffDialog() const { return m_dialog; }
    StaffImportDialog *importDialog() const { return m_importDialog; }
    StaffProfileDialog *profileDialog() const { return m_profile; }
    ConfirmDialog *statusDialog() const { return m_statusDialog; }
    ConfirmDialog *resetDialog() const { return m_resetDialog; }
    // The last sign-in details shown, one line each.
    SignInDetailsDialog *signInDetailsDialog() const { return m_signInDetails; }

    // Writes every member the search and role filter let through, on every page, to an .xlsx
    // file; what went wrong, or nothing.
    std::optional<QString> exportDirectory(const QString &path) const;

private:
    void filter();
    QList<QJsonObject> filteredStaff() const;
    void onExportClicked();
    QCoro::Task<> saveImport();
    void askReset(const QJsonObject &staff);
    QCoro::Task<> saveStaff();
    QCoro::Task<> toggleStatus();
    QCoro::Task<> resetPassword();
    // A temporary password goes to the user once, in a box they close when handed over.
    void showCredentials(const QList<SignInDetails> &details);

    SchoolStore &m_school;
    QJsonObject m_user;

    QPushButton *m_export;
    QPushButton *m_import;
    QPushButton *m_add;
    QLineEdit *m_search;
    QComboBox *m_role;
    WaitingStrip *m_waiting;
    CardGrid *m_grid;
    StaffDialog *m_dialog;
    StaffImportDialog *m_importDialog;
    StaffProfileDialog *m_profile;
    ConfirmDialog *m_statusDialog;
    ConfirmDialog *m_resetDialog;
    SignInDetailsDialog *m_signInDetails;
    ListLoad m_load;
};
