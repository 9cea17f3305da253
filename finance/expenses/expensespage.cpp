/*
 * Runs the expenses screen: summary cards, filters, the table, and the two dialogs for editing and
 * deciding. reload() fetches the list and the lookup records, then refreshes the table, the
 * notices and the cards from the one result kept in m_load. Filtering works on the records already
 * loaded and sends no request. save() and decide() send writes, and read the list again only when
 * the write is not left pending. The network steps are coroutines, so the page may be gone when
 * one resumes.
 */
#include "finance/expenses/expensespage.h"

#include "assets/assets.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/schoolstore.h"
#include "finance/expenses/expensedetails.h"
#include "finance/expenses/expensedialog.h"
#include "finance/expenses/expensesrules.h"
#include "finance/fees/feesrules.h"
#include "finance/figurerow.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/errorbanner.h"
#include "kit/icontint.h"
#include "kit/listrefresh.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/statuspill.h"
#include "kit/waitingstrip.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString pointer(const QJsonObject &expense, const char *field, const char *name)
{
    const QString text = expense.value(QLatin1String(field)).toObject().value(QLatin1String(name)).toString();
    return text.isEmpty() ? u"—"_s : text;
}

// Each column has either a function that returns text or one that builds a cell widget, with the
// other left empty. The two callbacks are captured by value in the Actions column, because the
// columns outlive the references passed in here.
QList<RecordColumn> columns(const std::function<void(const QJsonObject &)> &edit,
                            const std::function<void(const QJsonObject &)> &details)
{
    return {
        { u"Date"_s,
          [](const QJsonObject &e) { return FeesRules::localDate(e.value("createdAt"_L1).toString()); },
          {},
          false },
        { u"Expense Details"_s,
          [](const QJsonObject &e) {
              // Both values go into one arg() call, so a "%2" typed in a reason is not replaced by
              // the requester's name.
              return u"%1\nReq by: %2"_s.arg(e.value("reason"_L1).toString(),
                                             ExpensesRules::staffName(e.value("createdBy"_L1)));
          },
          {},
          true },
        { u"Section / Term"_s,
          [](const QJsonObject &e) {
              return u"%1\n%2"_s.arg(pointer(e, "section", "name"), pointer(e, "term", "term"));
          },
          {},
          false },
        { u"Amount"_s,
          [](const QJsonObject &e) { return ExpensesRules::money(ExpensesRules::amountOf(e)); },
          {},
          false },
        { u"Status"_s,
          {},
          [](const QJsonObject &e, QWidget *parent) {
              const QString status = e.value("status"_L1).toString();
              return StatusPill::cell(ExpensesRules::statusText(status), ExpensesRules::statusTone(status),
                                      parent);
          } },
        { u"Approved/Rejected By"_s, ExpensesRules::decidedBy, {}, false },
        { u"Actions"_s,
          {},
          [edit, details](const QJsonObject &e, QWidget *parent) {
              auto *cell = new QWidget(parent);
              auto *layout = new QHBoxLayout(cell);
              layout->setContentsMargins(0, 0, 0, 0);
              QPushButton *editButton = Buttons::secondary({}, cell);
              editButton->setObjectName(u"editExpenseRow"_s);
              editButton->setIcon(IconTint::icon(Assets::icon(u"pencil"_s), Colors::indigo));
              // The button shows an icon without text, so the tooltip and the accessible name are
              // what tell the user its purpose.
              editButton->setToolTip(u"Edit Expense"_s);
              editButton->setAccessibleName(u"Edit Expense"_s);
              QPushButton *detailsButton = Buttons::secondary(u"Details"_s, cell);
              detailsButton->setObjectName(u"expenseRowDetails"_s);
              // The row's record is copied into the handler, so the click acts on the entry this
              // cell was built for. The button is also the context object, which ends the
              // connection with it.
              QObject::connect(editButton, &QPushButton::clicked, editButton, [edit, e] { edit(e); });
              QObject::connect(detailsButton, &QPushButton::clicked, detailsButton,
                               [details, e] { details(e); });
              layout->addWidget(editButton);
              layout->addWidget(detailsButton);
              return StatusPill::holding(cell, parent);
          } },
    };
}

} // namespace

