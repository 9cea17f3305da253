/*
 * Draws a one-line status bar from three sources: the school store for connection and last sync,
 * the write queue for pending and held changes, and the updater for the update button. Each source
 * has its own refresh method, which reads the state anew and sets texts and style properties, so
 * the order and number of signals do not matter. SyncStatusRules supplies the wording and tones.
 * The bar also opens a floating panel of offline changes, made on first use, and keeps it placed
 * above its right end.
 */
#include "core/views/syncstatusbar.h"

#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "core/syncservice.h"
#include "core/updaterstore.h"
#include "core/views/offlinechangespanel.h"
#include "core/views/syncstatusrules.h"
#include "kit/colors.h"
#include "kit/icontint.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTransform>
#include <QVariantAnimation>

namespace {

// Below this width the API address gives its room to the rest.
constexpr int narrowWidth = 900;

// Style sheet rules that select on a property are not applied again when the property changes,
// hence the unpolish and polish. That work is skipped when the value is the same, which is common
// because the refresh methods run on every signal. An unset property reads as an empty string, so
// setting an empty value on a fresh widget does nothing.
void setTone(QWidget *widget, const QString &property, const QString &value)
{
    if (widget->property(property.toLatin1().constData()).toString() == value)
        return;
    widget->setProperty(property.toLatin1().constData(), value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QLabel *makeLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

// Draws the arrows turned by the given degrees about their centre, on a transparent pixmap of
// equal size.
QIcon turnedIcon(int angle)
{
    const QPixmap arrows = IconTint::pixmap(QStringLiteral(":/icons/refresh.svg"), Colors::indigo, 14);
    QPixmap turned(arrows.size());
    // Set before painting, so that the painter works in logical units. A pixmap of 28 pixels at
    // ratio 2 measures 14, and the centre used below is 7, 7.
    turned.setDevicePixelRatio(arrows.devicePixelRatio());
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = arrows.deviceIndependentSize();
    // Read from the last call back: the picture's centre is moved to the origin, turned there, and
    // moved back to the middle.
    painter.translate(size.width() / 2, size.height() / 2);
    painter.rotate(angle);
    painter.translate(-size.width() / 2, -size.height() / 2);
    painter.drawPixmap(0, 0, arrows);
    return QIcon(turned);
}

} // namespace

SyncStatusBar::SyncStatusBar(SchoolStore &school, MutationQueue &queue, SyncService &sync,
                             const WriteEditors &editors, UpdaterStore &updater, const QUrl &apiBaseUrl,
                             const QString &runningVersion, QWidget *parent)
    : QFrame(parent)
    , m_school(school)
    , m_queue(queue)
    , m_sync(sync)
    , m_editors(editors)
    , m_updater(updater)
    , m_runningVersion(runningVersion)
    , m_dot(makeLabel(QStringLiteral("statusDot"), this))
    , m_connection(makeLabel(QStringLiteral("connectionText"), this))
    , m_api(makeLabel(QStringLiteral("apiText"), this))
    , m_lastSync(makeLabel(QStringLiteral("lastSyncText"), this))
    , m_heldNotice(makeLabel(QStringLiteral("heldChangesNotice"), this))
    , m_queueDot(makeLabel(QStringLiteral("statusDot"), this))
    , m_queueIndicator(new QPushButton(this))
    , m_updateIndicator(new QPushButton(this))
    , m_pulse(new QVariantAnimation(this))
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("syncStatusBar"));
    setFixedHeight(barHeight);

    m_dot->setFixedSize(8, 8);
    m_queueDot->setFixedSize(8, 8);
    m_api->setText(QStringLiteral("API: ") + SyncStatusRules::apiHostText(apiBaseUrl));
    QFont monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospace.setPointSizeF(8);
    m_api->setFont(monospace);
    // The address never holds the window wider: it is hidden when room runs short.
    m_api->setMinimumWidth(1);

