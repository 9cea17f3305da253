/*
 * Shows the school's staff as a filtered grid of cards and runs the writes begun from it. Cards
 * and the profile open dialogs; a form's submitted signal starts a coroutine that sends the write,
 * stops if nothing came of it and, except after a password reset, loads the list again. The loaded
 * records stay in m_load, which feeds the grid, the badge and the export. Search text and role are
 * read from their fields whenever the grid is filtered or a file is written.
 */
#include "people/staff/staffpage.h"

#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/cardgrid.h"
#include "kit/confirmdialog.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pagedload.h"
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
#include <QPushButton>

using namespace Qt::StringLiterals;

// The dialogs are made before the connections, which need their pointers at once. The first load
// comes last: reload runs straight away up to its first wait and already uses the banner and the
// grid.
StaffPage::StaffPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QJsonObject user,
                     QWidget *parent)
    : ScreenPage(api, queue,
                 { u"☷"_s, u"Staff & Faculty Directory"_s,
                   u"Teaching faculty, department heads, bursary accounts, and administrative officers"_s },
                 parent)
    , m_school(school)
    , m_user(std::move(user))
{
    setObjectName(u"staffPage"_s);
    setRefusalTitle(u"Staff directory"_s);
    QPushButton *refresh = addRefreshAction(u"refreshStaff"_s, u"Refresh"_s, u"Refresh staff"_s);
    m_export = Buttons::secondary(u"Export XLSX"_s, header());
    m_export->setObjectName(u"exportStaff"_s);
    m_import = Buttons::secondary(u"Bulk Upload"_s, header());
    m_import->setObjectName(u"bulkUploadStaff"_s);
    m_add = Buttons::primary(u"Add Staff Member"_s, header());
    m_add->setObjectName(u"addStaff"_s);
    // Someone with no role to give can neither add nor import. An admin officer may give "teacher"
    // and gets both buttons; an ordinary teacher without the admin-officer permission manages from
    // rank 0 and gets neither.
    m_add->setEnabled(!StaffRules::offeredRoles(m_user).isEmpty());
    m_import->setEnabled(m_add->isEnabled());
    header()->addAction(m_export);
    header()->addAction(m_import);
    header()->addAction(m_add);

    addErrorBanner();
    addWriteNotice();
    addOfflineNotice();

    auto *filters = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"staffSearch"_s);
    m_search->setPlaceholderText(u"Search by name, email, or subject..."_s);
    m_search->setClearButtonEnabled(true);
    m_role = new QComboBox(this);
    m_role->setObjectName(u"staffRoleFilter"_s);
    // "ALL" is the value StaffRules::matches takes as no role filter. The other items carry the
    // raw role as data, because their shown text has lost its hyphen and would not match a record.
    m_role->addItem(u"All Roles"_s, u"ALL"_s);
    for (const QString &role : StaffRules::filterRoles())
        m_role->addItem(StaffRules::roleText(role), role);
    filters->addWidget(m_search, 1);
    filters->addWidget(new QLabel(u"Role Filter:"_s, this));
    filters->addWidget(m_role);
    shell()->contentLayout()->addLayout(filters);
    // The write kinds in StaffRules carry this same staffListName, so strip and kinds must go on
    // sharing it.
    m_waiting = new WaitingStrip(queue, StaffRules::staffListName, this);
    shell()->addWidget(m_waiting);

    m_dialog = new StaffDialog(this, m_user);
    m_importDialog = new StaffImportDialog(this);
    m_profile = new StaffProfileDialog(this, m_user);
    m_signInDetails = new SignInDetailsDialog(this, this);
    m_statusDialog = new ConfirmDialog(this, u"Account status"_s, u"Change status"_s);
    m_resetDialog = new ConfirmDialog(this, u"Reset password"_s, u"Reset Password"_s);
    // The last entry is a question, not an action: whether the user may manage the card's member.
    // It holds its own copy of the user, while the others reach the dialogs through this page.
    const StaffCards::Actions actions {
        [this](const QJsonObject &staff) { m_profile->showFor(staff); },
        [this](const QJsonObject &staff) { m_dialog->openFor(staff); },
        [this](const QJsonObject &staff) { askReset(staff); },
        [this](const QJsonObject &staff) {
            // The member travels with the question, so toggleStatus acts on the one asked about.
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
    shell()->addWidget(m_grid);
    shell()->contentLayout()->addStretch();

    connect(refresh, &QPushButton::clicked, this, [this] { reload(false); });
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
    // The path comes from staffList(), as the load's does, so a change of address there reaches
    // both.
    auto *listRefresh = new ListRefresh(queue, m_school, { StaffRules::staffList().path }, this);
    connect(listRefresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });
    reload(true);
}