ExpensesPage::ExpensesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, QWidget *parent)
    : ScreenPage(
        api, queue,
        { u"₦"_s, u"School Expenses"_s,
          u"Monitor operational expenditure, maintenance funds, and administrative disbursements."_s },
        parent)
    , m_school(school)
{
    setObjectName(u"expensesPage"_s);
    m_new = Buttons::primary(u"New Expense"_s, header());
    m_new->setObjectName(u"newExpense"_s);
    header()->addAction(m_new);
    addErrorBanner();
    addWriteNotice();
    addOfflineNotice();
    m_figures = new FigureRow(
        { u"Total Recorded"_s, u"Approved Outflow"_s, u"Pending Approvals"_s, u"Active Period"_s }, true,
        this);
    shell()->addWidget(m_figures);
    // The filters are built before the table exists, so nothing in makeFilters() may trigger
    // applyFilter().
    shell()->addWidget(makeFilters());
    shell()->addWidget(new WaitingStrip(queue, ExpensesRules::expensesListName, this));

    m_dialog = new ExpenseDialog(this);
    m_details = new ExpenseDetails(this);
    m_table = new RecordTable({ u"Loading expense records…"_s, u"No expense records found"_s,
                                u"Adjust your filter or click \"New Expense\" to record expenditure."_s },
                              columns([this](const QJsonObject &expense) { m_dialog->openFor(expense); },
                                      [this](const QJsonObject &expense) { m_details->openFor(expense); }),
                              this);
    m_table->setPageSize(10);
    // Tab goes on to the row buttons and past the table, not from cell to cell; the arrows move in it.
    m_table->view()->setTabKeyNavigation(false);
    shell()->addWidget(m_table);
    shell()->contentLayout()->addStretch();

    // A row opens its details when clicked, or with Return once the arrow keys have reached it.
    for (auto opened : { &QTableView::clicked, &QTableView::activated }) {
        connect(m_table->view(), opened, this,
                [this](const QModelIndex &index) { m_details->openFor(m_table->recordShown(index.row())); });
    }
    // A new entry, a row's Edit button and Edit in the details all lead to this one dialog, and
    // its submitted signal to save().
    connect(m_new, &QPushButton::clicked, m_dialog, &ExpenseDialog::openForNew);
    connect(m_dialog, &FormDialog::submitted, this, [this] { save(); });
    connect(m_details, &ExpenseDetails::approveWanted, this,
            [this] { decide(ExpensesRules::Decision::Approve); });
    connect(m_details, &ExpenseDetails::rejectWanted, this,
            [this] { decide(ExpensesRules::Decision::Reject); });
    connect(m_details, &ExpenseDetails::editWanted, this, [this] {
        // The expense is copied and the details are closed first, so the two modal dialogs are not
        // open together.
        const QJsonObject expense = m_details->expense();
        m_details->close();
        m_dialog->openFor(expense);
    });
    auto *refresh = new ListRefresh(queue, school, { ExpensesRules::expensesList().path }, this);
    // Reloads asked for from outside keep the current rows on view instead of the loading state.
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });
    // The cards get their first figures from the still empty body, so the totals start at zero.
    // The first reload comes last because it uses the dialog, the section chooser and the table
    // built above.
    showSummary();
    reload(true);
}