    // These texts never change; refreshHeld only shows or hides the label.
    m_heldNotice->setText(SyncStatusRules::heldForOtherAccountsShortNotice());
    m_heldNotice->setToolTip(SyncStatusRules::heldForOtherAccountsNotice());
    m_queueIndicator->setObjectName(QStringLiteral("queueIndicator"));
    m_queueIndicator->setToolTip(QStringLiteral("Show changes made offline"));
    m_queueIndicator->setCursor(Qt::PointingHandCursor);
    m_updateIndicator->setObjectName(QStringLiteral("updateIndicator"));
    m_updateIndicator->setCursor(Qt::PointingHandCursor);
    connect(m_queueIndicator, &QPushButton::clicked, this, &SyncStatusBar::togglePanel);
    connect(m_updateIndicator, &QPushButton::clicked, this, &SyncStatusBar::onUpdateIndicatorClicked);

    // The waiting dot and the available pill breathe; the download arrows turn.
    auto *dotOpacity = new QGraphicsOpacityEffect(m_queueDot);
    // The label takes ownership of the effect.
    m_queueDot->setGraphicsEffect(dotOpacity);
    // One breath goes from full opacity to 0.35 at 800 ms and back at 1600 ms. Equal ends make the
    // loop seamless, and the count of -1 repeats it until refreshQueue stops it.
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 0.35);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1600);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, dotOpacity,
            [dotOpacity](const QVariant &value) { dotOpacity->setOpacity(value.toReal()); });
    // One full turn a second; 360 degrees looks like 0, so the repeat does not jump. Every step
    // draws a new icon, which is why refreshUpdate runs this only during a download.
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, m_updateIndicator,
            [this](const QVariant &value) { m_updateIndicator->setIcon(turnedIcon(value.toInt())); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(m_dot);
    layout->addWidget(m_connection);
    layout->addSpacing(10);
    layout->addWidget(m_api);
    layout->addSpacing(10);
    layout->addWidget(m_lastSync);
    // Takes up the spare width, keeping the connection details on the left and the queue and
    // update controls on the right.
    layout->addStretch(1);
    layout->addWidget(m_heldNotice);
    layout->addSpacing(6);
    layout->addWidget(m_queueDot);
    layout->addWidget(m_queueIndicator);
    layout->addSpacing(6);
    layout->addWidget(m_updateIndicator);

    connect(&m_school, &SchoolStore::offlineModeChanged, this, &SyncStatusBar::refreshConnection);
    connect(&m_school, &SchoolStore::lastSyncTimeChanged, this, &SyncStatusBar::refreshConnection);
    connect(&m_queue, &MutationQueue::mutationsChanged, this, &SyncStatusBar::refreshQueue);
    connect(&m_queue, &MutationQueue::syncingChanged, this, &SyncStatusBar::refreshQueue);
    connect(&m_queue, &MutationQueue::heldChanged, this, &SyncStatusBar::refreshHeld);
    connect(&m_updater, &UpdaterStore::changed, this, &SyncStatusBar::refreshUpdate);
    // The signals report changes only, so each part is filled once from the current state.
    refreshConnection();
    refreshQueue();
    refreshHeld();
    refreshUpdate();
}

// The panel does not exist before it is first opened, and afterwards it is hidden rather than
// deleted, so both conditions are needed.
bool SyncStatusBar::isPanelOpen() const
{
    return m_panel && m_panel->isVisible();
}

void SyncStatusBar::refreshConnection()
{
    // The dot and the text share one tone, so they cannot disagree: amber offline, green
    // otherwise.
    const bool offline = m_school.isOfflineMode();
    m_connection->setText(SyncStatusRules::connectionText(offline));
    const QString tone
        = SyncStatusRules::toneName(offline ? SyncStatusRules::Tone::Amber : SyncStatusRules::Tone::Green);
    setTone(m_dot, QStringLiteral("tone"), tone);
    setTone(m_connection, QStringLiteral("tone"), tone);
    m_lastSync->setText(SyncStatusRules::lastSyncText(m_school.lastSyncTime()));
}