// The matcher keeps copies of the text and the role, not the fields, so a change in either field
// needs a new matcher.
void StaffPage::filter()
{
    const QString search = m_search->text();
    const QString role = m_role->currentData().toString();
    m_grid->setMatcher(
        [search, role](const QJsonObject &staff) { return StaffRules::matches(staff, search, role); });
}

// Loads all pages, then replaces records, messages and badge together. With showLoading false the
// grid is not told to show its loading state, which suits a refresh after a write.
QCoro::Task<> StaffPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    showRefreshing(true);
    if (showLoading)
        m_grid->showLoading();
    auto reading = loadAllPages(api(), StaffRules::staffList());
    PagedLoad all = co_await reading;
    // The page may have been closed during the wait. Nothing of it may be touched after co_await
    // until this test has passed.
    if (running.screenGone())
        co_return;
    showRefreshing(false);
    // The first page gives the error and the offline cache marks; its records then make way for
    // those of all pages.
    m_load = std::move(all.firstPage);
    m_load.records = all.records;
    m_grid->setRecords(m_load.records);
    filter();
    // If a later page fails with 300 of 420 members loaded, the banner says so with both numbers.
    // Otherwise it shows the first page's own error, if there is one. The error text is filled in
    // last, because a marker such as %2 inside it would be taken by a later arg().
    errorBanner()->setMessage(
        all.laterPageError.isEmpty()
            ? m_load.error
            : u"Only %1 of the school's %2 staff members could be loaded: %3"_s.arg(m_load.records.size())
                  .arg(all.total())
                  .arg(all.laterPageError));
    offlineNotice()->showFor(m_load.fromOfflineCache, m_load.cachedAt);
    // Counts the loaded members, whatever the filter hides.
    header()->setBadge(u"%1 Personnel"_s.arg(m_load.records.size()));
}

QCoro::Task<> StaffPage::saveStaff()
{
    // Form and id are copied before the wait, so the sign-in details shown afterwards belong to
    // what was sent even if the dialog has changed by then. An empty id means a new member and
    // chooses the create write.
    const StaffRules::StaffForm form = m_dialog->values();
    const QString id = m_dialog->staffId();
    auto sending = sendFormWrite(
        m_dialog, id.isEmpty() ? StaffRules::createWrite(form) : StaffRules::updateWrite(id, form),
        u"Could not save staff member."_s,
        id.isEmpty()
            ? u"Saved on this computer. The account is created, and its temporary password shown, when you are back online."_s
            : QString());
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // A new account brings a password to show, but an outcome can come without a reply, so that is
    // tested before its data is read. Name and e-mail are trimmed as createWrite sends them.
    if (id.isEmpty() && outcome->reply) {
        showCredentials(SignInDetails::fromReply(outcome->reply->data,
                                                 form.firstName.trimmed() + u' ' + form.surname.trimmed(),
                                                 form.email.trimmed()));
    }
    co_await reload(false);
}

