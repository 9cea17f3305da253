/*
 * Builds a staff member's own dashboard and fills it from the server. The constructor creates the
 * figure cards and list cards once and shows the current period; reload() then reads the lists one
 * after another and writes each result into its list card and figures. The loaders share
 * readList() for loading and error display, while StaffDashboardRules turns the JSON into plain
 * values. Cards made for one kind of staff stay null for the other, so m_teacher or a null check
 * guards them. Each read suspends, so the coroutines check that the widget still exists before
 * they touch a member again.
 */
#include "workspace/dashboard/staffdashboard.h"

#include "core/apiclient.h"
#include "core/schoolstore.h"
#include "kit/colors.h"
#include "kit/listload.h"
#include "workspace/dashboard/dashboardlistcard.h"
#include "workspace/dashboard/figurecard.h"
#include "workspace/dashboard/staffdashboardrules.h"
#include "workspace/workspacestore.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Caps the rows of the notices card only; the notices figure is counted separately from the
// payload.
constexpr int noticesShown = 5;

// Texts from the server are shown as they are, never read as markup.
QLabel *plainLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Starts a row with the class name and leaves the rest to the caller, which casts row->layout()
// back to QHBoxLayout to add its own widgets. The layout type here must therefore stay a
// QHBoxLayout.
QWidget *classRow(const QString &className, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *name = plainLabel(className, "classCode", row);
    // What follows the names lines up across the rows as long as each name fits in 96 pixels.
    name->setMinimumWidth(96);
    layout->addWidget(name, 0, Qt::AlignTop);
    return row;
}

QString figureCount(qsizetype count)
{
    return QString::number(count);
}

} // namespace

