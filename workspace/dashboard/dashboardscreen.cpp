/*
 * Builds the screen once for the signed-in user, then keeps its labels in step with the stores.
 * The make functions create widgets and keep pointers to the parts that change; the show functions
 * read the stores afresh and write into those parts, so each may run only after its widgets exist.
 * The constructor chooses by role between the school overview, fed by SchoolStore, and a
 * StaffDashboard that is told to reload. The greeting and the connection banners are common to
 * both. Sync Now goes to ManualSync, whose busy signal drives the button's spinner.
 */
#include "workspace/dashboard/dashboardscreen.h"

#include "assets/assets.h"
#include "core/authstore.h"
#include "core/mutationqueue.h"
#include "core/schoolstore.h"
#include "core/syncservice.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/card.h"
#include "kit/clickablecard.h"
#include "kit/colors.h"
#include "kit/crisppixmaplabel.h"
#include "kit/emptystate.h"
#include "kit/errorbanner.h"
#include "kit/icontint.h"
#include "kit/loadingindicator.h"
#include "kit/pageshell.h"
#include "workspace/dashboard/dashboardfigures.h"
#include "workspace/dashboard/distributionbar.h"
#include "workspace/dashboard/figurecard.h"
#include "workspace/dashboard/staffdashboard.h"
#include "workspace/dashboard/staffdashboardrules.h"
#include "workspace/manualsync.h"
#include "workspace/workspacestore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The icon is tinted at twice the wanted size and then scaled down smoothly: a size of 18 starts
// as 36. The colour is baked into the pixmap, so a different colour needs a new label.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(IconTint::pixmap(Assets::icon(icon), color, size * 2)
                         .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

// Qt style sheets evaluate property selectors when a widget is polished. Setting the property
// alone would leave the old look in place, so the widget is unpolished and polished again.
void setTone(QWidget *widget, const char *tone)
{
    widget->setProperty("tone", QString::fromLatin1(tone));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// A missing time and an empty one are treated alike, so callers never show a heading with nothing
// after it.
QString lastSyncOr(const std::optional<QString> &lastSync, const QString &fallback)
{
    return lastSync && !lastSync->isEmpty() ? *lastSync : fallback;
}

// One row of the shortcut table in makeQuickOperations. The icon name and tab id are plain
// literals that are turned into QString where they are used.
struct QuickOperation
{
    const char *icon;
    QString title;
    QString description;
    const char *tabId;
};

} // namespace

