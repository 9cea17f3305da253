#pragma once

#include "core/signindetails.h"
#include "kit/listload.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

#include <optional>

class ApiClient;
class CardGrid;
class ConfirmDialog;
class ErrorBanner;
class MutationQueue;
class OfflineNotice;
class PageHeader;
class QComboBox;
class QLineEdit;
class QMessageBox;
class QPushButton;
class SchoolStore;
class SignInDetailsDialog;
class StaffDialog;
class StaffImportDialog;
class StaffProfileDialog;
class WaitingStrip;
class WriteNotice;

// The staff directory: the school's staff as cards with search and a role filter; members
// added, edited, activated or deactivated, and their passwords reset, by those the server lets.
class StaffPage final : public QWidget
{
    Q_OBJECT

public:
    // user: the signed-in user's record, whose role decides which actions show.
    StaffPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QJsonObject user,
              QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);
    int loadsRunning() const { return m_loadsRunning; }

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
    ErrorBanner *errorBanner() const { return m_error; }
    WriteNotice *writeNotice() const { return m_written; }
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
    void showMessage(const QString &text);

    ApiClient &m_api;
    MutationQueue &m_queue;
    SchoolStore &m_school;
    QJsonObject m_user;

    PageHeader *m_header;
    QPushButton *m_refresh;
    QPushButton *m_export;
    QPushButton *m_import;
    QPushButton *m_add;
    ErrorBanner *m_error;
    WriteNotice *m_written;
    OfflineNotice *m_offline;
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
    int m_loadsRunning = 0;
};