// The API client and the stores are kept by reference and must outlive the widget. The user record
// is copied and m_teacher worked out from it once, so a change of role needs a new dashboard.
StaffDashboard::StaffDashboard(ApiClient &api, SchoolStore &school, WorkspaceStore &workspace,
                               const QJsonObject &user, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_school(school)
    , m_workspace(workspace)
    , m_user(user)
    , m_teacher(StaffDashboardRules::isTeacher(user))
{
    setObjectName(QStringLiteral("staffDashboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(makeFigures());
    layout->addWidget(makeLists());

    connect(&m_school, &SchoolStore::academicPeriodChanged, this, &StaffDashboard::showPeriod);
    // The signal reports later changes only, so the first values are set here. makeFigures() must
    // have run before, because m_term is used without a null check.
    showPeriod();
}

// The order of the calls matters: each card is appended to m_figureRow, and its index there
// becomes its grid column. The dash stands until a value is set, so a card whose first load fails
// does not show a misleading zero.
FigureCard *StaffDashboard::addFigure(const char *icon, const QColor &accent, const QString &title,
                                      const QString &caption, const char *tabId)
{
    auto *card = new FigureCard(QString::fromLatin1(icon), accent, title, caption, this);
    card->setValue(QStringLiteral("—"));
    // The click handler outlives this call, so it captures a string of its own.
    const QString tab = QString::fromLatin1(tabId);
    connect(card, &FigureCard::clicked, this, [this, tab] { m_workspace.openTab(tab); });
    m_figureRow.append(card);
    return card;
}

QWidget *StaffDashboard::makeFigures()
{
    // Only one of the two groups is created; the pointers of the other keep the null they get in
    // the class.
    if (m_teacher) {
        m_classes = addFigure("school", Colors::indigo, QStringLiteral("My Classes"),
                              QStringLiteral("Classes you teach"), "timetable");
        m_subjects = addFigure("book-open", QColor(0x0E, 0x74, 0x90), QStringLiteral("Subjects Taught"),
                               QStringLiteral("Allocated to you"), "results");
        m_registersFigure = addFigure("clipboard-check", Colors::green, QStringLiteral("Today's Registers"),
                                      QStringLiteral("Your form classes"), "attendance");
    } else {
        m_session = addFigure("calendar-range", Colors::indigo, QStringLiteral("Academic Session"),
                              QStringLiteral("The school's current session"), "calendar");
        m_noticesFigure = addFigure("bell", Colors::green, QStringLiteral("Notices"),
                                    QStringLiteral("Published for staff"), "notifications");
    }
    // Both kinds of staff have this card. It is added last and so takes the last column: index 3
    // for a teacher, 2 for the others. The session tag for teachers is added by showPeriod().
    m_term = addFigure("calendar", Colors::amber, QStringLiteral("Current Term"), QString(), "calendar");

    auto *figures = new QWidget(this);
    auto *grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(16);
    for (int column = 0; column < m_figureRow.size(); ++column)
        grid->addWidget(m_figureRow.at(column), 0, column);
    return figures;
}

QWidget *StaffDashboard::makeLists()
{
    m_notices = new DashboardListCard(
        QStringLiteral("Recent Notices"), QStringLiteral("The newest notices for staff"),
        QStringLiteral("No notices yet"), QStringLiteral("Notices from the school will appear here."), this);
    connect(m_notices->addLink(QStringLiteral("View All →")), &QPushButton::clicked, this,
            [this] { m_workspace.openTab(QStringLiteral("notifications")); });
    // With no teaching or register card there is nothing to set side by side, so the notices card
    // itself serves as the list area.
    if (!m_teacher)
        return m_notices;

    m_teaching = new DashboardListCard(
        QStringLiteral("My Classes & Subjects"), QString(), QStringLiteral("No subjects allocated to you"),
        QStringLiteral("Subjects the school allocates to you will appear here."), this);
    m_registers = new DashboardListCard(
        QStringLiteral("Today's Registers"), StaffDashboardRules::dayLine(QDate::currentDate()),
        QStringLiteral("No register to take"),
        QStringLiteral("You are not the form master of a class this term."), this);
    connect(m_registers->addLink(QStringLiteral("Attendance →")), &QPushButton::clicked, this,
            [this] { m_workspace.openTab(QStringLiteral("attendance")); });

    auto *lists = new QWidget(this);
    auto *row = new QHBoxLayout(lists);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The stretch factors 3 and 2 share the width as 60 to 40, minimum widths permitting. The top
    // alignment keeps a short teaching card from growing to the height of the side column.
    row->addWidget(m_teaching, 3, Qt::AlignTop);
    auto *side = new QVBoxLayout;
    side->setSpacing(16);
    side->addWidget(m_registers);
    side->addWidget(m_notices);
    // Takes up the spare height, so the two cards above stay together at the top.
    side->addStretch();
    row->addLayout(side, 2);
    return lists;
}

void StaffDashboard::showPeriod()
{
    m_term->setValue(StaffDashboardRules::termText(m_school.currentTerm()));
    const QString session = StaffDashboardRules::sessionText(m_school.currentSession());
    // A teacher has no session card, so the session becomes a tag on the term card instead.
    if (m_session)
        m_session->setValue(session);
    else
        m_term->setTag(session);
}

QCoro::Task<> StaffDashboard::reload()
{
    // The pointer lives in the coroutine frame and turns null when the widget is destroyed, so it
    // can be asked after a wait when `this` may no longer be used.
    QPointer<StaffDashboard> self(this);
    if (m_teacher) {
        // A failed read does not stop the ones after it: the loader returns normally once its card
        // shows the error.
        co_await loadTeaching();
        if (!self)
            co_return;
        co_await loadRegisters();
        if (!self)
            co_return;
    }
    co_await loadNotices();
}

// The strings are taken by value because the frame must keep them through the wait; references to
// the caller's temporaries could dangle. An empty result tells the caller to change nothing,
// either because the widget has gone or because the card already shows the error.
QCoro::Task<std::optional<QJsonValue>> StaffDashboard::readList(DashboardListCard *card, QString path,
                                                                QString key, QString failure)
{
    QPointer<StaffDashboard> self(this);
    card->showLoading();
    // A path the role's prefetch leaves out is still read, with default parameters.
    const QueryParams params = StaffDashboardRules::prefetchedParams(m_user, path).value_or(QueryParams());
    // Lists the server keeps none of may answer 404: that is an empty list, not a failure.
    auto reading = loadList(m_api, { path, params, key, failure, true });
    const ListLoad load = co_await reading;
    // The card belongs to the dashboard and goes with it, so this check must come before the card
    // is used.
    if (!self)
        co_return std::nullopt;
    if (!load.error.isEmpty()) {
        card->showError(load.error);
        co_return std::nullopt;
    }
    co_return QJsonValue(load.records);
}

// Rows, subtitle and both teaching figures come from the same grouped list, so they agree with
// each other.
QCoro::Task<> StaffDashboard::loadTeaching()
{
    QPointer<StaffDashboard> self(this);
    auto reading
        = readList(m_teaching, u"/subject-class/get"_s, {}, u"Could not load your classes and subjects."_s);
    const std::optional<QJsonValue> payload = co_await reading;
    if (!self || !payload)
        co_return;
    // Without an _id in the user record the staff id is empty: allocations that name a teacher are
    // then all dropped, and those that name none are kept.
    const QList<StaffDashboardRules::ClassTeaching> teaching
        = StaffDashboardRules::ownTeaching(*payload, m_user.value("_id"_L1).toString());
    QList<QWidget *> rows;
    for (const StaffDashboardRules::ClassTeaching &entry : teaching) {
        QWidget *row = classRow(entry.className, m_teaching->rowParent());
        auto *subjects = plainLabel(entry.subjects.join(u", "_s), "mutedText", row);
        subjects->setWordWrap(true);
        // The stretch gives the subjects the width the class name leaves, and long lists wrap
        // within it.
        static_cast<QHBoxLayout *>(row->layout())->addWidget(subjects, 1);
        rows.append(row);
    }
    m_teaching->setSubtitle(StaffDashboardRules::teachingSummary(teaching));
    m_teaching->showRows(rows);
    // Maths and Physics in one class and Maths in another give 2 classes and 2 subjects, as a
    // subject counts once however many classes take it.
    m_classes->setValue(figureCount(teaching.size()));
    m_subjects->setValue(figureCount(StaffDashboardRules::subjectCount(teaching)));
}

// Unlike loadTeaching(), this does not filter by teacher: the classes in the reply are taken as
// the user's own.
QCoro::Task<> StaffDashboard::loadRegisters()
{
    QPointer<StaffDashboard> self(this);
    auto reading
        = readList(m_registers, u"/attendance/my-classes"_s, {}, u"Could not load today's registers."_s);
    const std::optional<QJsonValue> payload = co_await reading;
    if (!self || !payload)
        co_return;
    const QStringList classes = StaffDashboardRules::registerClasses(*payload);
    QList<QWidget *> rows;
    for (const QString &className : classes) {
        QWidget *row = classRow(className, m_registers->rowParent());
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        // Pushes the button to the far end, so the buttons line up however long the class names
        // are.
        layout->addStretch();
        auto *take = new QPushButton(u"Take Register"_s, row);
        // Set before the button is first shown, so a style sheet that selects on the property
        // applies without a repolish.
        take->setProperty("variant", u"primary"_s);
        take->setCursor(Qt::PointingHandCursor);
        connect(take, &QPushButton::clicked, this, [this] { m_workspace.openTab(u"attendance"_s); });
        layout->addWidget(take);
        rows.append(row);
    }
    m_registers->showRows(rows);
    m_registersFigure->setValue(figureCount(classes.size()));
}

QCoro::Task<> StaffDashboard::loadNotices()
{
    QPointer<StaffDashboard> self(this);
    auto reading
        = readList(m_notices, u"/notification"_s, u"notifications"_s, u"Could not load the notices."_s);
    const std::optional<QJsonValue> payload = co_await reading;
    if (!self || !payload)
        co_return;
    QList<QWidget *> rows;
    for (const StaffDashboardRules::NoticeLine &notice :
         StaffDashboardRules::recentNotices(*payload, noticesShown)) {
        auto *row = new QWidget(m_notices->rowParent());
        auto *layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        auto *title = plainLabel(notice.title, "quickTitle", row);
        title->setWordWrap(true);
        layout->addWidget(title);
        layout->addWidget(plainLabel(notice.meta, "mutedText", row));
        rows.append(row);
    }
    m_notices->showRows(rows);
    // Only staff who are not teachers have this figure. With 12 notices in the payload and no
    // total given, the card lists 5 and the figure says 12.
    if (m_noticesFigure)
        m_noticesFigure->setValue(figureCount(StaffDashboardRules::noticeCount(*payload)));
}
