/*
 * Lists the queued changes as a column of frames and sizes the panel to fit them. Signals from the
 * queue drive it: a changed list or held count leads to rebuild(), which makes every frame anew
 * through makeItem(), while a change of syncing or offline state refreshes just the "Sync now"
 * button. The buttons do not touch the list themselves; they act on the queue, the sync service or
 * the editors, and the list follows when the queue reports a change.
 */
#include "core/views/offlinechangespanel.h"

#include "core/localrecordids.h"
#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "core/syncservice.h"
#include "core/views/syncstatusrules.h"
#include "core/waitingrows.h"
#include "core/writecatalog.h"
#include "kit/buttons.h"
#include "kit/writeeditors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace {

QLabel *label(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *result = new QLabel(parent);
    result->setObjectName(objectName);
    // Names typed by users and messages from the server: never read as markup.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    return result;
}

// Counts the queued changes that refer to the record with this local id, for the question asked
// before a discard.
int dependentsOf(const QList<QueuedMutation> &mutations, const QString &localId)
{
    return int(std::count_if(mutations.cbegin(), mutations.cend(), [&localId](const QueuedMutation &m) {
        return LocalRecordIds::referencedBy(m).contains(localId);
    }));
}

} // namespace

// The queue, store, service and editors are kept as references, so they must outlive the panel.
OfflineChangesPanel::OfflineChangesPanel(MutationQueue &queue, SchoolStore &school, SyncService &sync,
                                         const WriteEditors &editors, QWidget *parent)
    : QFrame(parent)
    , m_queue(queue)
    , m_school(school)
    , m_sync(sync)
    , m_editors(editors)
    , m_syncNow(Buttons::primary(QStringLiteral("Sync now"), this))
    , m_empty(label(QStringLiteral("Nothing waiting. Everything you changed is saved on the server."),
                    QStringLiteral("offlineChangesEmpty"), this))
    , m_heldNotice(
          label(SyncStatusRules::heldForOtherAccountsNotice(), QStringLiteral("heldChangesNotice"), this))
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
    m_heldNotice->setWordWrap(true);
    m_listLayout->setContentsMargins(12, 0, 12, 12);
    m_listLayout->setSpacing(8);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of m_list, which was created without a parent. With a
    // resizable widget and no horizontal bar, the items wrap to the panel's width and scroll only
    // up and down.
    scroll->setWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    auto *notice = new QVBoxLayout;
    notice->setContentsMargins(12, 0, 12, 8);
    notice->addWidget(m_heldNotice);
    layout->addLayout(notice);
    layout->addWidget(scroll, 1);

    connect(&m_queue, &MutationQueue::mutationsChanged, this, &OfflineChangesPanel::rebuild);
    connect(&m_queue, &MutationQueue::syncingChanged, this, &OfflineChangesPanel::updateSyncNow);
    connect(&m_school, &SchoolStore::offlineModeChanged, this, &OfflineChangesPanel::updateSyncNow);
    // The held count decides whether the notice shows, and the notice takes part in the panel's
    // height, so refreshing the button would not be enough.
    connect(&m_queue, &MutationQueue::heldChanged, this, &OfflineChangesPanel::rebuild);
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
        // A click on a button inside an item can change the queue and lead back here, so the frame
        // has to outlive that click's handler. Hiding it takes it off the screen until the event
        // loop deletes it.
        item->deleteLater();
    }
    // Taken out on every pass, so that the layout does not hold it twice after two empty rebuilds;
    // removing a widget that is not in the layout does nothing.
    m_listLayout->removeWidget(m_empty);
    const QList<QueuedMutation> &mutations = m_queue.mutations();
    m_empty->setVisible(mutations.isEmpty());
    if (mutations.isEmpty())
        m_listLayout->addWidget(m_empty);
    const QHash<QString, QString> names = m_queue.catalog().recordNames(mutations);
    const QHash<QString, QString> blockers = WaitingRows::blockers(mutations);
    for (const QueuedMutation &mutation : mutations) {
        // Has three states: no value when the change waits for nothing, a description when the
        // change it waits for is in the queue, and an empty string when that one can't be found
        // there. makeItem() treats the last two differently.
        std::optional<QString> blocker;
        if (const auto found = blockers.constFind(mutation.localId); found != blockers.cend()) {
            const auto create
                = std::find_if(mutations.cbegin(), mutations.cend(),
                               [&found](const QueuedMutation &m) { return m.localId == *found; });
            blocker = create == mutations.cend() ? QString() : m_queue.catalog().describe(*create, names);
        }
        m_listLayout->addWidget(makeItem(mutation, m_queue.catalog().describe(mutation, names), blocker));
    }
    updateSyncNow();
    m_heldNotice->setVisible(m_queue.heldForOtherAccounts() > 0);

    const int noticeHeight
        = m_heldNotice->isVisible() ? m_heldNotice->heightForWidth(panelWidth - 24) + 8 : 0;
    // The 56 pixels allow for the header. Without a notice, a list of 200 pixels gives a panel of
    // 256, while one of 400 would need 456 and is held at 360, with the rest reached by scrolling.
    const int listHeight = m_list->sizeHint().height() + 56 + noticeHeight;
    setFixedHeight(std::min(maximumHeight, listHeight));
}

