/*
 * Builds the bar across the top of the window and keeps it in step with the stores. The
 * constructor creates the widgets, connects the change signals of the user, school, queue, sync
 * and read notices to the show methods, and calls those once for the first state. The show methods
 * take no arguments and read the current state afresh, so they can run in any order and as often
 * as needed. Clicks open tabs, toggle the palette or start a sync; the account badge only emits a
 * signal for the owner to act on. The bar's width decides whether the search and the two shortcuts
 * are visible.
 */
#include "workspace/headerbar.h"

#include "assets/assets.h"
#include "core/authstore.h"
#include "core/mutationqueue.h"
#include "core/noticereadstore.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "workspace/headertexts.h"
#include "workspace/manualsync.h"
#include "workspace/pulsedot.h"
#include "workspace/workspacestore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Qt does not evaluate style sheet rules again when a dynamic property they select on changes.
// Taking the style off the widget and putting it back makes it do so.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// The stores and the sync are kept by reference and must outlive the bar. The notices come as a
// function, not a list, so that each count asks for them anew.
HeaderBar::HeaderBar(AuthStore &auth, SchoolStore &school, MutationQueue &queue, WorkspaceStore &workspace,
                     ManualSync &sync, const QUrl &apiBaseUrl, NoticeReadStore &noticeReads,
                     std::function<QJsonArray()> loadedNotices, QWidget *parent)
    : QFrame(parent)
    , m_auth(auth)
    , m_school(school)
    , m_queue(queue)
    , m_workspace(workspace)
    , m_sync(sync)
    , m_apiBaseUrl(apiBaseUrl)
    , m_noticeReads(noticeReads)
    , m_loadedNotices(std::move(loadedNotices))
{
    setObjectName(QStringLiteral("headerBar"));
    setFixedHeight(64);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 18, 0);
    layout->setSpacing(10);

    auto *logo = new QPushButton(this);
    logo->setObjectName(QStringLiteral("headerLogo"));
    logo->setAccessibleName(QStringLiteral("School Dashboard"));
    logo->setCursor(Qt::PointingHandCursor);
    logo->setIcon(QIcon(Assets::appIcon));
    logo->setIconSize(QSize(34, 34));
    connect(logo, &QPushButton::clicked, this, [this] { m_workspace.openTab(QStringLiteral("dashboard")); });
    layout->addWidget(logo);
    // Only this block has a stretch, so it takes the spare width and keeps the controls after it
    // at the far end.
    layout->addWidget(makeSchoolBlock(), 1);

    m_search = new QPushButton(IconTint::icon(Assets::icon(QStringLiteral("search")), Colors::muted),
                               QStringLiteral("Search students, classes, records..."), this);
    m_search->setObjectName(QStringLiteral("headerSearch"));
    m_search->setCursor(Qt::PointingHandCursor);
    m_search->setFixedWidth(330);
    // A layout on the button itself holds the shortcut hint at its far edge, 8 pixels in. Clicks
    // on the hint still reach the button, because a plain QLabel ignores mouse presses.
    auto *searchLayout = new QHBoxLayout(m_search);
    searchLayout->setContentsMargins(0, 0, 8, 0);
    searchLayout->addStretch();
    searchLayout->addWidget(label(HeaderTexts::paletteShortcutHint(), "shortcutHint", m_search));
    connect(m_search, &QPushButton::clicked, &m_workspace, &WorkspaceStore::toggleCommandPalette);
    layout->addWidget(m_search);

    m_addStudent = Buttons::secondary(QStringLiteral("+ Student"), this);
    m_addFeePayment = Buttons::secondary(QStringLiteral("+ Fee Payment"), this);
    for (QPushButton *shortcut : { m_addStudent, m_addFeePayment }) {
        // Both buttons share one object name, so a style rule can address them together, but a
        // search by that name cannot tell them apart.
        shortcut->setObjectName(QStringLiteral("headerShortcut"));
        layout->addWidget(shortcut);
    }
    connect(m_addStudent, &QPushButton::clicked, this,
            [this] { m_workspace.openTab(QStringLiteral("students")); });
    connect(m_addFeePayment, &QPushButton::clicked, this,
            [this] { m_workspace.openTab(QStringLiteral("schoolfees")); });

    layout->addSpacing(4);
    layout->addWidget(makeConnectionPill(), 0, Qt::AlignVCenter);

    m_syncButton = makeIconButton(QStringLiteral("refresh"), QString());
    m_syncButton->setAccessibleName(QStringLiteral("Sync"));
    m_syncSpinner = new ButtonSpinner(m_syncButton);
    m_queueDot = new QLabel(m_syncButton);
    m_queueDot->setObjectName(QStringLiteral("queueDot"));
    // Placed by hand, as the button has no layout: 9 pixels from x 24 reach 33 of the button's 38.
    // A new size in makeIconButton() needs new numbers here and for the bell count.
    m_queueDot->setGeometry(24, 5, 9, 9);
    connect(m_syncButton, &QPushButton::clicked, &m_sync, &ManualSync::start);
    layout->addWidget(m_syncButton);

    auto *notifications = makeIconButton(QStringLiteral("bell"), QStringLiteral("Campus Notifications"));
    notifications->setAccessibleName(QStringLiteral("Campus Notifications"));
    connect(notifications, &QPushButton::clicked, this, [this] {
        m_workspace.openTab(QStringLiteral("notifications"), { QStringLiteral("Notifications"), {} });
    });
    m_bellCount = new QLabel(notifications);
    m_bellCount->setObjectName(QStringLiteral("bellCount"));
    m_bellCount->setAlignment(Qt::AlignCenter);
    // Starting at x 20 and 18 wide, the count ends exactly at the button's edge of 38.
    m_bellCount->setGeometry(20, 2, 18, 14);
    connect(&m_noticeReads, &NoticeReadStore::changed, this, &HeaderBar::showUnreadNotices);
    // A sync down reads the notices again.
    connect(&m_school, &SchoolStore::lastSyncTimeChanged, this, &HeaderBar::showUnreadNotices);
    layout->addWidget(notifications);

    m_account = new QPushButton(this);
    m_account->setObjectName(QStringLiteral("accountBadge"));
    m_account->setAccessibleName(QStringLiteral("Account"));
    m_account->setCursor(Qt::PointingHandCursor);
    m_account->setFixedSize(38, 38);
    connect(m_account, &QPushButton::clicked, this, &HeaderBar::accountButtonClicked);
    layout->addWidget(m_account);

    // The school's name is worked out from the user record as well as the school, so a change of
    // user refreshes both parts.
    connect(&m_auth, &AuthStore::userChanged, this, [this] {
        showSchool();
        showAccount();
    });
    connect(&m_school, &SchoolStore::schoolChanged, this, &HeaderBar::showSchool);
    connect(&m_school, &SchoolStore::academicPeriodChanged, this, &HeaderBar::showSchool);
    connect(&m_school, &SchoolStore::offlineModeChanged, this, &HeaderBar::showConnection);
    connect(&m_school, &SchoolStore::lastSyncTimeChanged, this, &HeaderBar::showSyncState);
    // The queue shows in two places, the badge in the pill and the dot on the sync button, so both
    // are refreshed.
    connect(&m_queue, &MutationQueue::mutationsChanged, this, [this] {
        showConnection();
        showSyncState();
    });
    connect(&m_sync, &ManualSync::busyChanged, this, &HeaderBar::showSyncState);
    // The signals report later changes only, so each part is filled once here. This must stay
    // after the widgets are made, because the show methods use them without null checks.
    showSchool();
    showConnection();
    showSyncState();
    showAccount();
    showUnreadNotices();
}

