#include "people/staff/staffpage.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/cardgrid.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/formwrite.h"
#include "kit/listrefresh.h"
#include "kit/messagebox.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/signindetailsdialog.h"
#include "kit/waitingstrip.h"
#include "kit/writenotice.h"
#include "people/staff/staffcards.h"
#include "people/staff/staffdialog.h"
#include "people/staff/staffimportdialog.h"
#include "people/staff/staffprofiledialog.h"
#include "people/staff/staffrules.h"
#include "spreadsheet/xlsxwriting.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StaffPage::StaffPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QJsonObject user,
                     QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
    , m_school(school)
    , m_user(std::move(user))
{
    setObjectName(u"staffPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    m_header = new PageHeader(
        u"☷"_s, u"Staff & Faculty Directory"_s,
        u"Teaching faculty, department heads, bursary accounts, and administrative officers"_s, this);
    m_refresh = Buttons::secondary(u"Refresh"_s, m_header);
    m_refresh->setObjectName(u"refreshStaff"_s);
    m_refresh->setToolTip(u"Refresh staff"_s);
    m_export = Buttons::secondary(u"Export XLSX"_s, m_header);
    m_export->setObjectName(u"exportStaff"_s);
    m_import = Buttons::secondary(u"Bulk Upload"_s, m_header);
    m_import->setObjectName(u"bulkUploadStaff"_s);
    m_add = Buttons::primary(u"Add Staff Member"_s, m_header);
    m_add->setObjectName(u"addStaff"_s);
    m_add->setEnabled(!StaffRules::offeredRoles(m_user).isEmpty());
    m_import->setEnabled(m_add->isEnabled());
    m_header->addAction(m_refresh);
    m_header->addAction(m_export);
    m_header->addAction(m_import);
    m_header->addAction(m_add);
    shell->addWidget(m_header);

    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_written = new WriteNotice(this);
    shell->addWidget(m_written);
    m_offline = new OfflineNotice(this);
    shell->addWidget(m_offline);

    auto *filters = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"staffSearch"_s);
    m_search->setPlaceholderText(u"Search by name, email, or subject..."_s);
    m_search->setClearButtonEnabled(true);
    m_role = new QComboBox(this);
    m_role->setObjectName(u"staffRoleFilter"_s);
    m_role->addItem(u"All Roles"_s, u"ALL"_s);
    for (const QString &role : StaffRules::filterRoles())
        m_role->addItem(StaffRules::roleText(role), role);
    filters->addWidget(m_search, 1);
    filters->addWidget(new QLabel(u"Role Filter:"_s, this));
    filters->addWidget(m_role);
    shell->contentLayout()->addLayout(filters);
    m_waiting = new WaitingStrip(m_queue, StaffRules::staffListName, this);
    shell->addWidget(m_waiting);

    m_dialog = new StaffDialog(this, m_user);
    m_importDialog = new StaffImportDialog(this);
    m_profile = new StaffProfileDialog(this, m_user);
    m_signInDetails = new SignInDetailsDialog(this, this);
    m_statusDialog = new ConfirmDialog(this, u"Account status"_s, u"Change status"_s);
    m_resetDialog = new ConfirmDialog(this, u"Reset password"_s, u"Reset Password"_s);
    const StaffCards::Actions actions {
        [this](const QJsonObject &staff) { m_profile->showFor(staff); },
        [this](const QJsonObject &staff) { m_dialog->openFor(staff); },
        [this](const QJsonObject &staff) { askReset(staff); },
        [this](const QJsonObject &staff) {
            m_statusDialog->ask(u"Toggle account status for %1?"_s.arg(StaffRules::fullName(staff)), staff);
        },
        [user = m_user](const QJsonObject &staff) { return StaffRules::mayManage(user, staff); },
    };
    m_grid = new CardGrid(
        { u"Loading staff directory…"_s, u"No staff found"_s,
          u"Try adjusting your search criteria or add a new staff member."_s },
        [actions](const QJsonObject &staff, QWidget *parent) {
            return StaffCards::card(staff, actions, parent);
        },
        3, this);
    m_grid->setPageSize(9, { 9, 18, 36 });
    shell->addWidget(m_grid);
    shell->contentLayout()->addStretch();

    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(false); });
    connect(m_add, &QPushButton::clicked, m_dialog, &StaffDialog::openForNew);
    connect(m_export, &QPushButton::clicked, this, &StaffPage::onExportClicked);
    connect(m_import, &QPushButton::clicked, m_importDialog, &FormDialog::open);
    connect(m_importDialog, &FormDialog::submitted, this, [this] { saveImport(); });
    connect(m_profile, &StaffProfileDialog::editWanted, m_dialog, &StaffDialog::openFor);
    connect(m_profile, &StaffProfileDialog::resetWanted, this, &StaffPage::askReset);
    connect(m_search, &QLineEdit::textChanged, this, &StaffPage::filter);
    connect(m_role, &QComboBox::currentIndexChanged, this, &StaffPage::filter);
    connect(m_dialog, &FormDialog::submitted, this, [this] { saveStaff(); });
    connect(m_statusDialog, &FormDialog::submitted, this, [this] { toggleStatus(); });
    connect(m_resetDialog, &FormDialog::submitted, this, [this] { resetPassword(); });
    auto *refresh = new ListRefresh(m_queue, m_school, { StaffRules::staffList().path }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });
    reload(true);
}