void SyncStatusBar::refreshQueue()
{
    // Text and tone come from the same counts, so they describe the same moment of the queue.
    const SyncStatusRules::QueueCounts counts = SyncStatusRules::countQueue(m_queue.mutations());
    const SyncStatusRules::Tone tone = SyncStatusRules::queueIndicatorTone(counts);
    m_queueIndicator->setText(SyncStatusRules::queueIndicatorText(counts, m_queue.isSyncing()));
    setTone(m_queueIndicator, QStringLiteral("tone"), SyncStatusRules::toneName(tone));
    setTone(m_queueDot, QStringLiteral("tone"), SyncStatusRules::toneName(tone));
    // Amber is the tone for waiting changes, and only then is the dot visible. With any other tone
    // the pulse stops too, instead of ticking on for a hidden dot.
    const bool waiting = tone == SyncStatusRules::Tone::Amber;
    m_queueDot->setVisible(waiting);
    if (waiting && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    else if (!waiting)
        m_pulse->stop();
}

void SyncStatusBar::refreshHeld()
{
    m_heldNotice->setVisible(m_queue.heldForOtherAccounts() > 0);
}

void SyncStatusBar::refreshUpdate()
{
    const UpdaterStore::Status status = m_updater.status();
    // Without update information the version is empty, and the rules get that empty string.
    const QString version = m_updater.updateInfo() ? m_updater.updateInfo()->version : QString();
    m_updateIndicator->setText(SyncStatusRules::updateIndicatorText(status, version, m_runningVersion));
    QString pill;
    // The default hint fits a click that starts a check. The cases below replace it where an
    // update is available, and clear it during and after the download.
    QString hover = QStringLiteral("Click to check for application updates");
    switch (status) {
    case UpdaterStore::Status::Available:
        pill = QStringLiteral("available");
        hover = QStringLiteral("Click to download and install update");
        break;
    case UpdaterStore::Status::Downloading:
        pill = QStringLiteral("downloading");
        hover.clear();
        break;
    case UpdaterStore::Status::Downloaded:
        pill = QStringLiteral("downloaded");
        hover.clear();
        break;
    default:
        break;
    }
    m_updateIndicator->setToolTip(hover);
    // In the remaining states the pill is empty, which removes the styling of an earlier state.
    setTone(m_updateIndicator, QStringLiteral("pill"), pill);
    if (status == UpdaterStore::Status::Downloading) {
        if (m_spin->state() != QAbstractAnimation::Running)
            m_spin->start();
    } else {
        m_spin->stop();
        // Stopping the animation leaves the last turned arrows on the button, so the icon is
        // cleared separately.
        m_updateIndicator->setIcon(QIcon());
    }
}

void SyncStatusBar::togglePanel()
{
    if (isPanelOpen()) {
        m_panel->hide();
        return;
    }
    // Built once and then reused, so the connection and the event filters below are not added
    // twice.
    if (!m_panel) {
        // The panel floats over the workspace, so it belongs to the window, not to the bar.
        m_panel = new OfflineChangesPanel(m_queue, m_school, m_sync, m_editors, window());
        connect(m_panel, &OfflineChangesPanel::closeRequested, m_panel, &QWidget::hide);
        window()->installEventFilter(this);
        m_panel->installEventFilter(this);
    }
    // Placed before it is shown, since the bar may have moved while the panel was hidden; raise
    // then puts it above its sibling widgets.
    placePanel();
    m_panel->show();
    m_panel->raise();
}

void SyncStatusBar::placePanel()
{
    if (!m_panel)
        return;
    // The panel is a child of the window, so the bar's corner is converted to window coordinates.
    // With the corner at 1200, 772 and a panel of 360 by 400, the panel goes to 832, 366: 8 pixels
    // from the right end and 6 above the bar.
    const QPoint barTopRight = mapTo(window(), QPoint(width(), 0));
    m_panel->move(barTopRight.x() - m_panel->width() - 8, barTopRight.y() - m_panel->height() - 6);
}

void SyncStatusBar::onUpdateIndicatorClicked()
{
    // The rules decide by status whether a click opens the update dialog or starts a check, so one
    // button serves both.
    if (SyncStatusRules::updateIndicatorOpensDialog(m_updater.status())) {
        m_updater.setModalOpen(true);
        return;
    }
    m_updater.checkForUpdates(false);
}

void SyncStatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // At 900 the address is shown, at 899 it is hidden.
    m_api->setVisible(width() >= narrowWidth);
    placePanel();
}

bool SyncStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    // The panel's height follows its list; keep its bottom just above the bar.
    if (m_panel && (watched == window() || watched == m_panel) && event->type() == QEvent::Resize)
        placePanel();
    // The event is only observed and goes on to its receiver. placePanel moves the panel without
    // resizing it, so it does not set off this filter's resize branch again.
    return QFrame::eventFilter(watched, event);
}