QWidget *ExpensesPage::makeFilters()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(row);
    m_search->setObjectName(u"expensesSearch"_s);
    m_search->setPlaceholderText(u"Search by expense reason, requester or notes..."_s);
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search, 1);
    // A button group is exclusive by default. With "all" checked from the start, there is a
    // checked button whenever applyFilter() asks for one.
    m_statuses = new QButtonGroup(row);
    for (const QString &status : { u"all"_s, u"approved"_s, u"pending"_s, u"rejected"_s }) {
        auto *button = new QPushButton(ExpensesRules::statusText(status), row);
        // The style sheet's filter switch: the status shown is the checked one; the arrow keys go to
        // the others.
        button->setObjectName(u"switchButton"_s);
        button->setCursor(Qt::PointingHandCursor);
        button->setCheckable(true);
        // The raw status travels as a property, so the filter does not depend on the label shown.
        button->setProperty("status", status);
        button->setChecked(status == u"all"_s);
        m_statuses->addButton(button);
        layout->addWidget(button);
    }
    m_section = new QComboBox(row);
    m_section->setObjectName(u"expensesSection"_s);
    // The empty data stands for no section filter; the other items carry the section's name.
    m_section->addItem(u"All Sections"_s, QString());
    layout->addWidget(m_section);
    // Connected only once the controls have their starting values. Adding the first item moves the
    // chooser's index from -1 to 0, and an earlier connection would run applyFilter() before the
    // table is there.
    connect(m_search, &QLineEdit::textChanged, this, &ExpensesPage::applyFilter);
    connect(m_statuses, &QButtonGroup::buttonClicked, this, &ExpensesPage::applyFilter);
    connect(m_section, &QComboBox::currentIndexChanged, this, &ExpensesPage::applyFilter);
    return row;
}

// Gathers the three filters and hands the table a new matcher. The values are captured by copy, so
// the matcher keeps answering for the state at this moment until the next change replaces it. With
// "pending" checked and "Primary" chosen, only pending entries of that section pass.
void ExpensesPage::applyFilter()
{
    const QString search = m_search->text();
    const QString status = m_statuses->checkedButton()->property("status").toString();
    const QString section = m_section->currentData().toString();
    m_table->setMatcher([search, status, section](const QJsonObject &expense) {
        return ExpensesRules::matches(expense, search, status, section);
    });
}

// Figures and captions are parallel lists, one position per card, in the order of the titles given
// to the constructor. The money and the counts come from the server's summary, so the filters do
// not change them; the last card shows the school's current session and term.
void ExpensesPage::showSummary()
{
    const ExpensesRules::Summary summary = ExpensesRules::summarise(m_load.body);
    const QStringList figures
        = { summary.total, summary.approved, summary.pending, m_school.currentSession().value_or(u"—"_s) };
    const QStringList captions = { summary.entries, u"Disbursed and accounted for"_s, summary.pendingCount,
                                   m_school.currentTerm().value_or(u"No active term"_s) };
    for (int card = 0; card < figures.size(); ++card)
        m_figures->setFigure(card, figures.at(card), captions.at(card));
}

QStringList ExpensesPage::summaryFigures() const
{
    return m_figures->figures();
}

// Fetches everything the screen shows. An old error is cleared at the start, and the new one,
// empty on success, is set at the end.
QCoro::Task<> ExpensesPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    if (showLoading)
        m_table->showLoading();
    // Both tasks are started before either is awaited, so the requests overlap instead of queueing
    // up. The table is filled only when both have finished.
    auto lookups = loadLookups();
    auto reading = loadList(api(), ExpensesRules::expensesList());
    ListLoad load = co_await reading;
    co_await lookups;
    // The page can be destroyed during the awaits; no member may be touched before this check.
    if (running.screenGone())
        co_return;
    m_load = std::move(load);
    m_table->setRecords(m_load.records);
    errorBanner()->setMessage(m_load.error);
    offlineNotice()->showFor(m_load.fromOfflineCache, m_load.cachedAt);
    showSummary();
}

