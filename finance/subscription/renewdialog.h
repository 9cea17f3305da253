#pragma once

#include "finance/subscription/subscriptionrules.h"
#include "kit/formdialog.h"

class QLabel;
class QPushButton;

// "Renew Subscription": the plan and its price, then the payment link the server generates. Once a
// link exists the dialog offers only that link, so a second one is never asked for while it waits.
class RenewDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit RenewDialog(QWidget *host);

    void showPlan(const SubscriptionRules::Renewal &renewal);
    void setGenerating(bool generating);
    // With no link, the dialog offers to generate one.
    void showLink(const std::optional<SubscriptionRules::PaymentLink> &link);

    QLabel *planLine() const { return m_plan; }
    QLabel *linkLine() const { return m_linkLine; }
    QPushButton *openButton() const { return m_open; }

Q_SIGNALS:
    void openRequested();

private:
    QString problem() override { return {}; }
    void clearFields() override { }

    QLabel *m_plan;
    QLabel *m_price;
    QLabel *m_covers;
    QLabel *m_linkLine;
    QPushButton *m_cancel;
    QPushButton *m_open;
};
