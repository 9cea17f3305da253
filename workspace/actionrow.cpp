/*
 * Turns the plan for the active tab into real buttons. The constructor builds the row once, then
 * each activeTabChanged signal throws the buttons away and creates new ones, while the caption
 * label and the trailing stretch stay. Each button's click handler is picked by the kind of its
 * action: sync, open a tab, show a message or print the window. Because a click can itself change
 * the tab, and a sync can outlast its button, neither path may assume that the button still exists
 * afterwards.
 */
#include "workspace/actionrow.h"

#include "core/syncservice.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "workspace/actionrowplan.h"
#include "workspace/printhost.h"
#include "workspace/workspacestore.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

// A sync down with the button turning meanwhile; the button may be gone when it ends.
QCoro::Task<> refresh(SyncService &sync, QPointer<QPushButton> button)
{
    auto *spinner = new ButtonSpinner(button);
    spinner->start(button->text());
    co_await sync.syncDown();
    // A tab change during the sync deletes the button, which the QPointer then reports as null, so
    // the spinner is left alone in that case.
    if (!button)
        co_return;
    spinner->stop();
    spinner->deleteLater();
}

// The window as it looks now, scaled to fit the printable area.
PrintPage windowPage(const QPixmap &picture)
{
    // The picture is captured by value, so the page can be painted after this function has
    // returned. A 1600x900 picture on an 800x1000 area becomes 800x450, placed at the top left.
    return [picture](QPainter &painter, const QRectF &area) {
        const QSizeF size = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(area.topLeft(), size), picture, QRectF(picture.rect()));
    };
}

} // namespace

ActionRow::ActionRow(WorkspaceStore &workspace, SyncService &sync, PrintHost &printHost, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_sync(sync)
    , m_printHost(printHost)
    , m_buttons(new QHBoxLayout(this))
    , m_caption(new QLabel(this))
{
    setObjectName(QStringLiteral("actionRow"));
    setAttribute(Qt::WA_StyledBackground);
    m_buttons->setContentsMargins(22, 8, 22, 8);
    m_buttons->setSpacing(8);
    m_caption->setObjectName(QStringLiteral("actionCaption"));
    m_buttons->addWidget(m_caption);
    m_buttons->addStretch();
    connect(&m_workspace, &WorkspaceStore::activeTabChanged, this, &ActionRow::rebuild);
    // The signal reports changes only, so the tab already active at construction needs this first
    // call.
    rebuild();
}

void ActionRow::rebuild()
{
    for (QWidget *action : std::as_const(m_actions)) {
        // A button of this row may have opened the tab that rebuilds it.
        action->hide();
        // Deletion waits for the event loop because the clicked signal of this very button may
        // still be running; hide() takes it out of view at once.
        action->deleteLater();
    }
    m_actions.clear();

    const ActionRowPlan::Row row = ActionRowPlan::forTab(m_workspace.activeTabId());
    m_caption->setText(row.caption);
    m_caption->setVisible(!row.caption.isEmpty());
    for (const ActionRowPlan::Action &action : row.actions) {
        auto *button = new QPushButton(Buttons::literalText(action.label), this);
        button->setObjectName(QStringLiteral("actionButton"));
        button->setCursor(Qt::PointingHandCursor);
        // The stretch is the last layout item, so inserting just before it keeps the buttons on
        // the left in plan order.
        m_buttons->insertWidget(m_buttons->count() - 1, button);
        m_actions.append(button);
        switch (action.kind) {
        case ActionRowPlan::Kind::SyncDown:
            connect(button, &QPushButton::clicked, this,
                    [this, button] { refresh(m_sync, QPointer<QPushButton>(button)); });
            break;
        case ActionRowPlan::Kind::OpenTab:
            connect(button, &QPushButton::clicked, this,
                    [this, tabId = action.argument] { m_workspace.openTab(tabId); });
            break;
        case ActionRowPlan::Kind::Message:
            connect(button, &QPushButton::clicked, this,
                    [this, action] { QMessageBox::information(this, action.label, action.argument); });
            break;
        case ActionRowPlan::Kind::PrintWindow:
            connect(button, &QPushButton::clicked, this, [this] {
                // The window is grabbed at the moment of the click, before print() is called, so
                // the page shows what the user saw then.
                m_printHost.print({ windowPage(window()->grab()) }, QStringLiteral("Transactions"));
            });
            break;
        }
    }
}
