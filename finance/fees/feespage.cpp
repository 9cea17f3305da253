/*
 * Runs the school fees screen: it reads payments, fee schedules and the sessions, terms and
 * sections for the schedule form, and shows them as figures, two tables and three dialogs. The
 * constructor builds the widgets and then starts the first reload(), which stores both loads
 * before the tables and the summary are filled from them. Verifying a payment or creating a
 * schedule sends a request and, depending on the outcome, runs reload() again without the loading
 * state. The network work is done in coroutines, which check after waiting that the page still
 * exists before they touch its members.
 */
#include "finance/fees/feespage.h"

#include "core/apiclient.h"
#include "core/schoolstore.h"
#include "finance/fees/feescells.h"
#include "finance/fees/feesrules.h"
#include "finance/fees/receiptdialog.h"
#include "finance/fees/scheduledialog.h"
#include "finance/fees/verifydialog.h"
#include "finance/figurerow.h"
#include "kit/buttons.h"
#include "kit/errorbanner.h"
#include "kit/listrefresh.h"
#include "kit/messagebox.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/waitingstrip.h"
#include "workspace/printhost.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Empty when neither session nor term is known; when one is missing, a dash takes its place, so
// session "2024/2025" without a term gives "2024/2025 • —".
QString periodBadge(const SchoolStore &school)
{
    if (!school.currentSession() && !school.currentTerm())
        return {};
    return school.currentSession().value_or(u"—"_s) + u" • "_s + school.currentTerm().value_or(u"—"_s);
}

// Plain text with line breaks, which showScheduleDetails() shows unformatted. All seven values go
// in through one arg() call, so a "%" sequence inside a name is not filled in again.
QString detailsText(const QJsonObject &schedule)
{
    return u"Section: %1\nSession / Term: %2 • %3\nAmount: %4\nLate Fee: %5\nOpen Date: %6\nDue Date: %7"_s
        .arg(FeesRules::sectionText(schedule), FeesRules::sessionText(schedule),
             FeesRules::termText(schedule), FeesRules::naira(schedule.value("amount"_L1)),
             FeesRules::naira(schedule.value("lateFees"_L1)),
             FeesRules::calendarDate(schedule.value("openDate"_L1).toString()),
             FeesRules::calendarDate(schedule.value("closeDate"_L1).toString()));
}

} // namespace

