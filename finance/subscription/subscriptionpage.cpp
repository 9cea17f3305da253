/*
 * Shows the school's subscription, the plans and the payment ledger, and handles renewal links and
 * payment checks. The constructor builds two stacked faces, one for loading and one for content;
 * reload fetches status, plans and ledger, fills the content and turns to it. The renewal dialog
 * leads to generateLink, which stores an accepted link in m_link, and openCheckout passes that
 * link to the opener. A verified reference that matches the link clears it. Both generateLink and
 * verify end in a reload when they succeed, so the page follows the server.
 */
#include "finance/subscription/subscriptionpage.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/schoolstore.h"
#include "finance/fees/feesrules.h"
#include "finance/subscription/renewdialog.h"
#include "finance/subscription/verifysubscriptiondialog.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/errorbanner.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/recordtable.h"
#include "kit/statuspill.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The object name is also what the page's style sheet selects on, as in QLabel#planTitle, so a
// renamed label loses its look.
QLabel *textLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // The server's words, shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Each column gives a title and a function for its text; the reference and status columns add a
// function that builds a widget for the cell.
QList<RecordColumn> ledgerColumns()
{
    return { { u"Transaction Reference"_s,
               [](const QJsonObject &row) { return row.value("reference"_L1).toString(); },
               [](const QJsonObject &row, QWidget *parent) {
                   // This label is not made by textLabel, so it needs its own plain text setting:
                   // by default QLabel would render a reference that looks like markup.
                   auto *label = new QLabel(row.value("reference"_L1).toString());
                   label->setTextFormat(Qt::PlainText);
                   label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                   return StatusPill::holding(label, parent);
               } },
             { u"Amount"_s, [](const QJsonObject &row) { return FeesRules::naira(row.value("amount"_L1)); } },
             { u"Coverage Period"_s,
               [](const QJsonObject &row) {
                   return SubscriptionRules::capitalised(row.value("subscriptionPeriod"_L1).toString());
               } },
             { u"Date"_s,
               [](const QJsonObject &row) {
                   return FeesRules::localDate(row.value("createdAt"_L1).toString());
               } },
             { u"Status"_s, SubscriptionRules::statusText, [](const QJsonObject &row, QWidget *parent) {
                  // The pill's words come from the same function as the column's text, so the two
                  // cannot differ.
                  return StatusPill::cell(SubscriptionRules::statusText(row),
                                          SubscriptionRules::statusTone(row), parent);
              } } };
}

} // namespace

// Without an opener the desktop's own is used, so m_opener can be called without checking that it
// is set.
SubscriptionPage::SubscriptionPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                                   LinkOpener opener, QWidget *parent)
    : ScreenPage(api, queue,
                 { u"♛"_s, u"School Subscription"_s,
                   u"Your school's plan, branch coverage and renewal, with its Paystack payment ledger"_s },
                 parent)
    , m_school(school)
    , m_opener(opener ? std::move(opener)
                      : LinkOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
    setObjectName(u"subscriptionPage"_s);
    // The outline depends on the "current" property that showPlans sets on each card.
    setStyleSheet(
        u"QFrame#card[current=\"true\"] { border: 2px solid #4F46E5; }"
        "QLabel#planPeriod { color: #6B7280; font-size: 8pt; font-weight: 600; }"
        "QLabel#statusHeading, QLabel#planTitle { color: #1E1B4B; font-size: 12pt; font-weight: 700; }"
        "QLabel#subscriptionFee { color: #1E1B4B; font-size: 16pt; font-weight: 700; }"_s);
    PageHeader *header = this->header();
    m_refresh = Buttons::secondary(u"↻ Refresh"_s, header);
    m_refresh->setObjectName(u"refreshSubscription"_s);
    m_verify = Buttons::secondary(u"Verify Payment"_s, header);
    m_verify->setObjectName(u"verifySubscription"_s);
    m_renew = Buttons::primary(u"Renew / Upgrade Plan"_s, header);
    m_renew->setObjectName(u"renewSubscription"_s);
    for (QPushButton *button : { m_refresh, m_verify, m_renew })
        header->addAction(button);
    addErrorBanner();
    addOfflineNotice();

    // The order of the two faces matters: reload picks them by number, 0 for loading and 1 for the
    // content.
    m_faces = new QStackedWidget(this);
    auto *loading = new QLabel(u"Loading subscription status…"_s, m_faces);
    loading->setObjectName(u"mutedText"_s);
    loading->setAlignment(Qt::AlignCenter);
    loading->setMinimumHeight(160);
    m_faces->addWidget(loading);
    auto *content = new QWidget(m_faces);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    // Creates m_state and the status labels, which showStatus needs before the constructor ends.
    contentLayout->addWidget(makeStatusCard());
    m_plans = new QWidget(content);
    m_planCards = new QHBoxLayout(m_plans);
    m_planCards->setContentsMargins(0, 0, 0, 0);
    m_planCards->setSpacing(12);
    contentLayout->addWidget(m_plans);
    contentLayout->addWidget(makeLedger());
    m_faces->addWidget(content);
    shell()->addWidget(m_faces);
    shell()->contentLayout()->addStretch();

    // Both dialogs must exist before showStatus below, which also writes the plan into the renewal
    // dialog.
    m_verifyDialog = new VerifySubscriptionDialog(this);
    m_renewDialog = new RenewDialog(this);
    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(false); });
    // The verdict on an earlier reference is cleared first, so that it is not taken for the answer
    // to the next one.
    connect(m_verify, &QPushButton::clicked, this, [this] {
        m_verifyDialog->clearVerdict();
        m_verifyDialog->open();
    });
    connect(m_renew, &QPushButton::clicked, this, &SubscriptionPage::openRenewal);
    connect(m_verifyDialog, &FormDialog::submitted, this, [this] { verify(); });
    connect(m_renewDialog, &FormDialog::submitted, this, [this] { generateLink(); });
    connect(m_renewDialog, &RenewDialog::openRequested, this, &SubscriptionPage::openCheckout);
    // Fills the card for a status not read yet, behind the loading face. The reload comes last
    // because it runs at once up to its first wait and uses widgets made above.
    showStatus();
    reload(true);
}