// Refreshes the form's choosers and the section filter. The three lists are requested together,
// and their order of arrival does not matter.
QCoro::Task<> ExpensesPage::loadLookups()
{
    QPointer<ExpensesPage> self(this);
    auto sessions = loadList(api(), FeesRules::sessionsList());
    auto terms = loadList(api(), FeesRules::termsList());
    auto sections = loadList(api(), FeesRules::sectionsList());
    const ListLoad sessionsLoad = co_await sessions;
    const ListLoad termsLoad = co_await terms;
    const ListLoad sectionsLoad = co_await sections;
    // All three lists are needed. If one fails, the choices from the last successful load stay in
    // place.
    if (!self || !sessionsLoad.error.isEmpty() || !termsLoad.error.isEmpty() || !sectionsLoad.error.isEmpty())
        co_return;
    m_sections = sectionsLoad.records;
    m_dialog->setChoices(
        m_sections, sessionsLoad.records, termsLoad.records,
        FeesRules::preferredId(sessionsLoad.records, "session", m_school.currentSession()),
        FeesRules::preferredTermId(termsLoad.records, m_school.currentSession(), m_school.currentTerm()));
    // The section filter is remembered by name, since rebuilding the chooser empties it.
    const QString chosen = m_section->currentData().toString();
    // Clearing and adding items changes the current index; without the block, each step would run
    // the filter on a half-built list.
    m_section->blockSignals(true);
    m_section->clear();
    m_section->addItem(u"All Sections"_s, QString());
    for (const QJsonValue &section : std::as_const(m_sections))
        m_section->addItem(section["name"_L1].toString(), section["name"_L1].toString());
    // findData() gives -1 for a section no longer listed, which max() turns into 0, "All
    // Sections".
    m_section->setCurrentIndex(std::max(0, m_section->findData(chosen)));
    m_section->blockSignals(false);
}

QCoro::Task<> ExpensesPage::save()
{
    // The id and values are read before the first await, so later changes in the dialog cannot
    // alter what is sent. An empty id selects the create write and its messages, any other id the
    // edit.
    const QString id = m_dialog->expenseId();
    const ExpensesRules::ExpenseForm form = m_dialog->values();
    auto sending = sendFormWrite(
        m_dialog, id.isEmpty() ? ExpensesRules::recordWrite(form) : ExpensesRules::editWrite(id, form),
        id.isEmpty() ? u"Could not record expense."_s : u"Could not update expense."_s,
        u"Expense saved on this computer. It will sync when you are back online."_s,
        id.isEmpty() ? u"Expense recorded."_s : u"Expense updated."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // A kept expense is not read back: the list would be the same, and the waiting strip shows it.
    if (outcome && !outcome->pending)
        co_await reload(false);
}

// Checks the note, sends the decision and reports the result. A missing rejection note stops it
// before anything is sent or disabled. The note and the expense are both taken from the details
// dialog, which stays open until the write has been accepted or kept for later.
QCoro::Task<> ExpensesPage::decide(ExpensesRules::Decision decision)
{
    QPointer<ExpensesPage> self(this);
    const bool approve = decision == ExpensesRules::Decision::Approve;
    const QString note = m_details->note();
    if (const QString problem = ExpensesRules::decisionProblem(decision, note); !problem.isEmpty()) {
        refuse(problem);
        co_return;
    }
    writeNotice()->clear();
    m_details->setBusy(true);
    auto running = queue().run(api(), ExpensesRules::decisionWrite(decision, m_details->expense(), note));
    const WriteResult result = co_await running;
    // The page may have been closed while the write was under way, and its dialogs with it.
    if (!self)
        co_return;
    m_details->setBusy(false);
    // On a refusal the details stay open with the note intact, so the user can change it and try
    // again.
    if (!result) {
        refuse(errorText(result.error(),
                         approve ? u"Could not approve expense."_s : u"Could not reject expense."_s));
        co_return;
    }
    m_details->close();
    showWritten(result.value(), u"Decision saved on this computer. It will sync when you are back online."_s,
                approve ? u"Expense approved."_s : u"Expense rejected."_s);
    // A pending decision has not reached the server, so reading the list again would bring nothing
    // new.
    if (!result.value().pending)
        co_await reload(false);
}

// The reason is stored before it is reported, so lastRefusal() is already current while the
// message is shown.
void ExpensesPage::refuse(const QString &why)
{
    m_lastRefusal = why;
    reportRefusal(why, u"Expenses"_s);
}
