/*
 * Loads the settlement accounts, shows them as cards and posts a new one from the dialog. A reload
 * stores its outcome in m_load, and showAccounts rebuilds the card area from that alone. Saving
 * goes from the dialog's submitted signal to a request and, when it succeeds, to another reload,
 * so the cards show what the server holds rather than what was typed. Both coroutines hold a
 * QPointer to the pane, because it can be destroyed while a reply is pending.
 */
#include "workspace/settings/bankdetailspane.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/errorbanner.h"
#include "kit/formfields.h"
#include "kit/statuspill.h"
#include "workspace/settings/addbankdialog.h"
#include "workspace/settings/settingslabels.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/settingsrules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds one card from the account's JSON. A missing text field shows as empty text, and a missing
// or non-boolean autoSettlement counts as manual.
QWidget *accountCard(const QJsonObject &account, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(u"bankAccountCard"_s);
    auto *layout = new QGridLayout;
    // The cast is needed because QLayout has no addLayout. It is unchecked, so it holds only while
    // Card uses a QVBoxLayout.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(layout);
    layout->setHorizontalSpacing(24);
    layout->addWidget(SettingsLabels::heading(account.value("bankName"_L1).toString(), card), 0, 0);
    const bool automatic = account.value("autoSettlement"_L1).toBool();
    layout->addWidget(StatusPill::make(automatic ? u"Auto Settlement"_s : u"Manual Settlement"_s,
                                       automatic ? StatusPill::Tone::Positive : StatusPill::Tone::Neutral,
                                       card),
                      0, 1, Qt::AlignRight);
    layout->addWidget(SettingsLabels::plain(u"Account Number"_s, u"settingsMuted"_s, card), 1, 0);
    layout->addWidget(SettingsLabels::plain(u"Account Name"_s, u"settingsMuted"_s, card), 1, 1);
    layout->addWidget(
        SettingsLabels::plain(account.value("accountNumber"_L1).toString(), u"bankAccountNumber"_s, card), 2,
        0);
    layout->addWidget(SettingsLabels::plain(account.value("accountName"_L1).toString(), QString(), card), 2,
                      1);
    return card;
}

} // namespace

BankDetailsPane::BankDetailsPane(ApiClient &api, SettingsMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_message(message)
{
    setObjectName(u"bankDetailsPane"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(SettingsLabels::heading(u"Bank Details"_s, this));
    titles->addWidget(FormFields::hint(u"Manage your bank account information for payment settlements and "
                                       u"automatic fund transfers."_s,
                                       this));
    top->addLayout(titles, 1);
    m_add = Buttons::primary(u"+ Add Bank Details"_s, this);
    m_add->setObjectName(u"addBankDetails"_s);
    top->addWidget(m_add, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_error = new ErrorBanner(this);
    layout->addWidget(m_error);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    layout->addLayout(m_cards);
    layout->addStretch();
    m_dialog = new AddBankDialog(this);
    connect(m_add, &QPushButton::clicked, m_dialog, &FormDialog::open);
    // The lambda drops the returned task; the coroutine carries on by itself once the reply
    // arrives.
    connect(m_dialog, &FormDialog::submitted, this, [this] { save(); });
}

void BankDetailsPane::showAccounts()
{
    // takeAt only detaches an item from the layout, and deleting the item does not delete its
    // widget. The widget therefore goes first, while the item can still name it.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_error->setMessage(m_load.error);
    // After a failed load the pane stops at the error, since the hint below would claim that no
    // accounts are registered when that is not known.
    if (!m_load.error.isEmpty())
        return;
    if (m_load.records.isEmpty()) {
        m_cards->addWidget(FormFields::hint(u"No bank accounts registered. Click \"+ Add Bank Details\" to "
                                            u"configure settlement accounts."_s,
                                            this));
    }
    for (const QJsonValue &account : std::as_const(m_load.records))
        m_cards->addWidget(accountCard(account.toObject(), this));
}

QCoro::Task<> BankDetailsPane::reload()
{
    // Turns null if the pane is destroyed during the wait. The test after co_await must come
    // before any member is used, the load counter included.
    QPointer<BankDetailsPane> self(this);
    ++m_loadsRunning;
    auto reading = m_api.get(SettingsRules::bankAccountsList().path);
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    ListLoad load;
    // One account may come as a record of its own rather than a list of one.
    const QJsonValue payload = result ? result.value().payload() : QJsonValue();
    // A failed result leaves the payload null, which is not an object, so errors and ordinary
    // lists both take the readList branch. A lone account object is wrapped as a list of one, and
    // showAccounts needs no special case.
    if (payload.isObject())
        load.records = QJsonArray { payload };
    else
        load = readList(result, SettingsRules::bankAccountsList());
    m_load = std::move(load);
    showAccounts();
    // Counted down only after the cards are rebuilt, so when loadsRunning() returns to zero the
    // pane already shows the outcome.
    --m_loadsRunning;
}

QCoro::Task<> BankDetailsPane::save()
{
    QPointer<BankDetailsPane> self(this);
    // The values are collected before the wait, so the request carries what the form held at the
    // moment of submission.
    const QJsonObject payload { { u"bankName"_s, m_dialog->bankName() },
                                { u"bankCode"_s, m_dialog->bankCode() },
                                { u"accountNumber"_s, m_dialog->accountNumber() },
                                { u"accountName"_s, m_dialog->accountName() },
                                { u"autoSettlement"_s, m_dialog->autoSettlement() },
                                { u"currentPassword"_s, m_dialog->currentPassword() } };
    m_dialog->setSaving(true);
    auto sending = m_api.post(SettingsRules::bankAccountsList().path, QJsonValue(payload));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_dialog->setSaving(false);
    if (!result) {
        // The values stay for a correction.
        m_dialog->showError(errorText(result.error(), u"Failed to save bank details"_s));
        co_return;
    }
    // The fields are emptied only on success, and that includes the password.
    m_dialog->closeAndClear();
    m_message.showSuccess(u"Bank details saved successfully"_s);
    co_await reload();
}