// Passes the offline mode, the running sync and the queue's counts to one rule. It has to run
// after a change to any of the three, which is why rebuild() calls it too.
void OfflineChangesPanel::updateSyncNow()
{
    m_syncNow->setEnabled(SyncStatusRules::canSyncNow(m_school.isOfflineMode(), m_queue.isSyncing(),
                                                      SyncStatusRules::countQueue(m_queue.mutations())));
}

// Builds the frame for one change: title and state on the first line, details below, then a reason
// if there is one, then the buttons that apply. The caller adds the frame to the layout.
QFrame *OfflineChangesPanel::makeItem(const QueuedMutation &mutation, const QString &title,
                                      const std::optional<QString> &blocker)
{
    auto *item = new QFrame(m_list);
    item->setObjectName(QStringLiteral("offlineChange"));
    item->setProperty("localId", mutation.localId);

    const bool blocked = blocker.has_value();
    auto *state = label(SyncStatusRules::mutationStateText(mutation.status, blocked),
                        QStringLiteral("offlineChangeState"), item);
    state->setProperty(
        "tone", SyncStatusRules::toneName(SyncStatusRules::mutationStateTone(mutation.status, blocked)));
    auto *heading = label(QString(), QStringLiteral("offlineChangeTitle"), item);
    // The label is created empty because shortening the title needs the label's own font metrics.
    // The 140 pixels kept back leave room for the state text and the margins.
    heading->setText(heading->fontMetrics().elidedText(title, Qt::ElideRight, panelWidth - 140));
    heading->setToolTip(title);
    auto *firstLine = new QHBoxLayout;
    firstLine->addWidget(heading, 1);
    firstLine->addWidget(state);

    auto *detail = label(QString(), QStringLiteral("offlineChangeDetail"), item);
    const QString detailText = SyncStatusRules::mutationDetail(mutation);
    detail->setText(detail->fontMetrics().elidedText(detailText, Qt::ElideRight, panelWidth - 60));
    detail->setToolTip(detailText + u'\n' + SyncStatusRules::mutationRequest(mutation));

    auto *layout = new QVBoxLayout(item);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    layout->addLayout(firstLine);
    layout->addWidget(detail);
    // The change's own error goes before the waiting text, so an item shows at most one of the
    // two.
    if (mutation.errorMessage && !mutation.errorMessage->isEmpty()) {
        auto *error = label(m_queue.catalog().inFormWords(mutation, *mutation.errorMessage),
                            QStringLiteral("offlineChangeError"), item);
        error->setWordWrap(true);
        layout->addWidget(error);
    } else if (blocked) {
        auto *waits
            = label(SyncStatusRules::blockedText(*blocker), QStringLiteral("offlineChangeError"), item);
        waits->setWordWrap(true);
        layout->addWidget(waits);
    }
    // An ordinary waiting change gets no buttons. A failed one can be retried or discarded, and so
    // can one whose blocker is gone be discarded, though it gets no "Try again" because it did not
    // fail itself. Editing is offered in both cases if an editor exists for the change.
    if (mutation.status == MutationStatus::Failed || (blocked && blocker->isEmpty())) {
        const QString localId = mutation.localId;
        auto *actions = new QHBoxLayout;
        actions->addStretch();
        if (m_editors.canEdit(mutation)) {
            auto *edit = Buttons::primary(QStringLiteral("Edit and send again"), item);
            edit->setObjectName(QStringLiteral("editAndResend"));
            // Captures a copy: the parameter refers to an element of the queue's list, which may
            // have changed or gone by the time of the click.
            connect(edit, &QPushButton::clicked, this, [this, mutation] {
                // The form is given the top-level window instead of this panel, which asks to be
                // closed as soon as edit() returns.
                m_editors.edit(mutation, window());
                Q_EMIT closeRequested();
            });
            actions->addWidget(edit);
        }
        if (mutation.status == MutationStatus::Failed) {
            auto *retry = Buttons::secondary(QStringLiteral("Try again"), item);
            connect(retry, &QPushButton::clicked, this, [this, localId] { m_queue.retryMutation(localId); });
            actions->addWidget(retry);
        }
        auto *discard = Buttons::danger(QStringLiteral("Discard"), item);
        connect(discard, &QPushButton::clicked, this,
                [this, mutation, title] { askToDiscard(mutation, title); });
        actions->addWidget(discard);
        layout->addLayout(actions);
    }
    return item;
}

void OfflineChangesPanel::askToDiscard(const QueuedMutation &mutation, const QString &title)
{
    // Not exec(): the list is rebuilt while the question is open whenever the queue
    // changes, and the button that asked must not be on the stack when it goes.
    auto *question = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Discard change"),
        SyncStatusRules::discardQuestion(title, dependentsOf(m_queue.mutations(), mutation.localId)),
        QMessageBox::Yes | QMessageBox::No, this);
    question->setObjectName(QStringLiteral("discardQuestion"));
    // Pressing Enter straight away keeps the change.
    question->setDefaultButton(QMessageBox::No);
    question->setAttribute(Qt::WA_DeleteOnClose);
    const QString localId = mutation.localId;
    // The answer comes after this method has returned, and the queue may differ by then, so the
    // change is removed by its id. With the panel as context, the connection ends if the panel is
    // destroyed first.
    connect(question, &QMessageBox::buttonClicked, this, [this, question, localId](QAbstractButton *button) {
        if (question->standardButton(button) == QMessageBox::Yes)
            m_queue.removeMutation(localId);
    });
    question->open();
}