// Equal stretches above and below centre the two lines. When the period is hidden, the name alone
// moves to the middle.
QWidget *HeaderBar::makeSchoolBlock()
{
    auto *block = new QWidget(this);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(1);
    layout->addStretch();
    m_schoolName = label({}, "headerSchool", block);
    m_period = label({}, "headerPeriod", block);
    layout->addWidget(m_schoolName);
    layout->addWidget(m_period);
    layout->addStretch();
    return block;
}

// The pulse and the offline icon are both created here and share the first place in the pill;
// showConnection() shows exactly one of them.
QWidget *HeaderBar::makeConnectionPill()
{
    m_pill = new QFrame(this);
    m_pill->setObjectName(QStringLiteral("connectionPill"));
    auto *layout = new QHBoxLayout(m_pill);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(6);
    m_pulse = new PulseDot(Colors::green, m_pill);
    m_offlineIcon = new QLabel(m_pill);
    m_offlineIcon->setPixmap(IconTint::pixmap(Assets::icon(QStringLiteral("wifi-off")), Colors::amber, 32)
                                 .scaled(15, 15, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_pillText = label({}, "connectionText", m_pill);
    m_pillBadge = label({}, "queueBadge", m_pill);
    m_pillBadge->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pulse);
    layout->addWidget(m_offlineIcon);
    layout->addWidget(m_pillText);
    layout->addWidget(m_pillBadge, 0, Qt::AlignVCenter);
    return m_pill;
}

// The button has no text for a screen reader, so callers set an accessible name themselves. An
// empty hint suits a button whose tooltip is set later, as showSyncState() does for the sync
// button.
QPushButton *HeaderBar::makeIconButton(const QString &icon, const QString &hint)
{
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("headerIconButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(IconTint::icon(Assets::icon(icon), Colors::text));
    button->setIconSize(QSize(19, 19));
    button->setFixedSize(38, 38);
    button->setToolTip(hint);
    return button;
}

void HeaderBar::showSchool()
{
    // With nobody signed in an empty record stands in for the user, and the name is worked out
    // from that and the school.
    m_schoolName->setText(HeaderTexts::schoolName(m_auth.user().value_or(QJsonObject()), m_school.school()));
    const QString period = HeaderTexts::periodLine(m_school.currentSession(), m_school.currentTerm());
    m_period->setText(period);
    m_period->setVisible(!period.isEmpty());
}

void HeaderBar::showConnection()
{
    const bool offline = m_school.isOfflineMode();
    const int queued = int(m_queue.mutations().size());
    m_pill->setProperty("tone", offline ? QStringLiteral("offline") : QStringLiteral("online"));
    m_pill->setToolTip(offline ? QStringLiteral("Working offline — changes queued")
                               : HeaderTexts::connectedHint(m_apiBaseUrl));
    m_pulse->setVisible(!offline);
    m_offlineIcon->setVisible(offline);
    m_pillText->setText(offline ? QStringLiteral("Offline Mode") : QStringLiteral("Connected"));
    m_pillBadge->setText(QString::number(queued));
    // Three queued changes show as "3" only while offline. When connected, the dot on the sync
    // button alone tells that something is queued.
    m_pillBadge->setVisible(offline && queued > 0);
    repolish(m_pill);
    // repolish() works on one widget, so the text, whose style may depend on the pill's tone, gets
    // a call of its own.
    repolish(m_pillText);
}

void HeaderBar::showSyncState()
{
    // The hint is built from the last sync time, so it must be set again whenever that time
    // changes.
    m_syncButton->setToolTip(HeaderTexts::syncHint(m_apiBaseUrl, m_school.lastSyncTime()));
    m_queueDot->setVisible(!m_queue.mutations().isEmpty());
    // This also runs when the queue or the sync time changes, so start() can be called while the
    // spinner already runs and stop() while it is idle.
    if (m_sync.isBusy())
        m_syncSpinner->start(QString());
    else
        m_syncSpinner->stop();
}

void HeaderBar::showAccount()
{
    const QJsonObject user = m_auth.user().value_or(QJsonObject());
    m_account->setText(HeaderTexts::initials(user.value(QLatin1String("name")).toString()));
    m_account->setToolTip(HeaderTexts::accountName(user));
}

void HeaderBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    applyWidth(event->size().width());
}

// The limits are inclusive: a bar exactly searchMinimumWidth wide still shows the search. Hidden
// widgets give up their place in the layout, and the school block takes the width.
void HeaderBar::applyWidth(int width)
{
    m_search->setVisible(width >= searchMinimumWidth);
    m_addStudent->setVisible(width >= shortcutsMinimumWidth);
    m_addFeePayment->setVisible(width >= shortcutsMinimumWidth);
}

void HeaderBar::showUnreadNotices()
{
    // The cached notices are fetched again on each call, so the count follows both a new sync and
    // a change in what has been read.
    const int unread = m_noticeReads.unreadAmong(m_loadedNotices());
    // 99 shows as it is and 100 becomes "99+", which keeps the text short enough for the small
    // label; the accessible name below gives the exact number.
    m_bellCount->setText(unread > 99 ? QStringLiteral("99+") : QString::number(unread));
    m_bellCount->setVisible(unread > 0);
    // The parent is the bell button, on which the count label was created. Giving the label
    // another parent would put the name on the wrong widget.
    m_bellCount->parentWidget()->setAccessibleName(
        unread > 0 ? QStringLiteral("Campus Notifications, %1 unread").arg(unread)
                   : QStringLiteral("Campus Notifications"));
}
