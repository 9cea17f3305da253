/*
 * Shows the plan to renew and moves between two states: offering to generate a payment link, and
 * offering to open the one that exists. showLink alone switches between them, and the dialog
 * neither sends requests nor opens addresses itself. Its owner listens for submitted and
 * openRequested and reports back through setGenerating and showLink.
 */
#include "finance/subscription/renewdialog.h"

#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RenewDialog::RenewDialog(QWidget *host)
    : FormDialog(host, u"Renew Subscription"_s, u"Generate Payment Link"_s)
{
    modal()->setObjectName(u"renewDialog"_s);
    auto *box = new Card(body());
    m_plan = new QLabel(box);
    m_plan->setObjectName(u"renewPlan"_s);
    m_price = new QLabel(box);
    m_price->setObjectName(u"summaryFigure"_s);
    m_covers = new QLabel(box);
    m_covers->setObjectName(u"mutedText"_s);
    m_covers->setWordWrap(true);
    for (QLabel *label : { m_plan, m_price, m_covers })
        box->layout()->addWidget(label);
    fields()->addWidget(box);
    m_linkLine = new QLabel(body());
    m_linkLine->setObjectName(u"paymentLinkLine"_s);
    m_linkLine->setTextFormat(Qt::PlainText);
    m_linkLine->setWordWrap(true);
    m_linkLine->setStyleSheet(u"color:#15803d;font-weight:600"_s);
    fields()->addWidget(m_linkLine);
    // Looked up by object name in the modal; the result is null if no button bears that name,
    // which is why showLink tests it.
    m_cancel = modal()->findChild<QPushButton *>(u"cancelForm"_s);
    m_open = Buttons::primary(u"Open Paystack Checkout"_s);
    m_open->setObjectName(u"openCheckout"_s);
    modal()->addFooterWidget(m_open);
    connect(m_open, &QPushButton::clicked, this, &RenewDialog::openRequested);
    // Has to come last, as it uses the buttons and the line set up above. It starts the dialog in
    // the state without a link.
    showLink(std::nullopt);
}

void RenewDialog::showPlan(const SubscriptionRules::Renewal &renewal)
{
    m_plan->setText(renewal.heading);
    m_price->setText(renewal.price);
    m_covers->setText(renewal.covers);
}

void RenewDialog::setGenerating(bool generating)
{
    setSaving(generating);
}

// Generate and cancel are visible exactly when the open button is not, so each call sets the whole
// state and can be repeated.
void RenewDialog::showLink(const std::optional<SubscriptionRules::PaymentLink> &link)
{
    const bool shown = link.has_value();
    m_linkLine->setVisible(shown);
    m_linkLine->setText(shown ? u"✓ Payment link generated. Reference: "_s + link->reference : QString());
    saveButton()->setVisible(!shown);
    if (m_cancel)
        m_cancel->setVisible(!shown);
    m_open->setVisible(shown);
    // The default button moves along with the visible one, so that Enter does not act on a hidden
    // button.
    modal()->setDefaultButton(shown ? m_open : saveButton());
}
