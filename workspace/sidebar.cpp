/*
 * Shows the navigation as a column of checkable buttons made from SidebarMenu and keeps it in step
 * with two stores. A change of user rebuilds the buttons, a change of the active tab moves the
 * highlight, and a change of the expanded flag redraws everything for the new width. Clicks go to
 * the WorkspaceStore, whose signals then update the bar. An event filter on the buttons handles
 * the arrow keys and moves the single Tab stop along with the focus.
 */
#include "workspace/sidebar.h"

#include "assets/assets.h"
#include "core/authstore.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/crisppixmaplabel.h"
#include "kit/icontint.h"
#include "workspace/sidebarmenu.h"
#include "workspace/workspacestore.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int itemIconSize = 20;

// The size is in logical pixels and the ratio scales it: at a ratio of 2 the wide logo is
// requested at 300 by 80 device pixels, so it stays sharp on dense screens.
QPixmap logoPixmap(bool expanded, qreal ratio)
{
    const QSize size = expanded ? QSize(150, 40) : QSize(38, 38);
    const QString path = expanded ? Assets::logoLight : Assets::appIcon;
    QPixmap pixmap = QIcon(path).pixmap(size, ratio);
    return pixmap;
}

} // namespace

Sidebar::Sidebar(AuthStore &auth, WorkspaceStore &workspace, QWidget *parent)
    : QFrame(parent)
    , m_auth(auth)
    , m_workspace(workspace)
    , m_logo(new CrispPixmapLabel({}, this))
    , m_scroll(nullptr)
    , m_itemLayout(new QVBoxLayout)
    , m_footer(new QLabel(QStringLiteral("Quillory Desktop"), this))
    , m_toggle(new QPushButton(this))
{
    setObjectName(QStringLiteral("sidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 12);
    layout->setSpacing(10);

    m_logo->setObjectName(QStringLiteral("sidebarLogo"));
    m_logo->setMinimumHeight(44);
    layout->addWidget(m_logo);

    m_scroll = new QScrollArea(this);
    QScrollArea *scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself from becoming an extra Tab stop between the navigation and the
    // rest of the window.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Needs no parent here, because setWidget below hands it to the scroll area; the item layout
    // in turn belongs to this widget.
    auto *itemsWidget = new QWidget;
    itemsWidget->setLayout(m_itemLayout);
    m_itemLayout->setContentsMargins(0, 0, 0, 0);
    m_itemLayout->setSpacing(3);
    // Must remain the last entry of the layout: it pushes the items to the top, and rebuildItems
    // inserts each button just before it.
    m_itemLayout->addStretch();
    scroll->setWidget(itemsWidget);
    layout->addWidget(scroll, 1);

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("sidebarDivider"));
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    m_footer->setObjectName(QStringLiteral("sidebarFooter"));
    m_footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_footer);
    m_toggle->setObjectName(QStringLiteral("sidebarToggle"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setIconSize(QSize(18, 18));
    // The toggle is the last stop of the arrow keys, so its key presses have to pass through the
    // same filter as those of the items.
    m_toggle->installEventFilter(this);
    layout->addWidget(m_toggle);

    connect(m_toggle, &QPushButton::clicked, &m_workspace, &WorkspaceStore::toggleSidebar);
    connect(&m_auth, &AuthStore::userChanged, this, &Sidebar::rebuildItems);
    connect(&m_workspace, &WorkspaceStore::activeTabChanged, this, &Sidebar::showActiveTab);
    connect(&m_workspace, &WorkspaceStore::sidebarExpandedChanged, this, &Sidebar::applyWidth);
    // Runs last because it leads into applyWidth and showActiveTab, which use the scroll area,
    // footer and toggle set up above.
    rebuildItems();
}

void Sidebar::rebuildItems()
{
    for (QPushButton *item : std::as_const(m_items)) {
        // An item may be the sender of the change that rebuilds the list.
        item->hide();
        item->deleteLater();
    }
    // The old buttons live on until the event loop deletes them. Clearing the list takes them out
    // of stops(), the highlight and the width changes at once.
    m_items.clear();
    // With nobody signed in an empty object is used, which leaves the items that need no role.
    const QJsonObject user = m_auth.user().value_or(QJsonObject());
    for (const SidebarMenu::Item &item : SidebarMenu::visibleItems(user)) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("sidebarItem"));
        button->setAccessibleName(item.label);
        // The button's own text is emptied in the narrow state, so applyWidth takes the label from
        // this property. showActiveTab likewise finds the button's tab through "tabId".
        button->setProperty("label", item.label);
        button->setProperty("tabId", item.tabId);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(IconTint::checkable(Assets::icon(item.icon), Colors::muted, Colors::indigo));
        button->setIconSize(QSize(itemIconSize, itemIconSize));
        button->installEventFilter(this);
        // The item is captured by value, since the list from visibleItems is temporary and gone
        // after the loop, long before a click.
        connect(button, &QPushButton::clicked, this, [this, item] {
            m_workspace.openTab(item.tabId, { item.label, std::nullopt });
            // A click on the active item must leave it highlighted.
            showActiveTab();
        });
        // The last index belongs to the stretch: with three buttons in place the count is 4, so
        // the fourth goes in at index 3.
        m_itemLayout->insertWidget(m_itemLayout->count() - 1, button);
        m_items.append(button);
    }
    // New buttons have neither text nor highlight yet. These two calls supply them, even though
    // neither the width nor the active tab has changed.
    applyWidth();
    showActiveTab();
}