// The school store and the print host are kept as references and must outlive the page; the user's
// school is kept as a copy.
FeesPage::FeesPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
                   QJsonValue userSchool, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"₦"_s, u"School Fees & Collections"_s,
                   u"Paystack collections, billing schedules, and reference verification"_s },
                 parent)
    , m_school(school)
    , m_printHost(printHost)
    , m_userSchool(std::move(userSchool))
{
    setObjectName(u"feesPage"_s);
    PageHeader *header = this->header();
    header->setBadge(periodBadge(school));
    m_refresh = Buttons::secondary(u"↻"_s, header);
    m_refresh->setObjectName(u"refreshFees"_s);
    m_refresh->setToolTip(u"Refresh fees data"_s);
    m_refresh->setAccessibleName(u"Refresh fees data"_s);
    m_verify = Buttons::secondary(u"Verify Payment"_s, header);
    m_verify->setObjectName(u"verifyPayment"_s);
    m_create = Buttons::primary(u"Create Fee Schedule"_s, header);
    m_create->setObjectName(u"createSchedule"_s);
    for (QPushButton *button : { m_refresh, m_verify, m_create })
        header->addAction(button);
    addErrorBanner();
    addWriteNotice();
    addOfflineNotice();
    m_figures = new FigureRow(
        { u"Total Revenue Collected"_s, u"Transactions Recorded"_s, u"Active Billing Schedules"_s }, false,
        this);
    shell()->addWidget(m_figures);

    auto *chooser = new QWidget(this);
    auto *chooserLayout = new QHBoxLayout(chooser);
    chooserLayout->setContentsMargins(0, 0, 0, 0);
    m_transactionsView = new QPushButton(chooser);
    m_schedulesView = new QPushButton(chooser);
    // A button group is exclusive by default: checking one view unchecks the other, and a click on
    // the checked one leaves it checked.
    auto *views = new QButtonGroup(chooser);
    for (QPushButton *button : { m_transactionsView, m_schedulesView }) {
        // The style sheet's switch: the view shown is the checked one; the arrow keys go to the other.
        button->setObjectName(u"switchButton"_s);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        views->addButton(button);
        chooserLayout->addWidget(button);
    }
    chooserLayout->addStretch();
    shell()->addWidget(chooser);

    // The stack has to exist before makeTransactionsPane(), which uses it as parent. The order of
    // adding matters too: showSchedules() counts on payments at index 0 and schedules at index 1.
    m_views = new QStackedWidget(this);
    m_views->addWidget(makeTransactionsPane());
    auto *schedulesPane = new QWidget(m_views);
    auto *schedulesLayout = new QVBoxLayout(schedulesPane);
    schedulesLayout->setContentsMargins(0, 0, 0, 0);
    // Schedules saved offline show here and not in the table below, which holds only what
    // loadList() returned.
    schedulesLayout->addWidget(new WaitingStrip(queue, FeesRules::schedulesListName, schedulesPane));
    m_schedules = new RecordTable(
        { u"Loading school fees data…"_s, u"No fee schedules yet"_s,
          u"Create a billing schedule for a section/term/session."_s },
        FeesCells::scheduleColumns([this](const QJsonObject &schedule) { showScheduleDetails(schedule); }),
        schedulesPane);
    m_schedules->setPageSize(10);
    // Tab goes on to the row buttons and past the table, not from cell to cell; the arrows move in it.
    m_schedules->view()->setTabKeyNavigation(false);
    schedulesLayout->addWidget(m_schedules);
    m_views->addWidget(schedulesPane);
    shell()->addWidget(m_views);
    shell()->contentLayout()->addStretch();

    // Each dialog is made once and reused for every opening. They must be there before the first
    // reload(), because loadLookups() hands its results to the schedule dialog.
    m_verifyDialog = new VerifyDialog(this);
    m_scheduleDialog = new ScheduleDialog(this);
    m_receiptDialog = new ReceiptDialog(this);

    connect(m_transactionsView, &QPushButton::clicked, this, [this] { showSchedules(false); });
    connect(m_schedulesView, &QPushButton::clicked, this, [this] { showSchedules(true); });
    // Passing false leaves the present rows standing while the new ones are read; only the first
    // load shows the loading state.
    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(false); });
    connect(m_verify, &QPushButton::clicked, this, [this] { m_verifyDialog->open(); });
    // The choices are offered again at each opening, so the preselected session and term follow
    // what the school store holds at that moment.
    connect(m_create, &QPushButton::clicked, this, [this] {
        offerChoices();
        m_scheduleDialog->open();
    });
    connect(m_verifyDialog, &FormDialog::submitted, this, [this] { verify(); });
    connect(m_scheduleDialog, &FormDialog::submitted, this, [this] { saveSchedule(); });
    connect(m_receiptDialog, &ReceiptDialog::printRequested, this, &FeesPage::printReceipt);
    // Only the paths of the two tables are watched; sessions, terms and sections are read again
    // along with them, since reload() includes the lookups.
    auto *refresh = new ListRefresh(
        queue, school, { FeesRules::schedulesList().path, FeesRules::transactionsList().path }, this);
    connect(refresh, &ListRefresh::reloadWanted, this, [this] { reload(false); });

    // The summary is shown once with empty loads because it also gives the two view buttons their
    // text, which they lack until then. The reload comes last: it runs at once up to its first
    // wait and already uses the banner, the tables and the dialogs.
    showSchedules(false);
    showSummary();
    reload(true);
}

QWidget *FeesPage::makeTransactionsPane()
{
    auto *pane = new QWidget(m_views);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *filters = new QHBoxLayout;
    m_search = new QLineEdit(pane);
    m_search->setObjectName(u"feesSearch"_s);
    m_search->setPlaceholderText(u"Search reference or student..."_s);
    m_search->setClearButtonEnabled(true);
    m_status = new QComboBox(pane);
    m_status->setObjectName(u"feesStatus"_s);
    // The second value of each pair is stored as item data and is what applyFilter() passes on, so
    // the visible wording can change without touching the filter.
    const QList<std::pair<QString, QString>> statuses = { { u"All Statuses"_s, u"ALL"_s },
                                                          { u"Successful"_s, u"successful"_s },
                                                          { u"Pending"_s, u"pending"_s },
                                                          { u"Cancelled"_s, u"cancelled"_s } };
    for (const auto &[text, value] : statuses)
        m_status->addItem(text, value);
    auto *statusLabel = new QLabel(u"Status:"_s, pane);
    statusLabel->setBuddy(m_status);
    filters->addWidget(m_search, 1);
    filters->addWidget(statusLabel);
    filters->addWidget(m_status);
    layout->addLayout(filters);
    m_partial = new QLabel(pane);
    m_partial->setObjectName(u"mutedText"_s);
    m_partial->setWordWrap(true);
    m_partial->hide();
    layout->addWidget(m_partial);
    m_transactions = new RecordTable(
        { u"Loading school fees data…"_s, u"No payment transactions yet"_s, {} },
        FeesCells::transactionColumns([this](const QJsonObject &transaction) { openReceipt(transaction); }),
        pane);
    m_transactions->setPageSize(10);
    // The texts this function gives for a payment are the ones the matcher in applyFilter()
    // receives as its second argument.
    m_transactions->setSearchTexts(FeesRules::transactionSearchTexts);
    // Tab goes on to the row buttons and past the table, not from cell to cell; the arrows move in it.
    m_transactions->view()->setTabKeyNavigation(false);
    layout->addWidget(m_transactions);
    // Connected only after the table is made: adding the first item to a combo box already changes
    // its current index, and applyFilter() would then reach m_transactions before it is set.
    connect(m_search, &QLineEdit::textChanged, this, &FeesPage::applyFilter);
    connect(m_status, &QComboBox::currentIndexChanged, this, &FeesPage::applyFilter);
    return pane;
}