// The six labels join m_statusLabels in a fixed order: heading, message, branches, renewal, fee,
// fee detail. showStatus fills them by index, so a label added or moved here must be matched
// there.
QWidget *SubscriptionPage::makeStatusCard()
{
    auto *card = new Card(this);
    auto *row = new QHBoxLayout;
    auto *facts = new QVBoxLayout;
    m_state = new QLabel(card);
    m_state->setObjectName(u"statusPill"_s);
    // Keeps the pill no wider than its text; otherwise the column would stretch it across.
    m_state->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    facts->addWidget(m_state);
    for (const QString &name :
         { u"statusHeading"_s, u"statusMessage"_s, u"branchesCovered"_s, u"renewsIn"_s }) {
        m_statusLabels.append(textLabel(name, card));
        facts->addWidget(m_statusLabels.last());
    }
    facts->addStretch();
    auto *feeBox = new Card(card);
    auto *feeTitle = new QLabel(u"Subscription Fee"_s, feeBox);
    feeTitle->setObjectName(u"mutedText"_s);
    feeBox->layout()->addWidget(feeTitle);
    for (const QString &name : { u"subscriptionFee"_s, u"feeDetail"_s }) {
        m_statusLabels.append(textLabel(name, feeBox));
        feeBox->layout()->addWidget(m_statusLabels.last());
    }
    QPushButton *renewNow = Buttons::primary(u"Renew Now"_s, feeBox);
    renewNow->setObjectName(u"renewFromCard"_s);
    feeBox->layout()->addWidget(renewNow);
    connect(renewNow, &QPushButton::clicked, this, &SubscriptionPage::openRenewal);
    // The facts get two parts of the width and the fee box one: of 900 pixels, about 600 and 300.
    row->addLayout(facts, 2);
    row->addWidget(feeBox, 1);
    // addLayout belongs to the box layouts and not to QLayout, hence the cast. It relies on Card
    // having a QVBoxLayout, as any other kind would give null here.
    qobject_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return card;
}

QWidget *SubscriptionPage::makeLedger()
{
    auto *card = new Card(this);
    auto *title = new QLabel(u"Payment & Transaction Ledger"_s, card);
    title->setObjectName(u"planTitle"_s);
    auto *subtitle = new QLabel(u"Historical Paystack transactions and renewal records"_s, card);
    subtitle->setObjectName(u"mutedText"_s);
    m_search = new QLineEdit(card);
    m_search->setObjectName(u"ledgerSearch"_s);
    m_search->setPlaceholderText(u"Search reference..."_s);
    m_search->setClearButtonEnabled(true);
    m_ledger
        = new RecordTable({ u"Loading subscription status…"_s, u"No subscription transactions yet"_s, {} },
                          ledgerColumns(), card);
    m_ledger->setPageSize(10, Pagination::defaultPageSizes);
    for (QWidget *widget : std::initializer_list<QWidget *> { title, subtitle, m_search, m_ledger })
        card->layout()->addWidget(widget);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &search) {
        // The search text is copied into the matcher, which outlives the signal. Filtering works
        // on the loaded transactions and asks the server nothing.
        m_ledger->setMatcher([search](const QJsonObject &transaction) {
            return SubscriptionRules::matchesTransaction(transaction, search);
        });
    });
    return card;
}