// The stores are kept as references, so they must outlive the screen. Widgets are built first,
// signals connected next and the labels filled last, because the show functions dereference the
// pointers the make functions set.
DashboardScreen::DashboardScreen(ApiClient &api, AuthStore &auth, SchoolStore &school, MutationQueue &queue,
                                 SyncService &sync, WorkspaceStore &workspace, const QUrl &apiBaseUrl,
                                 QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_school(school)
    , m_queue(queue)
    , m_workspace(workspace)
    , m_apiBaseUrl(apiBaseUrl)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    // The role is read once, here. A later userChanged refreshes the greeting but does not swap
    // the dashboard, so a user with other rights needs a new screen. Without a user, an empty
    // object goes to the role check.
    const QJsonObject user = m_auth.user().value_or(QJsonObject());
    // The server refuses the school overview to the other roles: they get a dashboard of their own.
    const bool schoolOverview = StaffDashboardRules::readsSchoolOverview(user);
    // Only roles that read the overview get a follow-up that fetches it again; the others pass an
    // empty function, so a manual sync does not request figures the server would refuse them. The
    // lambda refers to the store itself, not to the constructor's parameter, and so stays valid as
    // long as the store does.
    m_manualSync = new ManualSync(
        sync,
        schoolOverview ? ManualSync::FollowUp([&school] { return school.fetchDashboardOverview(); })
                       : ManualSync::FollowUp(),
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    shell->addWidget(makeGreeting());
    shell->addWidget(makeConnectionBanners());
    if (schoolOverview)
        addSchoolOverview(shell);
    else
        addStaffDashboard(shell, api, sync, user);
    // The stretch takes up spare height, keeping the sections at the top.
    shell->contentLayout()->addStretch();

    // The greeting mixes the user, the school and the academic period, which change independently,
    // so all three signals lead to the same full redraw.
    connect(&m_auth, &AuthStore::userChanged, this, &DashboardScreen::showGreeting);
    connect(&m_school, &SchoolStore::schoolChanged, this, &DashboardScreen::showGreeting);
    connect(&m_school, &SchoolStore::academicPeriodChanged, this, &DashboardScreen::showGreeting);
    connect(&m_school, &SchoolStore::offlineModeChanged, this, &DashboardScreen::showConnection);
    connect(&m_school, &SchoolStore::lastSyncTimeChanged, this, &DashboardScreen::showConnection);
    // The offline box shows the queue length, so a queued or finished write has to refresh the
    // banners even when the connection itself has not changed.
    connect(&m_queue, &MutationQueue::mutationsChanged, this, &DashboardScreen::showConnection);
    connect(m_manualSync, &ManualSync::busyChanged, this, [this](bool busy) {
        if (busy)
            m_syncSpinner->start(QStringLiteral("Syncing..."));
        else
            m_syncSpinner->stop();
    });
    connect(m_syncNow, &QPushButton::clicked, m_manualSync, &ManualSync::start);

    // The signals above report later changes only; these calls put the present state into labels
    // that were created empty.
    showGreeting();
    showConnection();
}

// Runs only for roles that read the overview. In the other branch the error banner, loading
// indicator, content, figure cards, class rows and pending label are never created, which is why
// the signals that touch them are connected here and not in the constructor.
void DashboardScreen::addSchoolOverview(PageShell *shell)
{
    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_loading = new LoadingIndicator(QStringLiteral("Loading dashboard overview…"), this);
    shell->addWidget(m_loading);

    // Everything that depends on the overview sits in this one widget, so showLoadState can hide
    // or show it in a single step while the error banner stays outside and visible.
    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    content->addWidget(makeFigures());
    auto *lower = new QHBoxLayout;
    lower->setSpacing(16);
    // The stretch factors 3 and 2 divide spare width between the two cards, giving the
    // distribution three fifths of it.
    lower->addWidget(makeDistribution(), 3);
    lower->addWidget(makeQuickOperations(), 2);
    content->addLayout(lower);
    shell->addWidget(m_content);

    connect(&m_school, &SchoolStore::dashboardOverviewChanged, this, &DashboardScreen::showOverview);
    connect(&m_school, &SchoolStore::dashboardLoadingChanged, this, &DashboardScreen::showLoadState);
    connect(&m_school, &SchoolStore::dashboardLoadErrorChanged, this, &DashboardScreen::showLoadState);
    // The constructor connects this same signal to showConnection. This second connection serves
    // the count in the quick operations card, which exists only in this branch.
    connect(&m_queue, &MutationQueue::mutationsChanged, this, &DashboardScreen::showQueue);
    showOverview();
    showQueue();
    showLoadState();
    // The request comes last so that the signals it causes find the widgets built and the slots
    // connected. Until it answers, the calls above have already shown what the store held.
    m_school.fetchDashboardOverview();
}

void DashboardScreen::addStaffDashboard(PageShell *shell, ApiClient &api, SyncService &sync,
                                        const QJsonObject &user)
{
    // Being the context object of the connection below, the staff dashboard also ends it: once it
    // is destroyed, a finished sync no longer calls the lambda.
    auto *staff = new StaffDashboard(api, m_school, m_workspace, user, this);
    shell->addWidget(staff);
    // Each sync down brings fresh lists into the offline cache; show them.
    connect(&sync, &SyncService::syncDownFinished, staff, [staff](bool succeeded) {
        // After a failed sync the lists are left as they are, without a reload.
        if (succeeded)
            staff->reload();
    });
    staff->reload();
}

// The three labels start empty and are filled by showGreeting. The button is also created here,
// and must exist before the constructor connects its click and the busy signal.
QWidget *DashboardScreen::makeGreeting()
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("greetingCard"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(26, 22, 26, 22);
    layout->setSpacing(16);

    m_greeting = label({}, "greetingTitle", card);
    m_roleBadge = label({}, "greetingBadge", card);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(m_greeting);
    titleRow->addWidget(m_roleBadge, 0, Qt::AlignVCenter);
    titleRow->addStretch();
    m_schoolLine = label({}, "greetingLine", card);
    m_schoolLine->setWordWrap(true);
    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addLayout(titleRow);
    text->addWidget(m_schoolLine);
    layout->addLayout(text, 1);

    m_syncNow = new QPushButton(IconTint::icon(Assets::icon(QStringLiteral("refresh")), Colors::indigo),
                                QStringLiteral("Sync Now"), card);
    m_syncNow->setObjectName(QStringLiteral("greetingButton"));
    m_syncNow->setCursor(Qt::PointingHandCursor);
    m_syncNow->setIconSize(QSize(16, 16));
    m_syncSpinner = new ButtonSpinner(m_syncNow);
    layout->addWidget(m_syncNow, 0, Qt::AlignVCenter);
    return card;
}

// Builds both the live strip and the offline box up front; showConnection then shows exactly one
// of them. Switching is a matter of visibility, so no widgets are rebuilt when the connection
// drops or returns.
QWidget *DashboardScreen::makeConnectionBanners()
{
    auto *banners = new QWidget(this);
    auto *layout = new QVBoxLayout(banners);
    layout->setContentsMargins(0, 0, 0, 0);

    m_liveStrip = new QFrame(banners);
    m_liveStrip->setObjectName(QStringLiteral("liveStrip"));
    auto *live = new QHBoxLayout(m_liveStrip);
    live->setContentsMargins(16, 10, 16, 10);
    live->setSpacing(10);
    live->addWidget(iconLabel(QStringLiteral("wifi"), Colors::green, 18, m_liveStrip));
    m_liveText = label({}, "liveText", m_liveStrip);
    live->addWidget(m_liveText, 1);
    m_lastUpdated = label({}, "liveMeta", m_liveStrip);
    live->addWidget(m_lastUpdated);
    layout->addWidget(m_liveStrip);

    m_offlineBox = new QFrame(banners);
    m_offlineBox->setObjectName(QStringLiteral("offlineBox"));
    auto *offline = new QVBoxLayout(m_offlineBox);
    offline->setContentsMargins(18, 14, 18, 14);
    offline->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(iconLabel(QStringLiteral("wifi-off"), Colors::amber, 18, m_offlineBox));
    heading->addWidget(
        label(QStringLiteral("Offline Mode Active (Local Cache Fallback)"), "offlineTitle", m_offlineBox), 1);
    offline->addLayout(heading);
    // The text is shown as rich text for the sake of the monospace span, so the host is
    // HTML-escaped before it replaces %1; otherwise a character such as & or < in it would be read
    // as markup. The host is fixed at this point, as the URL does not change during the screen's
    // life.
    auto *body
        = label(QStringLiteral("The application is currently operating offline. You can continue reviewing "
                               "student records, taking attendance, and recording payments. All changes "
                               "are securely stored locally and will sync with <span style=\"font-family: "
                               "monospace\">%1</span> once your internet reconnects.")
                    .arg(m_apiBaseUrl.host().toHtmlEscaped()),
                "offlineText", m_offlineBox);
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    offline->addWidget(body);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(12);
    m_pendingActions = label({}, "pendingPill", m_offlineBox);
    m_lastSynced = label({}, "offlineMeta", m_offlineBox);
    meta->addWidget(m_pendingActions);
    meta->addWidget(m_lastSynced);
    meta->addStretch();
    offline->addLayout(meta);
    layout->addWidget(m_offlineBox);
    return banners;
}

// The order of the table is a contract with showOverview, which addresses the cards by position: 0
// students, 1 staff, 2 fees, 3 expenses. Moving or inserting an entry means changing the indexes
// there too, or figures would appear under the wrong titles.
QWidget *DashboardScreen::makeFigures()
{
    auto *figures = new QWidget(this);
    auto *grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(16);
    struct Figure
    {
        const char *icon;
        QColor accent;
        QString title;
        QString caption;
        const char *tabId;
    };
    const Figure all[] = {
        { "graduation", Colors::indigo, QStringLiteral("Total Students"),
          QStringLiteral("Enrolled across all classes"), "students" },
        { "users", QColor(0x0E, 0x74, 0x90), QStringLiteral("Teaching & Admin Staff"),
          QStringLiteral("Faculty and staff members"), "staffs" },
        { "wallet", Colors::green, QStringLiteral("School Fees Generated"),
          QStringLiteral("Current session collections"), "schoolfees" },
        { "receipt", Colors::rose, QStringLiteral("Total School Expenses"),
          QStringLiteral("Operational disbursements"), "expenses" },
    };
    int column = 0;
    for (const Figure &figure : all) {
        auto *card = new FigureCard(QString::fromLatin1(figure.icon), figure.accent, figure.title,
                                    figure.caption, figures);
        // The click comes long after this loop and its local table have gone, so the lambda owns a
        // copy of the tab id.
        const QString tabId = QString::fromLatin1(figure.tabId);
        connect(card, &FigureCard::clicked, this, [this, tabId] { m_workspace.openTab(tabId); });
        grid->addWidget(card, 0, column++);
        m_figures.append(card);
    }
    return figures;
}

// Creates the class grid and the empty state side by side in one card. Neither is filled or hidden
// here: showOverview adds the rows and decides which of the two is visible.
QWidget *DashboardScreen::makeDistribution()
{
    auto *card = new Card(this);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Student Distribution By Class"), "cardTitle", card));
    titles->addWidget(label(QStringLiteral("Enrollment counts per class & stream"), "mutedText", card));
    header->addLayout(titles, 1);
    auto *viewClasses = new QPushButton(QStringLiteral("View Classes →"), card);
    viewClasses->setProperty("variant", QStringLiteral("link"));
    viewClasses->setCursor(Qt::PointingHandCursor);
    connect(viewClasses, &QPushButton::clicked, this,
            [this] { m_workspace.openTab(QStringLiteral("classes")); });
    header->addWidget(viewClasses, 0, Qt::AlignTop);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(header);

    auto *rows = new QWidget(card);
    m_classRows = new QGridLayout(rows);
    m_classRows->setContentsMargins(0, 6, 0, 0);
    m_classRows->setHorizontalSpacing(14);
    m_classRows->setVerticalSpacing(14);
    // Column 1 holds the bars and takes all spare width; the class code and the student count on
    // either side keep to the width they need.
    m_classRows->setColumnStretch(1, 1);
    card->layout()->addWidget(rows);
    m_noClasses = new EmptyState(
        QStringLiteral("No class distribution data available."),
        QStringLiteral("Data will appear after initial synchronization with server."), QString(), card);
    card->layout()->addWidget(m_noClasses);
    static_cast<QVBoxLayout *>(card->layout())->addStretch();
    return card;
}

QWidget *DashboardScreen::makeQuickOperations()
{
    auto *card = new Card(this);
    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Quick Operations"), "cardTitle", card), 1);
    header->addWidget(label(QStringLiteral("Desktop Tools"), "toolsTag", card));
    static_cast<QVBoxLayout *>(card->layout())->addLayout(header);

    const QuickOperation operations[] = {
        { "graduation", QStringLiteral("Student Directory"), QStringLiteral("Search, enroll & view profiles"),
          "students" },
        { "wallet", QStringLiteral("School Fees"), QStringLiteral("Record cash / bank payments"),
          "schoolfees" },
        { "award", QStringLiteral("Exams & Assessment"), QStringLiteral("Record marks & compute results"),
          "results" },
    };
    // Each entry becomes a card that is clickable as a whole. The accessible name is set by hand
    // because the visible title is a separate child label.
    for (const QuickOperation &operation : operations) {
        auto *button = new ClickableCard(card);
        button->setObjectName(QStringLiteral("quickAction"));
        button->setAccessibleName(operation.title);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // The tile is drawn by a callback that receives the pixel ratio, so it can be rendered to
        // suit the display. The path is resolved once and stored in the lambda, since the table
        // entry is local to this function.
        auto *tile = new CrispPixmapLabel(
            [path = Assets::icon(QString::fromLatin1(operation.icon))](qreal ratio) {
                return IconTint::tile(path, Colors::indigo, 36, ratio);
            },
            button);
        row->addWidget(tile);
        auto *text = new QVBoxLayout;
        text->setSpacing(1);
        text->addWidget(label(operation.title, "quickTitle", button));
        text->addWidget(label(operation.description, "mutedText", button));
        row->addLayout(text, 1);
        row->addWidget(iconLabel(QStringLiteral("arrow-right"), Colors::muted, 16, button));
        button->layout()->setContentsMargins(12, 10, 12, 10);
        static_cast<QVBoxLayout *>(button->layout())->addLayout(row);
        const QString tabId = QString::fromLatin1(operation.tabId);
        connect(button, &ClickableCard::clicked, this, [this, tabId] { m_workspace.openTab(tabId); });
        card->layout()->addWidget(button);
    }

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(2, 6, 2, 0);
    footer->addWidget(label(QStringLiteral("Offline Actions:"), "mutedText", card));
    footer->addStretch();
    // Left empty here; showQueue writes both its text and its tone.
    m_pendingSync = label({}, "pendingSync", card);
    footer->addWidget(m_pendingSync);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(footer);
    return card;
}

// Rewrites all three labels on each call, whichever source changed. Session and term are passed on
// as optionals so that schoolLine can put its own wording in place of a missing one.
void DashboardScreen::showGreeting()
{
    const QJsonObject user = m_auth.user().value_or(QJsonObject());
    m_greeting->setText(QStringLiteral("Welcome back, ") + DashboardFigures::greetingName(user));
    m_roleBadge->setText(DashboardFigures::roleBadge(user));
    // The school context names the school; a role that does not load it still has its own school record.
    QString schoolName
        = m_school.school().value_or(QJsonObject()).value(QLatin1String("schoolName")).toString();
    if (schoolName.isEmpty())
        schoolName
            = user.value(QLatin1String("school")).toObject().value(QLatin1String("schoolName")).toString();
    m_schoolLine->setText(
        DashboardFigures::schoolLine(schoolName, m_school.currentSession(), m_school.currentTerm()));
}

// Both banners get fresh text whichever is visible, so the hidden one is already up to date when
// the connection changes. With no known sync time the live strip reads "Recently" and the offline
// box "N/A".
void DashboardScreen::showConnection()
{
    const bool offline = m_school.isOfflineMode();
    m_liveStrip->setVisible(!offline);
    m_offlineBox->setVisible(offline);
    m_liveText->setText(QStringLiteral("Live Sync Active: Connected to ") + m_apiBaseUrl.toString());
    m_lastUpdated->setText(QStringLiteral("Last updated: ")
                           + lastSyncOr(m_school.lastSyncTime(), QStringLiteral("Recently")));
    const int queued = int(m_queue.mutations().size());
    m_pendingActions->setText(DashboardFigures::pendingActions(queued));
    m_lastSynced->setText(QStringLiteral("Last synced: ")
                          + lastSyncOr(m_school.lastSyncTime(), QStringLiteral("N/A")));
    // The last sync time is tied to the queue as well: offline with two writes waiting, both
    // labels appear; with none, the box shows only its heading and text.
    m_pendingActions->setVisible(queued > 0);
    m_lastSynced->setVisible(queued > 0);
}

// Redraws the figures and class rows from the store's current overview. A missing summary becomes
// an empty object, so the lookups below yield missing values instead of failing.
void DashboardScreen::showOverview()
{
    const QJsonObject overview = m_school.dashboardOverview();
    const QJsonObject summary = overview.value(QLatin1String("summary")).toObject();
    // A missing or non-numeric field converts to 0 and reads "0 Active". The cast to a whole
    // number drops any fraction: 412.0 in the JSON gives "412 Active".
    const auto active = [&summary](const char *field) {
        return QStringLiteral("%1 Active").arg(qint64(summary.value(QLatin1String(field)).toDouble()));
    };
    // The positions follow the table in makeFigures. Only the student and staff cards receive a
    // tag; the two money cards keep theirs hidden.
    m_figures.at(0)->setValue(DashboardFigures::count(summary.value(QLatin1String("totalStudents"))));
    m_figures.at(0)->setTag(active("activeStudents"));
    m_figures.at(1)->setValue(DashboardFigures::count(summary.value(QLatin1String("totalStaffs"))));
    m_figures.at(1)->setTag(active("activeStaffs"));
    m_figures.at(2)->setValue(DashboardFigures::naira(summary.value(QLatin1String("totalFeesGenerated"))));
    m_figures.at(3)->setValue(DashboardFigures::naira(summary.value(QLatin1String("totalExpenses"))));

    // The rows are rebuilt from nothing each time. takeAt releases only the layout item, so the
    // label or bar it held must be deleted as well, or it would remain on screen beneath the new
    // rows.
    while (QLayoutItem *item = m_classRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<DashboardFigures::ClassBar> bars = DashboardFigures::classBars(overview);
    QWidget *rows = m_classRows->parentWidget();
    // The index in the list is also the grid row: three classes fill rows 0 to 2, each with code,
    // bar and count in columns 0 to 2.
    for (int row = 0; row < bars.size(); ++row) {
        const DashboardFigures::ClassBar &bar = bars.at(row);
        auto *code = label(bar.classCode, "classCode", rows);
        code->setMinimumWidth(84);
        m_classRows->addWidget(code, row, 0);
        m_classRows->addWidget(new DistributionBar(bar.widthPercent, rows), row, 1);
        auto *students = label(QStringLiteral("%1 students").arg(bar.students), "mutedText", rows);
        students->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        students->setMinimumWidth(90);
        m_classRows->addWidget(students, row, 2);
    }
    // Exactly one of the two is visible: the rows when there is at least one class, the empty
    // state otherwise.
    rows->setVisible(!bars.isEmpty());
    m_noClasses->setVisible(bars.isEmpty());
    // A new overview may have brought the summary that showLoadState looks for, so the choice
    // between loading and content is made again.
    showLoadState();
}

// The loading indicator replaces the content only while a load is running and no summary is held.
// A refresh therefore keeps the old figures in view, and a failed load shows its message above the
// content. Without an error the banner receives an empty message, which clears the previous one.
void DashboardScreen::showLoadState()
{
    m_error->setMessage(m_school.dashboardLoadError().value_or(QString()));
    // The store always holds an overview, zeros at first, so the figures normally stay in view.
    const bool nothingToShow
        = m_school.isDashboardLoading() && !m_school.dashboardOverview().contains(QLatin1String("summary"));
    m_loading->setVisible(nothingToShow);
    m_content->setVisible(!nothingToShow);
}

// Three queued writes read "3 Pending Sync" with the tone "waiting"; an empty queue reads "0
// Pending Sync" with the tone "clear". The tone goes through setTone so the style is applied
// again.
void DashboardScreen::showQueue()
{
    const int queued = int(m_queue.mutations().size());
    m_pendingSync->setText(QStringLiteral("%1 Pending Sync").arg(queued));
    setTone(m_pendingSync, queued > 0 ? "waiting" : "clear");
}