void StaffPage::filter()
{
    const QString search = m_search->text();
    const QString role = m_role->currentData().toString();
    m_grid->setMatcher(
        [search, role](const QJsonObject &staff) { return StaffRules::matches(staff, search, role); });
}

QCoro::Task<> StaffPage::reload(bool showLoading)
{
    QPointer<StaffPage> self(this);
    ++m_loadsRunning;
    m_error->setMessage({});
    if (showLoading)
        m_grid->showLoading();
    auto reading = loadList(m_api, StaffRules::staffList());
    ListLoad load = co_await reading;
    if (!self)
        co_return;
    m_load = std::move(load);
    m_grid->setRecords(m_load.records);
    filter();
    m_error->setMessage(m_load.error);
    m_offline->showFor(m_load.fromOfflineCache, m_load.cachedAt);
    m_header->setBadge(u"%1 Personnel"_s.arg(m_load.records.size()));
    --m_loadsRunning;
}

QCoro::Task<> StaffPage::saveStaff()
{
    QPointer<StaffPage> self(this);
    const StaffRules::StaffForm form = m_dialog->values();
    const QString id = m_dialog->staffId();
    m_written->clear();
    auto sending = sendForm(m_dialog, m_queue, m_api,
                            id.isEmpty() ? StaffRules::createWrite(form) : StaffRules::updateWrite(id, form),
                            u"Could not save staff member."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    if (id.isEmpty() && outcome->pending) {
        m_written->showQueued(
            u"Saved on this computer. The account is created, and its temporary password shown, when you are back online."_s);
    } else if (id.isEmpty() && outcome->reply) {
        showCredentials(SignInDetails::fromReply(outcome->reply->data,
                                                 form.firstName.trimmed() + u' ' + form.surname.trimmed(),
                                                 form.email.trimmed()));
    }
    co_await reload(false);
}

QCoro::Task<> StaffPage::toggleStatus()
{
    QPointer<StaffPage> self(this);
    const QJsonObject staff = m_statusDialog->record();
    m_written->clear();
    auto sending = sendForm(m_statusDialog, m_queue, m_api, StaffRules::statusWrite(staff),
                            u"Could not update staff status."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!self || !outcome)
        co_return;
    if (outcome->pending)
        m_written->showQueued();
    // A change kept on this computer is not yet the member's status.
    if (!outcome->pending && m_profile->staff().value("_id"_L1) == staff.value("_id"_L1))
        m_profile->setStatus(StaffRules::toggledStatus(staff));
    co_await reload(false);
}

QCoro::Task<> StaffPage::saveImport()
{
    QPointer<StaffPage> self(this);
    m_written->clear();
    m_importDialog->setSaving(true);
    auto sending = m_queue.run(m_api, StaffRules::importWrite(m_importDialog->rows()));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    m_importDialog->setSaving(false);
    if (!result) {
        m_importDialog->showRefusal(result.error(), u"Bulk staff import failed."_s);
        co_return;
    }
    m_importDialog->closeAndClear();
    if (result.value().pending) {
        m_written->showQueued(u"Import saved on this computer. It will run when you are back online; the "
                              "temporary passwords will then be shown, once."_s);
    } else {
        const QJsonObject reply = result.value().reply->data.toObject();
        if (reply.contains("createdCount"_L1))
            m_written->showSent(u"%1 staff imported."_s.arg(reply.value("createdCount"_L1).toInteger()));
        showCredentials(SignInDetails::fromReply(reply));
    }
    co_await reload(false);
}

QList<QJsonObject> StaffPage::filteredStaff() const
{
    const QString search = m_search->text();
    const QString role = m_role->currentData().toString();
    QList<QJsonObject> staff;
    for (const QJsonValue &member : m_load.records) {
        if (StaffRules::matches(member.toObject(), search, role))
            staff.append(member.toObject());
    }
    return staff;
}

void StaffPage::onExportClicked()
{
    auto *dialog = new QFileDialog(this, u"Export XLSX"_s, u"Quillory_Faculty_Directory.xlsx"_s,
                                   u"Excel workbooks (*.xlsx)"_s);
    dialog->setObjectName(u"exportFileDialog"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(u"xlsx"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (const std::optional<QString> problem = exportDirectory(path))
            showMessage(problem.value());
        else
            m_written->showSent(u"Directory of %1 staff saved."_s.arg(filteredStaff().size()));
    });
    dialog->open();
}

std::optional<QString> StaffPage::exportDirectory(const QString &path) const
{
    return Spreadsheet::writeWorkbook(path, u"Staff"_s, StaffRules::exportRows(filteredStaff()));
}

void StaffPage::askReset(const QJsonObject &staff)
{
    // A temporary password is of use only when the server issues it now.
    if (m_school.isOfflineMode()) {
        showMessage(u"Resetting a password needs an internet connection."_s);
        return;
    }
    m_resetDialog->ask(u"Reset the password for %1? Their current password will stop working."_s.arg(
                           StaffRules::fullName(staff)),
                       staff);
}

QCoro::Task<> StaffPage::resetPassword()
{
    QPointer<StaffPage> self(this);
    const QJsonObject staff = m_resetDialog->record();
    m_resetDialog->setSaving(true);
    auto sending = m_api.post(u"/staff/%1/reset-password"_s.arg(staff.value("_id"_L1).toString()), {});
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_resetDialog->setSaving(false);
    if (!result) {
        m_resetDialog->showError(errorText(result.error(), u"Could not reset the password."_s));
        co_return;
    }
    m_resetDialog->closeAndClear();
    const QJsonObject reply = result.value().data.toObject();
    const QList<SignInDetails> details
        = SignInDetails::fromReply(reply, StaffRules::fullName(staff), staff.value("email"_L1).toString());
    if (details.isEmpty())
        m_written->showSent(reply.value("message"_L1).toString().isEmpty()
                                ? u"Password reset."_s
                                : reply.value("message"_L1).toString());
    else
        showCredentials(details);
}

void StaffPage::showCredentials(const QList<SignInDetails> &details)
{
    m_signInDetails->show(details, u"New sign-in details"_s, u"Email / staff ID"_s);
}

void StaffPage::showMessage(const QString &text)
{
    QMessageBox *box
        = MessageBox::make(QMessageBox::Information, u"Staff directory"_s, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