QCoro::Task<> StaffPage::toggleStatus()
{
    // The status sent and the status shown later both come from this one record: "active" goes out
    // as "inactive", and the profile then shows "inactive". The profile is changed only while it
    // still shows a member with the same _id.
    const QJsonObject staff = m_statusDialog->record();
    auto sending
        = sendFormWrite(m_statusDialog, StaffRules::statusWrite(staff), u"Could not update staff status."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // A change kept on this computer is not yet the member's status.
    if (!outcome->pending && m_profile->staff().value("_id"_L1) == staff.value("_id"_L1))
        m_profile->setStatus(StaffRules::toggledStatus(staff));
    co_await reload(false);
}

QCoro::Task<> StaffPage::saveImport()
{
    auto sending = sendFormWrite(m_importDialog, StaffRules::importWrite(m_importDialog->rows()),
                                 u"Bulk staff import failed."_s,
                                 u"Import saved on this computer. It will run when you are back online; the "
                                 "temporary passwords will then be shown, once."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    if (!outcome)
        co_return;
    // An import kept for later has no reply to read yet, so neither a count nor passwords can be
    // shown now.
    if (!outcome->pending) {
        const QJsonObject reply = outcome->reply->data.toObject();
        // Tested first, since a missing count would read as 0 and announce "0 staff imported."
        if (reply.contains("createdCount"_L1))
            writeNotice()->showSent(u"%1 staff imported."_s.arg(reply.value("createdCount"_L1).toInteger()));
        // No name or e-mail is passed along, as one reply covers many members.
        showCredentials(SignInDetails::fromReply(reply));
    }
    co_await reload(false);
}

// Applies the test the grid uses to all loaded records, not to the cards of the current grid page,
// and keeps the order in which they were loaded.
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
    // open() returns at once, so the dialog cannot live on the stack. Without this attribute each
    // export would leave a closed dialog behind until the page goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        // The filter is read when a file has been chosen, not when the button is pressed. The
        // count in the notice repeats the same filtering straight after writing.
        if (const std::optional<QString> problem = exportDirectory(path))
            reportRefusal(problem.value());
        else
            writeNotice()->showSent(u"Directory of %1 staff saved."_s.arg(filteredStaff().size()));
    });
    dialog->open();
}

// When the filter lets nobody through, the rows still hold the line of column titles.
std::optional<QString> StaffPage::exportDirectory(const QString &path) const
{
    return Spreadsheet::writeWorkbook(path, u"Staff"_s, StaffRules::exportRows(filteredStaff()));
}

// Cards and the profile both lead here, so the one offline check covers both and comes before the
// user is asked to confirm.
void StaffPage::askReset(const QJsonObject &staff)
{
    // A temporary password is of use only when the server issues it now.
    if (m_school.isOfflineMode()) {
        reportRefusal(u"Resetting a password needs an internet connection."_s);
        return;
    }
    m_resetDialog->ask(u"Reset the password for %1? Their current password will stop working."_s.arg(
                           StaffRules::fullName(staff)),
                       staff);
}

// Unlike the other writes this one yields the bare reply, with no pending outcome to handle, and
// the list is not loaded again afterwards.
QCoro::Task<> StaffPage::resetPassword()
{
    const QJsonObject staff = m_resetDialog->record();
    auto sending
        = postFromForm(m_resetDialog, u"/staff/%1/reset-password"_s.arg(staff.value("_id"_L1).toString()),
                       u"Could not reset the password."_s);
    const std::optional<QJsonValue> reply = co_await sending;
    if (!reply)
        co_return;
    const QList<SignInDetails> details
        = SignInDetails::fromReply(*reply, StaffRules::fullName(staff), staff.value("email"_L1).toString());
    // Without sign-in details in the reply there is no box to show; the server's message, or a
    // plain confirmation if it sent none, takes its place.
    if (details.isEmpty()) {
        const QString message = reply->toObject().value("message"_L1).toString();
        writeNotice()->showSent(message.isEmpty() ? u"Password reset."_s : message);
        co_return;
    }
    showCredentials(details);
}

// Create, import and reset all end here, so new passwords are shown in one box with one wording.
void StaffPage::showCredentials(const QList<SignInDetails> &details)
{
    m_signInDetails->show(details, u"New sign-in details"_s, u"Email / staff ID"_s);
}
