#include "core/views/offlinechangespanel.h"

#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "core/syncservice.h"
#include "core/views/syncstatusrules.h"
#include "kit/buttons.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace {

QLabel *label(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(objectName);
    return result;
}

} // namespace

OfflineChangesPanel::OfflineChangesPanel(MutationQueue &queue, SchoolStore &school, SyncService &sync,
                                         QWidget *parent)
    : QFrame(parent)
    , m_queue(queue)
    , m_school(school)
    , m_sync(sync)
    , m_syncNow(Buttons::primary(QStringLiteral("Sync now"), this))
    , m_empty(label(QStringLiteral("Nothing waiting. Everything you changed is saved on the server."),
                    QStringLiteral("offlineChangesEmpty"), this))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("offlineChangesPanel"));
    setFixedWidth(panelWidth);
    setMaximumHeight(maximumHeight);

    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &OfflineChangesPanel::closeRequested);
    m_syncNow->setObjectName(QStringLiteral("syncNowButton"));
    connect(m_syncNow, &QPushButton::clicked, this, [this] {
        // The pass reports through the queue's signals; nobody waits for it here.
        m_sync.syncUp();
    });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 10, 10);
    header->addWidget(
        label(QStringLiteral("Changes made offline"), QStringLiteral("offlineChangesTitle"), this), 1);
    header->addWidget(m_syncNow);
    header->addWidget(close);

    m_empty->setWordWrap(true);
    m_listLayout->setContentsMargins(12, 0, 12, 12);
    m_listLayout->setSpacing(8);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);

    connect(&m_queue, &MutationQueue::mutationsChanged, this, &OfflineChangesPanel::rebuild);
    connect(&m_queue, &MutationQueue::syncingChanged, this, &OfflineChangesPanel::updateSyncNow);
    connect(&m_school, &SchoolStore::offlineModeChanged, this, &OfflineChangesPanel::updateSyncNow);
    rebuild();
}

QList<QFrame *> OfflineChangesPanel::items() const
{
    return m_list->findChildren<QFrame *>(QStringLiteral("offlineChange"), Qt::FindDirectChildrenOnly);
}

void OfflineChangesPanel::rebuild()
{
    // The list is small and changes rarely: building it again keeps it exact.
    for (QFrame *item : items()) {
        m_listLayout->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    m_listLayout->removeWidget(m_empty);
    const QList<QueuedMutation> &mutations = m_queue.mutations();
    m_empty->setVisible(mutations.isEmpty());
    if (mutations.isEmpty())
        m_listLayout->addWidget(m_empty);
    for (const QueuedMutation &mutation : mutations)
        m_listLayout->addWidget(makeItem(mutation));
    updateSyncNow();

    const int listHeight = m_list->sizeHint().height() + 56;
    setFixedHeight(std::min(maximumHeight, listHeight));
}

void OfflineChangesPanel::updateSyncNow()
{
    m_syncNow->setEnabled(SyncStatusRules::canSyncNow(m_school.isOfflineMode(), m_queue.isSyncing(),
                                                      SyncStatusRules::countQueue(m_queue.mutations())));
}

QFrame *OfflineChangesPanel::makeItem(const QueuedMutation &mutation)
{
    auto *item = new QFrame(m_list);
    item->setObjectName(QStringLiteral("offlineChange"));
    item->setProperty("localId", mutation.localId);

    auto *state = label(SyncStatusRules::mutationStateText(mutation.status),
                        QStringLiteral("offlineChangeState"), item);
    state->setProperty("tone",
                       SyncStatusRules::toneName(SyncStatusRules::mutationStateTone(mutation.status)));
    auto *firstLine = new QHBoxLayout;
    firstLine->addWidget(
        label(SyncStatusRules::mutationTitle(mutation), QStringLiteral("offlineChangeTitle"), item), 1);
    firstLine->addWidget(state);

    auto *detail = label(QString(), QStringLiteral("offlineChangeDetail"), item);
    QFont monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospace.setPointSizeF(8);
    detail->setFont(monospace);
    const QString detailText = SyncStatusRules::mutationDetail(mutation);
    detail->setToolTip(detailText);
    detail->setText(QFontMetrics(monospace).elidedText(detailText, Qt::ElideRight, panelWidth - 60));

    auto *layout = new QVBoxLayout(item);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    layout->addLayout(firstLine);
    layout->addWidget(detail);
    if (mutation.errorMessage && !mutation.errorMessage->isEmpty()) {
        auto *error = label(*mutation.errorMessage, QStringLiteral("offlineChangeError"), item);
        error->setWordWrap(true);
        layout->addWidget(error);
    }
    if (mutation.status == MutationStatus::Failed) {
        const QString localId = mutation.localId;
        auto *retry = Buttons::secondary(QStringLiteral("Try again"), item);
        auto *discard = Buttons::danger(QStringLiteral("Discard"), item);
        connect(retry, &QPushButton::clicked, this, [this, localId] { m_queue.retryMutation(localId); });
        connect(discard, &QPushButton::clicked, this, [this, localId] { m_queue.removeMutation(localId); });
        auto *actions = new QHBoxLayout;
        actions->addStretch();
        actions->addWidget(retry);
        actions->addWidget(discard);
        layout->addLayout(actions);
    }
    return item;
}
