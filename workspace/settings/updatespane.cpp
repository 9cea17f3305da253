/*
 * Builds the page for application updates once, then redraws it from the UpdaterStore whenever
 * that store reports a change. The buttons do not touch the page themselves: a click calls the
 * store, the store emits changed, and showState reads the new status and sets texts, visibility
 * and colours. The pane keeps no copy of the status, so the store remains the single source of
 * what is shown. Widgets must exist before signals are connected and before the first showState,
 * which fixes the order of steps in the constructor.
 */
#include "workspace/settings/updatespane.h"

#include "core/updaterstore.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/formfields.h"
#include "kit/statuspill.h"
#include "workspace/settings/settingslabels.h"
#include "workspace/settings/settingsrules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;
using Status = UpdaterStore::Status;

namespace {

// These names become the pill's "tone" property in showState, so they must match the values the
// style sheet selects on. The wording of the same pill comes from SettingsRules::updatePill; a new
// status needs an entry in both.
const char *pillTone(Status status)
{
    switch (status) {
    case Status::Available:
        return "warning";
    case Status::Downloading:
    case Status::Checking:
        return "info";
    case Status::Downloaded:
    case Status::NotAvailable:
        return "positive";
    case Status::Error:
        return "negative";
    case Status::Idle:
        break;
    }
    return "neutral";
}

// What this build runs on, as it was compiled.
QString buildPlatform()
{
#if defined(Q_OS_WIN)
    const QString system = u"Windows"_s;
#elif defined(Q_OS_MACOS)
    const QString system = u"macOS"_s;
#else
    const QString system = u"Linux"_s;
#endif
    // The architecture is that of the build, not of the machine: an x86_64 build running under
    // emulation on an ARM computer still shows x86_64.
    return u"%1 (%2)"_s.arg(system, QSysInfo::buildCpuArchitecture());
}

} // namespace

UpdatesPane::UpdatesPane(UpdaterStore &updater, const QString &runningVersion, QWidget *parent)
    : QWidget(parent)
    , m_updater(updater)
{
    setObjectName(u"updatesPane"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QHBoxLayout;
    title->addWidget(SettingsLabels::heading(u"Application Updates"_s, this));
    title->addWidget(StatusPill::make(u"Auto-Update Enabled"_s, StatusPill::Tone::Positive, this));
    title->addStretch();
    titles->addLayout(title);
    titles->addWidget(
        FormFields::hint(u"New releases of Quillory are checked for, downloaded and installed here, "
                         u"without reinstalling the program."_s,
                         this));
    top->addLayout(titles, 1);
    m_check = Buttons::primary(u"Check for Updates Now"_s, this);
    m_check->setObjectName(u"checkForUpdates"_s);
    top->addWidget(m_check, 0, Qt::AlignTop);
    layout->addLayout(top);
    // Creates m_action and the other status widgets, which have no value before this call; the
    // connections and showState below rely on them.
    layout->addWidget(makeStatus(runningVersion));
    layout->addWidget(makeFacts());
    layout->addStretch();

    connect(m_check, &QPushButton::clicked, this, [this] { m_updater.checkForUpdates(false); });
    // One button serves several states, so its handler looks at the status at the moment of the
    // click. After an error it repeats the check; in the other two states that show it, Available
    // and Downloaded, startUpdate is called for both the download and the relaunch.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_updater.status() == Status::Error)
            m_updater.checkForUpdates(false);
        else
            m_updater.startUpdate();
    });
    connect(&m_updater, &UpdaterStore::changed, this, &UpdatesPane::showState);
    // The store may already have checked or started downloading before this pane is created, and
    // no signal would repeat that, so the first drawing is done by hand.
    showState();
}

