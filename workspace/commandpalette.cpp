/*
 * Covers its parent with a dimmed overlay and a centred panel holding a search field and a list of
 * commands. The workspace store owns the open state: the close button, outside clicks and entries
 * ask the store to close, and its signal leads to applyOpen(), which shows or hides the overlay
 * and moves the focus. All entries are created once and filter() only hides or shows them, so
 * m_entries must keep the order of PaletteCommands::all(). Keyboard focus stays in the search
 * field, where an event filter turns arrow keys and Return into moves and clicks on the
 * highlighted entry.
 */
#include "workspace/commandpalette.h"

#include "assets/assets.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "workspace/palettecommands.h"
#include "workspace/workspacestore.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

CommandPalette::CommandPalette(WorkspaceStore &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_panel(new QFrame(this))
    , m_input(new QLineEdit(m_panel))
    , m_noMatch(label(QStringLiteral("No matching pages or commands found."), "paletteEmpty", m_panel))
{
    setObjectName(QStringLiteral("commandPalette"));
    m_panel->setObjectName(QStringLiteral("palettePanel"));
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 16);
    shadow->setColor(QColor(17, 24, 39, 70));
    m_panel->setGraphicsEffect(shadow);

    auto *searchIcon = new QLabel(m_panel);
    searchIcon->setPixmap(IconTint::pixmap(Assets::icon(QStringLiteral("search")), Colors::indigo, 40)
                              .scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_input->setObjectName(QStringLiteral("paletteInput"));
    m_input->setPlaceholderText(QStringLiteral("Type a command or search page..."));
    auto *close = new QToolButton(m_panel);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setText(QStringLiteral("✕"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(18, 14, 12, 14);
    searchRow->setSpacing(10);
    searchRow->addWidget(searchIcon);
    searchRow->addWidget(m_input, 1);
    searchRow->addWidget(close);

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(10, 8, 10, 8);
    listLayout->setSpacing(2);
    for (const PaletteCommands::Command &command : PaletteCommands::all()) {
        QPushButton *entry = makeEntry(command.title, command.category);
        listLayout->addWidget(entry);
        // Appended in the order of PaletteCommands::all(), because filter() finds the button of a
        // command by its index in that list.
        m_entries.append(entry);
        // The command is captured by value, so the handler doesn't depend on the loop variable.
        connect(entry, &QPushButton::clicked, this, [this, command] {
            if (command.action == PaletteCommands::Action::SyncAll) {
                // Closing comes first, so the focus handling that follows from it is not left
                // until after the receivers of syncRequested() have run.
                m_workspace.setCommandPaletteOpen(false);
                Q_EMIT syncRequested();
                return;
            }
            m_workspace.openTab(command.tabId, { command.tabTitle, std::nullopt });
            // Only entries of the navigation category close the palette here; for the others this
            // handler just opens the tab.
            if (command.category == PaletteCommands::navigationCategory)
                m_workspace.setCommandPaletteOpen(false);
        });
    }
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setMinimumHeight(72);
    listLayout->addWidget(m_noMatch);
    listLayout->addStretch();
    auto *scroll = new QScrollArea(m_panel);
    scroll->setObjectName(QStringLiteral("paletteList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(list);

    auto *footer = new QFrame(m_panel);
    footer->setObjectName(QStringLiteral("paletteFooter"));
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(18, 9, 18, 9);
    footerLayout->addWidget(
        label(QStringLiteral("↑↓ to move, ↵ to open, or use the mouse"), "paletteHint", footer));
    footerLayout->addStretch();
    footerLayout->addWidget(label(QStringLiteral("ESC to close"), "paletteHint", footer));

    auto *divider = new QFrame(m_panel);
    divider->setObjectName(QStringLiteral("menuDivider"));
    divider->setFixedHeight(1);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addLayout(searchRow);
    panelLayout->addWidget(divider);
    panelLayout->addWidget(scroll, 1);
    panelLayout->addWidget(footer);

    connect(m_input, &QLineEdit::textChanged, this, &CommandPalette::filter);
    // The filter sees keys before the line edit does, which lets the arrows move the highlight
    // while the user goes on typing.
    m_input->installEventFilter(this);
    connect(close, &QToolButton::clicked, this, [this] { m_workspace.setCommandPaletteOpen(false); });
    connect(&m_workspace, &WorkspaceStore::commandPaletteOpenChanged, this, &CommandPalette::applyOpen);
    // The parent must not be null: its resize events are watched here, and its rectangle sets the
    // overlay's geometry.
    parent->installEventFilter(this);
    // Both calls set the starting state and need the finished widgets: filter() reads m_entries
    // and the scroll area, and applyOpen() handles a store that is already open.
    filter({});
    applyOpen(m_workspace.isCommandPaletteOpen());
}

// The button has no text of its own, since its title and category are child labels, so the
// accessible name carries the title. It starts without a parent and gets one when the constructor
// adds it to the list layout.
QPushButton *CommandPalette::makeEntry(const QString &title, const QString &category)
{
    auto *entry = new QPushButton;
    entry->setObjectName(QStringLiteral("paletteEntry"));
    entry->setAccessibleName(title);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setMinimumHeight(50);
    auto *layout = new QHBoxLayout(entry);
    layout->setContentsMargins(14, 6, 14, 6);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    text->addWidget(label(title, "paletteTitle", entry));
    text->addWidget(label(category, "paletteCategory", entry));
    layout->addLayout(text, 1);
    layout->addWidget(label(QStringLiteral("Jump ↵"), "paletteJump", entry));
    // Lets mouse events pass through the labels to the button, so a click on the title counts as a
    // click on the entry.
    for (QLabel *child : entry->findChildren<QLabel *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return entry;
}

QList<QPushButton *> CommandPalette::visibleEntries() const
{
    QList<QPushButton *> visible;
    for (QPushButton *entry : m_entries) {
        // isHidden() tells whether the entry itself was hidden. isVisible() would be false for
        // every entry while the palette is closed, and the first filter() call runs in that state.
        if (!entry->isHidden())
            visible.append(entry);
    }
    return visible;
}

// Hides each entry whose command id is not among the matches, shows the message when nothing
// matches, and puts the highlight back on the first listed entry, because the old one may have
// gone.
void CommandPalette::filter(const QString &text)
{
    const QList<PaletteCommands::Command> matches = PaletteCommands::matching(text);
    const QList<PaletteCommands::Command> &all = PaletteCommands::all();
    for (qsizetype index = 0; index < all.size(); ++index) {
        const QString id = all.at(index).id;
        const bool listed
            = std::any_of(matches.cbegin(), matches.cend(),
                          [&id](const PaletteCommands::Command &match) { return match.id == id; });
        m_entries.at(index)->setHidden(!listed);
    }
    m_noMatch->setHidden(!matches.isEmpty());
    highlight(0);
}

QPushButton *CommandPalette::highlightedEntry() const
{
    return m_highlighted;
}

// Takes an index into the visible entries, not into m_entries, and clamps it: with four listed, 9
// selects the last. With none listed the highlight becomes null, which Return checks for.
void CommandPalette::highlight(qsizetype visibleIndex)
{
    const QList<QPushButton *> visible = visibleEntries();
    QPushButton *next = visible.isEmpty()
        ? nullptr
        : visible.at(std::clamp<qsizetype>(visibleIndex, 0, visible.size() - 1));
    // The old entry is unmarked before the new one is marked, so choosing the same entry again
    // still leaves it highlighted. A style sheet rule that depends on a property is re-evaluated
    // only on polishing, hence the polish() calls.
    if (m_highlighted) {
        m_highlighted->setProperty("highlighted", false);
        m_highlighted->style()->polish(m_highlighted);
    }
    m_highlighted = next;
    if (!m_highlighted)
        return;
    m_highlighted->setProperty("highlighted", true);
    m_highlighted->style()->polish(m_highlighted);
    auto *scroll = m_panel->findChild<QScrollArea *>();
    if (!scroll)
        return;
    // The first entry shows the list from its top; the others just come into view.
    if (m_highlighted == visible.constFirst())
        scroll->verticalScrollBar()->setValue(0);
    else
        scroll->ensureWidgetVisible(m_highlighted, 0, 8);
}

void CommandPalette::moveHighlight(int step)
{
    const QList<QPushButton *> visible = visibleEntries();
    if (visible.isEmpty())
        return;
    const qsizetype current = visible.indexOf(m_highlighted);
    // Adding the size before the modulo keeps the result from going negative, so the highlight
    // wraps. With five entries, Up from 0 gives (0 - 1 + 5) % 5 = 4, and Down from 4 gives 10 % 5
    // = 0. If no listed entry is highlighted, counting starts from the first.
    highlight((std::max<qsizetype>(current, 0) + step + visible.size()) % visible.size());
}

void CommandPalette::applyOpen(bool open)
{
    if (!open) {
        // Must be read before hide(), which takes the focus away from widgets inside the palette.
        // If the user has already moved the focus elsewhere, it is left there.
        const bool hadFocus = isAncestorOf(QApplication::focusWidget());
        hide();
        // Back to where the user was before, as a closed menu does.
        if (hadFocus && m_returnFocusTo && m_returnFocusTo->isVisible())
            m_returnFocusTo->setFocus(Qt::PopupFocusReason);
        return;
    }
    // If the focus is already inside the palette, the earlier target is kept; otherwise closing
    // would try to return the focus to the palette itself.
    if (!isAncestorOf(QApplication::focusWidget()))
        m_returnFocusTo = QApplication::focusWidget();
    // Parent resizes are ignored while the overlay is hidden, so its geometry has to be caught up
    // here.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    placePanel();
    m_input->setFocus(Qt::PopupFocusReason);
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down:
            moveHighlight(1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_highlighted)
                m_highlighted->click();
            // Return is consumed even when nothing is highlighted, so the line edit doesn't handle
            // it.
            return true;
        default:
            break;
        }
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::mousePressEvent(QMouseEvent *event)
{
    // The panel is a direct child, so its geometry and the event position share the same
    // coordinates. Presses that child widgets leave unhandled also arrive here, and the check
    // keeps those inside the panel from closing it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        m_workspace.setCommandPaletteOpen(false);
}

void CommandPalette::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(17, 24, 39, 96));
}

void CommandPalette::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

// Keeps a 24 pixel margin at the sides and bottom and starts a tenth of the way down. In a
// 1000x800 overlay the panel is 640x600 at (180, 80); in 500x400 it shrinks to 452x336 at (24,
// 40).
void CommandPalette::placePanel()
{
    const int width = std::min(panelWidth, this->width() - 48);
    const int top = std::max(24, int(height() * 0.1));
    const int height = std::min(maximumPanelHeight, this->height() - top - 24);
    m_panel->setGeometry((this->width() - width) / 2, top, width, height);
}