// Without showLoading the content stays on view and is replaced when the answers are in. The
// members are left alone until all three have come, so the page never mixes an old status with new
// plans.
QCoro::Task<> SubscriptionPage::reload(bool showLoading)
{
    const LoadRunning running(this);
    errorBanner()->setMessage({});
    if (showLoading)
        m_faces->setCurrentIndex(0);
    // All three reads are started before the first is waited for, so they overlap: answers after
    // 200, 300 and 400 ms take about 400 ms together, not 900.
    auto readingStatus = api().get(SubscriptionRules::statusPath);
    auto readingPlans = api().get(SubscriptionRules::plansPath);
    auto readingLedger = loadList(api(), SubscriptionRules::transactionsList());
    const ApiResult status = co_await readingStatus;
    const ApiResult plans = co_await readingPlans;
    const ListLoad ledger = co_await readingLedger;
    // One check after the last wait is enough, because nothing between the waits uses the page.
    if (running.screenGone())
        co_return;
    m_status = SubscriptionRules::statusOf(status);
    m_plansLoaded = SubscriptionRules::plansOf(plans);
    m_ledger->setRecords(ledger.records);
    // The banner and the offline notice speak for the ledger read; the results for status and
    // plans are interpreted by statusOf and plansOf above.
    errorBanner()->setMessage(ledger.error);
    offlineNotice()->showFor(ledger.fromOfflineCache, ledger.cachedAt);
    showStatus();
    showPlans();
    // Turned to last, so the content is already filled when it appears.
    m_faces->setCurrentIndex(1);
}

void SubscriptionPage::showStatus()
{
    const SubscriptionRules::StatusCard card
        = SubscriptionRules::statusCard(m_status, SubscriptionRules::schoolNameOf(m_school.school()));
    m_state->setText(card.state);
    // Availability is asked first: an unavailable status is neutral whatever its paid flag says.
    // Otherwise paid gives positive and unpaid gives warning.
    m_state->setProperty("tone", !card.available ? u"neutral"_s : card.paid ? u"positive"_s : u"warning"_s);
    // Qt does not apply style sheet rules again when a property changes, so the pill would keep
    // its old colours without this pair.
    m_state->style()->unpolish(m_state);
    m_state->style()->polish(m_state);
    // Same order as the labels were appended in makeStatusCard.
    const QStringList texts
        = { card.heading, card.message, card.branches, card.renewsIn, card.fee, card.feeDetail };
    for (qsizetype index = 0; index < texts.size(); ++index) {
        m_statusLabels.at(index)->setText(texts.at(index));
        // A label without text is hidden, so it takes no space in the card.
        m_statusLabels.at(index)->setVisible(!texts.at(index).isEmpty());
    }
    // Keeps the renewal dialog's plan in step with the status, whether or not the dialog is open.
    m_renewDialog->showPlan(SubscriptionRules::renewalOf(m_status));
}

// Returns seven entries, the pill's text and then the six labels. A hidden label gives an empty
// string instead of being skipped, so positions hold. Visibility is judged relative to the page,
// so the page itself need not be on screen, but behind the loading face the six come out empty.
QStringList SubscriptionPage::statusTexts() const
{
    QStringList texts { m_state->text() };
    for (const QLabel *label : m_statusLabels)
        texts.append(label->isVisibleTo(this) ? label->text() : QString());
    return texts;
}

