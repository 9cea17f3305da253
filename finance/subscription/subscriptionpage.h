#pragma once

#include "finance/subscription/subscriptionrules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RecordTable;
class RenewDialog;
class SchoolStore;
class VerifySubscriptionDialog;

// The school's subscription: its plan and coverage, the plans on offer, the payment ledger, a
// payment link for renewal and the verification of a payment reference. Nothing here is queued:
// links and verifications only make sense online.
class SubscriptionPage final : public ScreenPage
{
    Q_OBJECT

public:
    // Hands a checkout address to the system's browser; tests give one that only records it.
    using LinkOpener = std::function<bool(const QUrl &)>;

    SubscriptionPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, LinkOpener opener = {},
                     QWidget *parent = nullptr);

    QCoro::Task<> reload(bool showLoading);

    // The status card as shown: state, heading, message, branches, renewal, fee, fee detail.
    QStringList statusTexts() const;
    // The plan cards shown, and which is outlined as the school's (-1 for none).
    int planCardsShown() const;
    int outlinedPlan() const { return m_outlined; }
    RecordTable *ledger() const { return m_ledger; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *renewButton() const { return m_renew; }
    VerifySubscriptionDialog *verifyDialog() const { return m_verifyDialog; }
    RenewDialog *renewDialog() const { return m_renewDialog; }

private:
    QWidget *makeStatusCard();
    QWidget *makeLedger();
    void showStatus();
    void showPlans();
    void openRenewal();
    void openCheckout();
    QCoro::Task<> verify();
    QCoro::Task<> generateLink();

    SchoolStore &m_school;
    LinkOpener m_opener;

    QStackedWidget *m_faces;
    QPushButton *m_refresh;
    QPushButton *m_verify;
    QPushButton *m_renew;
    QList<QLabel *> m_statusLabels;
    QLabel *m_state;
    QWidget *m_plans;
    QHBoxLayout *m_planCards;
    QLineEdit *m_search;
    RecordTable *m_ledger;
    VerifySubscriptionDialog *m_verifyDialog;
    RenewDialog *m_renewDialog;

    std::optional<QJsonObject> m_status;
    QJsonArray m_plansLoaded;
    int m_outlined = -1;
    std::optional<SubscriptionRules::PaymentLink> m_link;
};