void FeesPage::applyFilter()
{
    const QString search = m_search->text();
    const QString status = m_status->currentData().toString();
    // The matcher holds copies of the search text and status, so it does not follow the fields by
    // itself; each change in either field has to install a new one.
    m_transactions->setTextMatcher(
        [search, status](const QJsonObject &transaction, const QStringList &texts) {
            return FeesRules::matchesTransaction(transaction, texts, search, status);
        });
}

// Sets the checked states itself because it is also called from the constructor and from outside,
// where no click has done so. Creating is offered only in the schedules view.
void FeesPage::showSchedules(bool schedules)
{
    m_views->setCurrentIndex(schedules ? 1 : 0);
    m_transactionsView->setChecked(!schedules);
    m_schedulesView->setChecked(schedules);
    m_create->setVisible(schedules);
}

void FeesPage::showSummary()
{
    // The figures are worked out from the whole server answers, not from the table rows, so the
    // search and the status filter do not change them.
    const FeesRules::Summary summary = FeesRules::summarise(m_transactionsLoad.body, m_schedulesLoad.body);
    m_figures->setFigure(0, summary.revenue);
    m_figures->setFigure(1, summary.payments);
    m_figures->setFigure(2, summary.activeSchedules);
    // These counts are the records loaded, before filtering, and can be lower than the school's
    // total. literalText() is needed for the "&", which a button would otherwise take as the mark
    // of a shortcut key; the other label has none.
    m_transactionsView->setText(Buttons::literalText(
        u"Payment Transactions & Collections (%1)"_s.arg(m_transactionsLoad.records.size())));
    m_schedulesView->setText(u"Fee Billing Schedules (%1)"_s.arg(m_schedulesLoad.records.size()));
    // The text is empty when there is nothing to point out, and the label is then hidden so that
    // it takes no space.
    m_partial->setText(
        FeesRules::partialListText(m_transactionsLoad.records.size(), m_transactionsLoad.body));
    m_partial->setVisible(!m_partial->text().isEmpty());
}

QStringList FeesPage::summaryFigures() const
{
    return m_figures->figures();
}

// Reads everything the page shows. The old loads stay in place until all the answers are in, so
// tables, figures and notices change together.
QCoro::Task<> FeesPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    if (showLoading) {
        m_transactions->showLoading();
        m_schedules->showLoading();
    }
    // All three are started before the first is awaited, so they run side by side and the wait is
    // about that of the slowest, not the sum.
    auto lookups = loadLookups();
    auto readingTransactions = loadList(api(), FeesRules::transactionsList());
    auto readingSchedules = loadList(api(), FeesRules::schedulesList());
    ListLoad transactions = co_await readingTransactions;
    ListLoad schedules = co_await readingSchedules;
    co_await lookups;
    // The page may have been closed during the waits; nothing below may touch a member before this
    // check.
    if (running.screenGone())
        co_return;
    // Stored before the tables are filled, because showSummary() at the end reads these members
    // and not the local loads.
    m_transactionsLoad = std::move(transactions);
    m_schedulesLoad = std::move(schedules);
    m_transactions->setRecords(m_transactionsLoad.records);
    m_schedules->setRecords(m_schedulesLoad.records);
    errorBanner()->setMessage(firstError({ &m_schedulesLoad, &m_transactionsLoad }));
    // One list from the offline cache is enough for the notice. With none, the pointer is null and
    // the notice gets false and no time.
    const ListLoad *cached = firstFromOfflineCache({ &m_transactionsLoad, &m_schedulesLoad });
    offlineNotice()->showFor(cached != nullptr, cached ? cached->cachedAt : std::nullopt);
    showSummary();
}