// Rebuilds the row from nothing on each load, so cards of an earlier read do not pile up.
void SubscriptionPage::showPlans()
{
    // takeAt hands over the layout item without deleting it or its widget, so both are deleted
    // here.
    while (QLayoutItem *item = m_planCards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The outline needs both the plans and the status, so reload sets the two before calling this.
    // With -1 no index matches and no card is outlined.
    m_outlined = SubscriptionRules::currentPlanIndex(m_plansLoaded, m_status);
    for (qsizetype index = 0; index < m_plansLoaded.size(); ++index) {
        const QJsonObject plan = m_plansLoaded.at(index).toObject();
        auto *card = new Card(m_plans);
        card->setProperty("current", index == m_outlined);
        QLabel *period = textLabel(u"planPeriod"_s, card);
        period->setText(plan.value("period"_L1).toString().toUpper());
        QLabel *title = textLabel(u"planTitle"_s, card);
        title->setText(plan.value("label"_L1).toString());
        QLabel *price = textLabel(u"planPrice"_s, card);
        price->setText(SubscriptionRules::planPrice(plan));
        QLabel *examples = textLabel(u"mutedText"_s, card);
        examples->setText(SubscriptionRules::planExamples(plan).join(u'\n'));
        for (QLabel *label : { period, title, price, examples })
            card->layout()->addWidget(label);
        // Equal stretch gives the cards equal shares of the row.
        m_planCards->addWidget(card, 1);
    }
    m_plans->setVisible(!m_plansLoaded.isEmpty());
}

// Counts nothing while the row is hidden, which is so for an empty plan list and also behind the
// loading face.
int SubscriptionPage::planCardsShown() const
{
    return m_plans->isVisibleTo(this) ? m_planCards->count() : 0;
}

void SubscriptionPage::openRenewal()
{
    // A link already generated is offered again rather than a second one asked for.
    m_renewDialog->showLink(m_link);
    m_renewDialog->open();
}

// The address is checked again at each click, against the base address in use at that moment. A
// missing link ends in the same message, and the opener is not called.
void SubscriptionPage::openCheckout()
{
    if (!m_link || !SubscriptionRules::isTrustedCheckout(m_link->address, api().baseUrl())) {
        m_renewDialog->showError(
            u"This payment link is not a trusted checkout address, so it was not opened."_s);
        return;
    }
    // The opener returns false when the address could not be handed over; the dialog then says so
    // and the link is kept for another try.
    if (!m_opener(m_link->address))
        m_renewDialog->showError(u"The checkout page could not be opened in the browser."_s);
}

// The page can be destroyed while the request is under way. The QPointer turns null then, and the
// coroutine must leave without touching a member.
QCoro::Task<> SubscriptionPage::generateLink()
{
    QPointer<SubscriptionPage> self(this);
    m_renewDialog->setGenerating(true);
    auto sending = api().post(SubscriptionRules::generatePath, QJsonValue(QJsonObject {}));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    // Undone before the result is looked at, so that each way out below leaves the dialog usable
    // again.
    m_renewDialog->setGenerating(false);
    if (!result) {
        m_renewDialog->showError(errorText(result.error(), u"Could not generate payment link."_s));
        co_return;
    }
    std::optional<SubscriptionRules::PaymentLink> link
        = SubscriptionRules::paymentLinkOf(result.value().payload());
    if (!link)
        co_return;
    // Checked before it is stored, so a refused address never reaches m_link, and a link held from
    // before stays as it was.
    if (!SubscriptionRules::isTrustedCheckout(link->address, api().baseUrl())) {
        m_renewDialog->showError(
            u"The server sent a payment link that is not a trusted checkout address, so it "
            "is not offered."_s);
        co_return;
    }
    m_link = std::move(link);
    m_renewDialog->showLink(m_link);
    co_await reload(false);
}

// The reference is read once, before the wait. The request, the verdict and the comparison with
// the link all use that copy, even if the field is edited meanwhile.
QCoro::Task<> SubscriptionPage::verify()
{
    QPointer<SubscriptionPage> self(this);
    const QString reference = m_verifyDialog->reference();
    m_verifyDialog->setVerifying(true);
    auto asking = api().get(SubscriptionRules::verifyPath, { { { u"reference"_s, reference } } });
    const ApiResult result = co_await asking;
    if (!self)
        co_return;
    m_verifyDialog->setVerifying(false);
    // Takes the whole result, failed requests included, so a failure also reaches the user as a
    // verdict and needs no branch of its own.
    const SubscriptionRules::Verification verification = SubscriptionRules::verificationOf(result, reference);
    m_verifyDialog->showVerdict(verification);
    // Any other outcome stops at the verdict: the link stays on offer and nothing is read again.
    if (verification.outcome != SubscriptionRules::Verification::Outcome::Verified)
        co_return;
    // The link has served its purpose once its own payment is verified, and the next renewal
    // starts without one. If the link's reference is "A1", verifying "A1" drops it, while
    // verifying "B2" leaves it.
    if (m_link && m_link->reference == reference)
        m_link.reset();
    co_await reload(false);
}