void Sidebar::showActiveTab()
{
    // The Tab stop falls back to the first item when the active tab is not in the menu, and to the
    // toggle when there are no items, so the bar can still be reached by keyboard.
    QPushButton *active = m_items.isEmpty() ? m_toggle : m_items.constFirst();
    for (QPushButton *item : std::as_const(m_items)) {
        const bool isActive = item->property("tabId").toString() == m_workspace.activeTabId();
        item->setChecked(isActive);
        if (isActive)
            active = item;
    }
    // While the keyboard is inside, it stays where the user moved it.
    if (!isAncestorOf(QApplication::focusWidget()))
        setTabStop(active);
}

QList<QPushButton *> Sidebar::stops() const
{
    return QList<QPushButton *>(m_items) << m_toggle;
}

// StrongFocus includes Tab, ClickFocus does not. The other buttons still take focus from a mouse
// click or from setFocus in eventFilter.
void Sidebar::setTabStop(QPushButton *stop)
{
    for (QPushButton *candidate : stops())
        candidate->setFocusPolicy(candidate == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool Sidebar::eventFilter(QObject *watched, QEvent *event)
{
    auto *current = qobject_cast<QPushButton *>(watched);
    if (event->type() != QEvent::KeyPress || !current)
        return QFrame::eventFilter(watched, event);
    const QList<QPushButton *> all = stops();
    const qsizetype index = all.indexOf(current);
    qsizetype next = -1;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Down:
        // Movement stops at the ends instead of wrapping: with five items the toggle has index 5,
        // and Down there stays at 5.
        next = std::min(index + 1, all.size() - 1);
        break;
    case Qt::Key_Up:
        next = std::max<qsizetype>(index - 1, 0);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = all.size() - 1;
        break;
    case Qt::Key_Return:
    // A push button outside a dialog reacts to Space by itself but not to Return, so the click is
    // made here. Space takes the default branch.
    case Qt::Key_Enter:
        current->click();
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
    // A button that is no longer in the list has index -1 and no neighbours to move to.
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    setTabStop(all.at(next));
    all.at(next)->setFocus(Qt::TabFocusReason);
    // The toggle lies outside the scroll area, and ensureWidgetVisible applies just to widgets
    // inside it.
    if (m_scroll->widget()->isAncestorOf(all.at(next)))
        m_scroll->ensureWidgetVisible(all.at(next));
    return true;
}

// Safe to call at any time after construction"s setup, because it derives everything from the
// store's flag and the stored labels.
void Sidebar::applyWidth()
{
    const bool expanded = m_workspace.isSidebarExpanded();
    setFixedWidth(expanded ? expandedWidth : collapsedWidth);
    m_logo->setPainter([expanded](qreal ratio) { return logoPixmap(expanded, ratio); });
    m_logo->setAlignment(expanded ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    m_logo->setContentsMargins(expanded ? 6 : 0, 0, 0, 0);
    for (QPushButton *item : std::as_const(m_items)) {
        const QString label = item->property("label").toString();
        // A button treats & in its text as a shortcut mark, which matters for "Results & Exams";
        // the tooltip takes the label as it is. The name thus appears either as text or as a
        // tooltip.
        item->setText(expanded ? Buttons::literalText(label) : QString());
        item->setToolTip(expanded ? QString() : label);
        item->setProperty("collapsed", !expanded);
        // The style sheet selects on "collapsed" and is evaluated again only on polishing, so the
        // changed property alone would not alter the look.
        item->style()->unpolish(item);
        item->style()->polish(item);
    }
    m_footer->setVisible(expanded);
    // A narrow bar has no room for a scroll bar beside its icons; the wheel still scrolls it.
    m_scroll->setVerticalScrollBarPolicy(expanded ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const QString toggleText
        = expanded ? QStringLiteral("Collapse Sidebar") : QStringLiteral("Expand Sidebar");
    m_toggle->setText(expanded ? toggleText : QString());
    m_toggle->setToolTip(expanded ? QString() : toggleText);
    // Set in both states, since the narrow button has no text from which a screen reader could
    // take a name.
    m_toggle->setAccessibleName(toggleText);
    m_toggle->setProperty("collapsed", !expanded);
    m_toggle->setIcon(IconTint::icon(
        Assets::icon(expanded ? QStringLiteral("chevrons-left") : QStringLiteral("chevrons-right")),
        Colors::muted));
    m_toggle->style()->unpolish(m_toggle);
    m_toggle->style()->polish(m_toggle);
}