// Keeps its own guard, since it resumes on its own and writes to members before reload() gets to
// its check. A failed lookup is not reported in the error banner.
QCoro::Task<> FeesPage::loadLookups()
{
    QPointer<FeesPage> self(this);
    auto sessions = loadList(api(), FeesRules::sessionsList());
    auto terms = loadList(api(), FeesRules::termsList());
    auto sections = loadList(api(), FeesRules::sectionsList());
    const ListLoad sessionsLoad = co_await sessions;
    const ListLoad termsLoad = co_await terms;
    const ListLoad sectionsLoad = co_await sections;
    if (!self)
        co_return;
    // A lookup that fails keeps what it held.
    if (sessionsLoad.error.isEmpty())
        m_sessions = sessionsLoad.records;
    if (termsLoad.error.isEmpty())
        m_terms = termsLoad.records;
    if (sectionsLoad.error.isEmpty())
        m_sections = sectionsLoad.records;
    // Offered here as well as on the Create button, so a form opened before the lookups arrived
    // still gets its choices.
    offerChoices();
}

// The term is looked up with the session as well as its own name, as terms such as "First Term"
// can recur in each session.
void FeesPage::offerChoices()
{
    m_scheduleDialog->setChoices(
        m_sections, m_sessions, m_terms,
        FeesRules::preferredId(m_sessions, "session", m_school.currentSession()),
        FeesRules::preferredTermId(m_terms, m_school.currentSession(), m_school.currentTerm()));
}

// The dialog stays in its verifying state for the length of the request and is released before the
// verdict is shown, whatever the outcome.
QCoro::Task<> FeesPage::verify()
{
    QPointer<FeesPage> self(this);
    const QString reference = m_verifyDialog->reference();
    m_verifyDialog->setVerifying(true);
    auto asking = api().get(FeesRules::verifyPath, { { { u"reference"_s, reference } } });
    const ApiResult result = co_await asking;
    if (!self)
        co_return;
    m_verifyDialog->setVerifying(false);
    const FeesRules::Verification verification = FeesRules::verificationOf(result);
    m_verifyDialog->showVerdict(verification);
    // Without a connection a reload is skipped. Any other verdict reads the lists again, since the
    // check may have changed how the payment stands on the server.
    if (verification.outcome != FeesRules::Verification::Outcome::NeedsConnection)
        co_await reload(false);
}

// The form's values are read once, before sending. The three texts are for a failure, for a
// schedule kept on this computer and for one the server took.
QCoro::Task<> FeesPage::saveSchedule()
{
    auto sending
        = sendFormWrite(m_scheduleDialog, FeesRules::createScheduleWrite(m_scheduleDialog->values()),
                        u"Could not create fee schedule."_s,
                        u"Fee schedule saved on this computer. It will sync when you are back online."_s,
                        u"Fee schedule created."_s);
    const std::optional<WriteOutcome> outcome = co_await sending;
    // A kept schedule is not read back: the lists would be the same, and the waiting strip shows it.
    if (outcome && !outcome->pending)
        co_await reload(false);
}

// The transaction is taken by value because the coroutine goes on after the caller has returned,
// when a reference to the row's record might no longer hold.
QCoro::Task<> FeesPage::openReceipt(QJsonObject transaction)
{
    QPointer<FeesPage> self(this);
    // The dialog opens at once with a copy made from the row, so there is something to read while
    // the server is asked, and that copy is passed on again with the answer.
    const ReceiptRules::Receipt copy = ReceiptRules::fallbackCopy(transaction, m_userSchool);
    // The number ties the answer to this opening. If receipt A is opened and then B before A's
    // answer arrives, that answer comes with A's number and can be told from B's.
    const int opening = m_receiptDialog->openFor(copy);
    auto asking = api().get(u"/payment/receipt/"_s + transaction.value("_id"_L1).toString());
    const ApiResult result = co_await asking;
    if (!self)
        co_return;
    m_receiptDialog->showLoaded(opening, ReceiptRules::loaded(copy, result));
}

void FeesPage::printReceipt()
{
    if (!m_receiptDialog->isPrintable())
        return;
    // Shared ownership lets the print page hold on to the document after this function has
    // returned.
    auto document = std::make_shared<QTextDocument>();
    document->setHtml(m_receiptDialog->printedHtml());
    m_printHost.print({ PrintHost::documentPage(document) }, u"Receipt"_s);
}

void FeesPage::showScheduleDetails(const QJsonObject &schedule)
{
    QMessageBox *box = MessageBox::make(QMessageBox::NoIcon, u"Fee Schedule Details"_s, detailsText(schedule),
                                        QMessageBox::Close, this);
    // Names come from the server, and the default format would render text that looks like HTML as
    // markup.
    box->setTextFormat(Qt::PlainText);
    // open() returns at once, so the box has to delete itself on closing; otherwise each viewing
    // would leave one behind until the page goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
