/*
 * Shows who is signed in and a line on the state of the school data, and offers signing out. The
 * header is filled once from the signed-in user, while the line below it is written again whenever
 * the school store or the queue of waiting changes reports a change.
 */
#include "interimworkspace.h"

#include "authstore.h"
#include "buttons.h"
#include "card.h"
#include "mutationqueue.h"
#include "pageheader.h"
#include "pageshell.h"
#include "schoolstore.h"
#include "signoutconfirmation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The stores are kept by reference in the handlers below, so they must outlive this widget.
InterimWorkspace::InterimWorkspace(AuthStore &auth, SchoolStore &school, MutationQueue &queue,
                                   QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    // With nobody signed in this is an empty object, and the name, address and badge come out
    // blank.
    const QJsonObject user = auth.user().value_or(QJsonObject());
    auto *header = new PageHeader(
        QStringLiteral("Q"), QStringLiteral("Welcome, %1").arg(user.value(QLatin1String("name")).toString()),
        user.value(QLatin1String("email")).toString(), this);
    header->setBadge(user.value(QLatin1String("staffType")).toString());
    auto *signOut = Buttons::secondary(QStringLiteral("Sign Out"), this);
    header->addAction(signOut);
    shell->addWidget(header);

    auto *card = new Card(this);
    auto *context = new QLabel(this);
    context->setWordWrap(true);
    card->layout()->addWidget(context);
    shell->addWidget(card);
    shell->contentLayout()->addStretch();

    // Each call to arg fills the lowest markers still open: the first takes %1 and %2, the class
    // count %3, the next pair %4 and %5, and the waiting changes %6.
    const auto refresh = [context, &school, &queue] {
        context->setText(
            QStringLiteral("Session: %1 · Term: %2 · Classes: %3 · Last sync: %4 · %5 · Waiting changes: %6")
                .arg(school.currentSession().value_or(QStringLiteral("—")),
                     school.currentTerm().value_or(QStringLiteral("—")))
                .arg(school.classes().size())
                .arg(school.lastSyncTime().value_or(QStringLiteral("never")),
                     school.isOfflineMode() ? QStringLiteral("Offline") : QStringLiteral("Online"))
                .arg(queue.getPendingCount()));
    };
    // The signals tell of later changes only, so the first text has to be set here.
    refresh();
    connect(&school, &SchoolStore::lastSyncTimeChanged, this, refresh);
    connect(&school, &SchoolStore::academicPeriodChanged, this, refresh);
    connect(&school, &SchoolStore::offlineModeChanged, this, refresh);
    connect(&queue, &MutationQueue::mutationsChanged, this, refresh);
    connect(signOut, &QPushButton::clicked, this, [this, &auth, &queue] {
        if (SignOutConfirmation::confirm(this, queue))
            auth.logout();
    });
}