// Labels whose content depends on the status start out empty here and are filled by showState; the
// version is the exception, since it cannot change while the program runs.
QWidget *UpdatesPane::makeStatus(const QString &runningVersion)
{
    auto *card = new Card(this);
    // The cast is unchecked and holds as long as Card installs a QVBoxLayout as its layout.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    auto *product = new QHBoxLayout;
    QLabel *name = SettingsLabels::heading(u"Quillory Desktop Client"_s, card);
    name->setWordWrap(false);
    product->addWidget(name);
    m_version = SettingsLabels::plain(u"v"_s + runningVersion, u"updateVersion"_s, card);
    product->addWidget(m_version);
    product->addStretch();
    names->addLayout(product);
    m_lastChecked = SettingsLabels::plain({}, u"settingsMuted"_s, card);
    names->addWidget(m_lastChecked);
    top->addLayout(names, 1);
    m_pill = SettingsLabels::plain({}, u"updatePill"_s, card);
    m_pill->setWordWrap(false);
    top->addWidget(m_pill, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_state = SettingsLabels::plain({}, u"updateState"_s, card);
    layout->addWidget(m_state);
    m_progress = new QProgressBar(card);
    // Matches downloadProgress, which showState passes on unchanged and also prints as a
    // percentage.
    m_progress->setRange(0, 100);
    layout->addWidget(m_progress);
    m_action = Buttons::primary({}, card);
    m_action->setObjectName(u"updateAction"_s);
    layout->addWidget(m_action, 0, Qt::AlignLeft);
    // A plain text editor shows the release body character for character, without interpreting
    // markup. Notes taller than the maximum height scroll inside it.
    m_notes = new QPlainTextEdit(card);
    m_notes->setReadOnly(true);
    m_notes->setObjectName(u"releaseNotes"_s);
    m_notes->setMaximumHeight(140);
    layout->addWidget(m_notes);
    return card;
}

// These cards show fixed facts, so no member points to them and showState leaves them alone.
QWidget *UpdatesPane::makeFacts()
{
    auto *row = new QWidget(this);
    auto *layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    // Each entry holds caption, value and explanation, in the order the loop below reads them by
    // index. A further entry becomes a further column in the same row.
    const QList<std::array<QString, 3>> facts {
        { u"Release Channel"_s, u"Production (Stable)"_s, u"Releases published for every school."_s },
        { u"Architecture"_s, buildPlatform(), u"This build of Quillory Desktop."_s },
        { u"Update Mechanism"_s, u"Signed installer"_s,
          u"Each package's signature is checked before it is installed; an unsigned or altered package is "
          u"refused."_s },
    };
    for (qsizetype index = 0; index < facts.size(); ++index) {
        auto *card = new Card(row);
        // Maximum lets a card shrink but not grow beyond its preferred height.
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto *text = static_cast<QVBoxLayout *>(card->layout());
        text->addWidget(SettingsLabels::plain(facts.at(index)[0], u"settingsMuted"_s, card));
        text->addWidget(SettingsLabels::heading(facts.at(index)[1], card));
        text->addWidget(SettingsLabels::plain(facts.at(index)[2], u"settingsMuted"_s, card));
        text->addStretch();
        layout->addWidget(card, 0, int(index));
    }
    return row;
}

// Each call sets every status-dependent widget anew, including hiding what the state does not use,
// so nothing from an earlier status lingers. Calling it repeatedly is harmless.
void UpdatesPane::showState()
{
    const Status status = m_updater.status();
    const bool busy = status == Status::Checking || status == Status::Downloading;
    // Disabled while a check or download runs, so a second check cannot be started from this
    // button in the meantime.
    m_check->setEnabled(!busy);
    m_check->setText(status == Status::Checking ? u"Checking for Updates..."_s : u"Check for Updates Now"_s);
    const std::optional<QDateTime> &checked = m_updater.lastCheckedAt();
    // Shows the local time of day without a date. Before the first check there is no time, and the
    // text about the automatic check stands in.
    m_lastChecked->setText(checked ? u"Last checked: "_s
                                   + QLocale().toString(checked->toLocalTime().time(), u"HH:mm"_s)
                                   : u"Update service active — checks automatically at app startup"_s);
    m_pill->setText(SettingsRules::updatePill(status));
    m_pill->setProperty("tone", QString::fromLatin1(pillTone(status)));
    // Style sheet rules that select on a property are evaluated when a widget is polished. Without
    // this pair the pill would keep its old colour, for example the warning tone after moving from
    // Available to Downloaded.
    m_pill->style()->unpolish(m_pill);
    m_pill->style()->polish(m_pill);

    const std::optional<UpdaterStore::UpdateInfo> &info = m_updater.updateInfo();
    QString state;
    QString action;
    switch (status) {
    case Status::Available:
        // The store may have no update info even in this state; the line is then hidden, while the
        // download button stays usable.
        state = info ? u"Version %1 is ready to download"_s.arg(info->version) : QString();
        action = u"Download & Install Now"_s;
        break;
    case Status::Downloading:
        // Just %1 is a place marker and the last % is literal, so a progress of 42 reads "42%".
        state = u"Downloading update package... %1%"_s.arg(m_updater.downloadProgress());
        break;
    case Status::Downloaded:
        state = u"Update downloaded successfully! Click relaunch to apply."_s;
        action = u"Relaunch & Apply"_s;
        break;
    case Status::NotAvailable:
        state = u"You are running the newest release of Quillory Desktop. No updates needed."_s;
        break;
    case Status::Error:
        state = m_updater.errorMessage().value_or(u"The update check failed."_s);
        action = u"Retry"_s;
        break;
    // Both texts stay empty, which hides the state line and the action button; the pill and the
    // check button already tell these states apart.
    case Status::Idle:
    case Status::Checking:
        break;
    }
    m_state->setText(state);
    m_state->setVisible(!state.isEmpty());
    m_progress->setVisible(status == Status::Downloading);
    m_progress->setValue(m_updater.downloadProgress());
    m_action->setText(action);
    m_action->setVisible(!action.isEmpty());
    // The condition groups as (Available and info) ? body : empty, so info is not read when
    // absent. The notes disappear once the download starts.
    const QString notes = status == Status::Available && info ? info->body : QString();
    m_notes->setPlainText(notes);
    m_notes->setVisible(!notes.isEmpty());
}
