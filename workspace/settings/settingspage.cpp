/*
 * Puts together the settings screen from the panes that SettingsRules allows the user, with a row
 * of tabs, a shared message line and a stack. The pane list, the tab list and the stack keep the
 * same order, so one index serves all three. A pane that the user does not have keeps a null
 * pointer, and the loads for the optional panes end early on it. The constructor builds everything
 * first and then starts the loads, which run side by side and hand their results to the panes.
 */
#include "workspace/settings/settingspage.h"

#include "core/apiclient.h"
#include "core/updaterstore.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "workspace/pulsedot.h"
#include "workspace/settings/bankdetailspane.h"
#include "workspace/settings/examsettingspane.h"
#include "workspace/settings/gradingpane.h"
#include "workspace/settings/profilepane.h"
#include "workspace/settings/schoolinfopane.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/updatespane.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using SettingsRules::Pane;

namespace {

// If the resource cannot be opened the style is empty and the page keeps the default look.
QString screenStyle()
{
    QFile file(u":/workspace/settings.qss"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

SettingsPage::SettingsPage(ApiClient &api, SchoolStore &school, UpdaterStore &updater,
                           const QJsonObject &user, const QString &runningVersion, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_updater(updater)
    , m_panes(SettingsRules::panesFor(user))
{
    setObjectName(u"settingsPage"_s);
    setStyleSheet(screenStyle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);
    shell->addWidget(
        new PageHeader(u"⚙"_s, u"Settings"_s,
                       u"Your profile, the school's configuration and the application's updates"_s, this));
    shell->addWidget(makeTabs());
    // Created before the panes, since they are given a reference to it.
    m_message = new SettingsMessage(this);
    shell->addWidget(m_message);
    m_stack = new QStackedWidget(this);
    shell->addWidget(m_stack);
    shell->contentLayout()->addStretch();

    // Adds the panes in the order of m_panes, which is also the order of the tabs; setPane() and
    // currentPane() depend on this.
    for (const Pane pane : std::as_const(m_panes)) {
        switch (pane) {
        case Pane::Profile:
            m_stack->addWidget(m_profile = new ProfilePane(api, *m_message, m_stack));
            break;
        case Pane::SchoolInfo:
            m_stack->addWidget(m_schoolInfo = new SchoolInfoPane(api, *m_message, m_stack));
            break;
        case Pane::ExamSettings:
            m_stack->addWidget(m_examSettings = new ExamSettingsPane(api, *m_message, m_stack));
            break;
        case Pane::Grading:
            m_stack->addWidget(m_grading = new GradingPane(api, school, *m_message, m_stack));
            break;
        case Pane::BankDetails:
            m_stack->addWidget(m_bankDetails = new BankDetailsPane(api, *m_message, m_stack));
            break;
        case Pane::Updates:
            m_stack->addWidget(m_updates = new UpdatesPane(updater, runningVersion, m_stack));
            break;
        }
    }
    connect(&m_updater, &UpdaterStore::changed, this, &SettingsPage::showUpdateDot);
    // The signal reports only later changes, so the dot's first state is set by hand.
    showUpdateDot();
    setPane(Pane::Profile);
    reloadAll();
}

QWidget *SettingsPage::makeTabs()
{
    auto *tabs = new QWidget(this);
    tabs->setObjectName(u"settingsTabs"_s);
    auto *layout = new QHBoxLayout(tabs);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // A button group is exclusive by default, so checking one tab unchecks the one before.
    auto *group = new QButtonGroup(tabs);
    for (const Pane pane : std::as_const(m_panes)) {
        auto *button = new QPushButton(Buttons::literalText(SettingsRules::paneLabel(pane)), tabs);
        button->setObjectName(u"settingsTab"_s);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, pane] { setPane(pane); });
        m_tabs.append(button);
        // The dot goes into the layout but not into m_tabs, so it does not shift the tab indexes.
        if (pane == Pane::Updates) {
            m_updateDot = new PulseDot(Colors::amber, tabs);
            m_updateDot->setToolTip(u"An update is available"_s);
            layout->addWidget(m_updateDot);
        }
    }
    layout->addStretch();
    return tabs;
}

// The dot exists only when the user has the Updates tab.
void SettingsPage::showUpdateDot()
{
    if (m_updateDot)
        m_updateDot->setVisible(m_updater.status() == UpdaterStore::Status::Available);
}

// Needs at least one pane: an empty stack has index -1, which at() does not accept.
Pane SettingsPage::currentPane() const
{
    return m_panes.at(m_stack->currentIndex());
}

// A pane that the user does not have is ignored and the current one stays. Checking the tab here
// keeps it in step when code, not a click, changes the pane; setChecked() does not emit clicked,
// so there is no loop.
void SettingsPage::setPane(Pane pane)
{
    const qsizetype index = m_panes.indexOf(pane);
    if (index < 0)
        return;
    m_stack->setCurrentIndex(int(index));
    m_tabs.at(index)->setChecked(true);
}

QPushButton *SettingsPage::paneButton(Pane pane) const
{
    const qsizetype index = m_panes.indexOf(pane);
    return index < 0 ? nullptr : m_tabs.at(index);
}

// The exam and bank panes count their own loads, so these are added here and not counted in
// m_loadsRunning as well.
int SettingsPage::loadsRunning() const
{
    return m_loadsRunning + (m_examSettings ? m_examSettings->loadsRunning() : 0)
        + (m_bankDetails ? m_bankDetails->loadsRunning() : 0);
}

// QCoro tasks start when called, so all five loads are under way before the first wait. After the
// waits no member is touched, so no QPointer is needed.
QCoro::Task<> SettingsPage::reloadAll()
{
    auto profile = loadProfile();
    auto school = loadSchool();
    auto settings = loadSettings();
    auto examSettings = loadExamSettings();
    auto accounts = loadBankAccounts();
    co_await profile;
    co_await school;
    co_await settings;
    co_await examSettings;
    co_await accounts;
}

QCoro::Task<> SettingsPage::loadExamSettings()
{
    if (!m_examSettings)
        co_return;
    auto reading = m_examSettings->reload(true);
    co_await reading;
}

// Only the director's screen has the pane, so only the director's computer ever asks.
QCoro::Task<> SettingsPage::loadBankAccounts()
{
    if (!m_bankDetails)
        co_return;
    auto reading = m_bankDetails->reload();
    co_await reading;
}

// Has no null check, unlike the other loads, so the Profile pane must be among the user's panes.
QCoro::Task<> SettingsPage::loadProfile()
{
    QPointer<SettingsPage> self(this);
    ++m_loadsRunning;
    auto reading = m_api.get(u"/staff/me"_s);
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    // The pane is filled before the count drops, so a count of zero means that the reply is
    // already on screen.
    m_profile->showProfile(result);
    --m_loadsRunning;
}

QCoro::Task<> SettingsPage::loadSchool()
{
    QPointer<SettingsPage> self(this);
    if (!m_schoolInfo)
        co_return;
    ++m_loadsRunning;
    auto reading = m_api.get(u"/schools/director/school"_s);
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    m_schoolInfo->showSchool(result);
    --m_loadsRunning;
}

QCoro::Task<> SettingsPage::loadSettings()
{
    QPointer<SettingsPage> self(this);
    if (!m_grading)
        co_return;
    // Counted here because loadsRunning() does not ask the grading pane for a count of its own.
    ++m_loadsRunning;
    auto reading = m_grading->reload();
    co_await reading;
    if (!self)
        co_return;
    --m_loadsRunning;
}
