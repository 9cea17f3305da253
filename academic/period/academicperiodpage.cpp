#include "academic/period/academicperiodpage.h"

#include "academic/period/createsectiondialog.h"
#include "academic/period/createsessiondialog.h"
#include "academic/period/createtermdialog.h"
#include "academic/period/periodtablepane.h"
#include "academic/period/sectionspane.h"
#include "assets/assets.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/buttonspinner.h"
#include "kit/colors.h"
#include "kit/errorbanner.h"
#include "kit/icontint.h"
#include "kit/offlinenotice.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "workspace/workspacestore.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using AcademicPeriodRules::Pane;

namespace {

QString screenStyle()
{
    QFile file(u":/academic/academicperiod.qss"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

AcademicPeriodPage::AcademicPeriodPage(ApiClient &api, MutationQueue &queue, SchoolStore &school,
                                       WorkspaceStore &workspace, const QString &tabId, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
    , m_school(school)
    , m_workspace(workspace)
    , m_pane(AcademicPeriodRules::paneForTab(tabId).value_or(Pane::Sessions))
{
    setObjectName(u"academicPeriodPage"_s);
    setStyleSheet(screenStyle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    m_header = new PageHeader(u"▦"_s, u"Academic Sessions, Terms & Sections"_s,
                              u"Configure academic cycles, terms duration, and institutional divisions "
                              u"(Nursery, Primary, JSS, SSS)"_s,
                              this);
    m_refresh = Buttons::secondary({}, m_header);
    m_refresh->setObjectName(u"refreshAcademicData"_s);
    m_refresh->setIcon(IconTint::icon(Assets::icon(u"refresh"_s), Colors::indigo));
    m_refresh->setToolTip(u"Refresh academic data"_s);
    m_refresh->setAccessibleName(u"Refresh academic data"_s);
    m_refreshSpinner = new ButtonSpinner(m_refresh);
    m_create = Buttons::primary({}, m_header);
    m_create->setObjectName(u"createRecord"_s);
    m_create->setIcon(IconTint::icon(Assets::icon(u"plus"_s), Colors::surface));
    m_header->addAction(m_refresh);
    m_header->addAction(m_create);
    shell->addWidget(m_header);

    shell->addWidget(makeChooser());
    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_offline = new OfflineNotice(this);
    shell->addWidget(m_offline);

    m_panes = new QStackedWidget(this);
    m_sessionsPane = new PeriodTablePane({ { u"Session Name"_s, u"Calendar Start"_s, u"Calendar End"_s,
                                             u"Created By"_s, u"Status"_s, u"Actions"_s },
                                           u"Loading academic sessions…"_s,
                                           u"No academic sessions yet"_s,
                                           u"Create your first session to begin."_s },
                                         AcademicPeriodRules::sessionRowTexts, m_panes);
    m_termsPane = new PeriodTablePane({ { u"Term Title"_s, u"Academic Session"_s, u"Resumption Date"_s,
                                          u"Vacation Date"_s, u"Status"_s, u"Actions"_s },
                                        u"Loading academic terms…"_s,
                                        u"No academic terms yet"_s,
                                        u"Create a term under an existing session."_s },
                                      AcademicPeriodRules::termRowTexts, m_panes);
    m_sectionsPane = new SectionsPane(m_panes);
    m_panes->addWidget(m_sessionsPane);
    m_panes->addWidget(m_termsPane);
    m_panes->addWidget(m_sectionsPane);
    shell->addWidget(m_panes);
    shell->contentLayout()->addStretch();

    m_sessionDialog = new CreateSessionDialog(this);
    m_termDialog = new CreateTermDialog(this);
    m_sectionDialog = new CreateSectionDialog(this);

    connect(m_refresh, &QPushButton::clicked, this, [this] { reloadAll(true); });
    connect(m_create, &QPushButton::clicked, this, &AcademicPeriodPage::onCreateClicked);
    connect(&m_school, &SchoolStore::academicPeriodChanged, this, &AcademicPeriodPage::showBadge);
    connect(&m_workspace, &WorkspaceStore::activeTabChanged, this, &AcademicPeriodPage::onActiveTabChanged);
    connect(m_sessionsPane, &PeriodTablePane::activateRequested, this,
            [this](const QJsonObject &session) { activateSession(session); });
    connect(m_termsPane, &PeriodTablePane::activateRequested, this,
            [this](const QJsonObject &term) { activateTerm(term); });
    connect(m_sessionDialog, &CreateSessionDialog::saveRequested, this,
            [this](const QString &title, QDate open, QDate close) { saveSession(title, open, close); });
    connect(m_termDialog, &CreateTermDialog::saveRequested, this,
            [this](const QString &term, const QString &session, QDate open, QDate close) {
                saveTerm(term, session, open, close);
            });
    connect(m_sectionDialog, &CreateSectionDialog::saveRequested, this,
            [this](const QString &name) { saveSection(name); });

    showBadge();
    setPane(m_pane);
    reloadAll(true);
}

QWidget *AcademicPeriodPage::makeChooser()
{
    auto *chooser = new QWidget(this);
    chooser->setObjectName(u"paneChooser"_s);
    auto *layout = new QHBoxLayout(chooser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *group = new QButtonGroup(chooser);
    for (const Pane pane : { Pane::Sessions, Pane::Terms, Pane::Sections }) {
        auto *button = new QPushButton(chooser);
        button->setObjectName(u"paneButton"_s);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, pane] { setPane(pane); });
        m_chooser.append(button);
    }
    layout->addStretch();
    return chooser;
}

void AcademicPeriodPage::setPane(Pane pane)
{
    m_pane = pane;
    m_panes->setCurrentIndex(int(pane));
    showChooserAndCreate();
}

void AcademicPeriodPage::onActiveTabChanged(const QString &tabId)
{
    if (const std::optional<Pane> pane = AcademicPeriodRules::paneForTab(tabId))
        setPane(*pane);
}

void AcademicPeriodPage::showBadge()
{
    m_header->setBadge(AcademicPeriodRules::activeBadge(m_school.currentSession(), m_school.currentTerm()));
}

void AcademicPeriodPage::showChooserAndCreate()
{
    const QStringList labels {
        u"Academic Sessions (%1)"_s.arg(m_sessionsLoad.records.size()),
        u"Academic Terms (%1)"_s.arg(m_termsLoad.records.size()),
        u"School Sections (%1)"_s.arg(m_sectionsLoad.records.size()),
    };
    for (qsizetype index = 0; index < m_chooser.size(); ++index) {
        m_chooser.at(index)->setText(labels.at(index));
        m_chooser.at(index)->setChecked(index == int(m_pane));
    }
    switch (m_pane) {
    case Pane::Sessions:
        m_create->setText(u"Create Session"_s);
        m_create->setEnabled(true);
        break;
    case Pane::Terms:
        m_create->setText(u"Create Term"_s);
        m_create->setEnabled(!m_sessionsLoad.records.isEmpty());
        break;
    case Pane::Sections:
        m_create->setText(u"Create Section"_s);
        m_create->setEnabled(true);
        break;
    }
}

void AcademicPeriodPage::showOfflineNotice()
{
    for (const AcademicPeriodRules::ListLoad *load : { &m_sessionsLoad, &m_termsLoad, &m_sectionsLoad }) {
        if (load->fromOfflineCache) {
            m_offline->showFor(true, load->cachedAt);
            return;
        }
    }
    m_offline->showFor(false);
}

void AcademicPeriodPage::showLoadError(const QString &message)
{
    if (!message.isEmpty())
        m_error->setMessage(message);
}

void AcademicPeriodPage::onCreateClicked()
{
    switch (m_pane) {
    case Pane::Sessions:
        m_sessionDialog->open();
        break;
    case Pane::Terms:
        m_termDialog->open();
        break;
    case Pane::Sections:
        m_sectionDialog->open();
        break;
    }
}

void AcademicPeriodPage::reportRefusal(const QString &text)
{
    // Not exec(): the screen may be closed while the box is up.
    auto *box = new QMessageBox(QMessageBox::Warning, u"Academic Sessions, Terms & Sections"_s, text,
                                QMessageBox::Ok, this);
    box->setObjectName(u"activationRefused"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QCoro::Task<> AcademicPeriodPage::reloadAll(bool showLoading)
{
    QPointer<AcademicPeriodPage> self(this);
    m_error->setMessage({});
    m_refreshSpinner->start({});
    auto sessions = loadSessions(showLoading);
    auto terms = loadTerms(showLoading);
    auto sections = loadSections(showLoading);
    co_await sessions;
    co_await terms;
    co_await sections;
    if (!self)
        co_return;
    m_refreshSpinner->stop();
}

QCoro::Task<> AcademicPeriodPage::loadSessions(bool showLoading)
{
    QPointer<AcademicPeriodPage> self(this);
    ++m_loadsRunning;
    if (showLoading)
        m_sessionsPane->showLoading();
    auto reading = m_api.get(u"/session"_s, { AcademicPeriodRules::listParams() });
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    m_sessionsLoad
        = AcademicPeriodRules::readList(result, u"sessions"_s, u"Failed to load academic sessions."_s);
    m_sessionsPane->setRecords(m_sessionsLoad.records);
    m_termDialog->setSessions(AcademicPeriodRules::sessionNames(m_sessionsLoad.records),
                              AcademicPeriodRules::preferredSession(m_sessionsLoad.records));
    showLoadError(m_sessionsLoad.error);
    showOfflineNotice();
    showChooserAndCreate();
    --m_loadsRunning;
}

QCoro::Task<> AcademicPeriodPage::loadTerms(bool showLoading)
{
    QPointer<AcademicPeriodPage> self(this);
    ++m_loadsRunning;
    if (showLoading)
        m_termsPane->showLoading();
    auto reading = m_api.get(u"/term"_s, { AcademicPeriodRules::listParams() });
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    m_termsLoad
        = AcademicPeriodRules::readList(result, u"terms"_s, u"Failed to load academic terms."_s, true);
    m_termsPane->setRecords(m_termsLoad.records);
    showLoadError(m_termsLoad.error);
    showOfflineNotice();
    showChooserAndCreate();
    --m_loadsRunning;
}

QCoro::Task<> AcademicPeriodPage::loadSections(bool showLoading)
{
    QPointer<AcademicPeriodPage> self(this);
    ++m_loadsRunning;
    if (showLoading)
        m_sectionsPane->showLoading();
    auto reading = m_api.get(u"/section"_s, { AcademicPeriodRules::listParams() });
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    m_sectionsLoad
        = AcademicPeriodRules::readList(result, u"sections"_s, u"Failed to load school sections."_s);
    m_sectionsPane->setSections(m_sectionsLoad.records);
    showLoadError(m_sectionsLoad.error);
    showOfflineNotice();
    showChooserAndCreate();
    --m_loadsRunning;
}

QCoro::Task<> AcademicPeriodPage::saveSession(QString title, QDate open, QDate close)
{
    QPointer<AcademicPeriodPage> self(this);
    m_sessionDialog->setSaving(true);
    auto sending = m_queue.run(m_api, AcademicPeriodRules::createSessionWrite(title, open, close));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    m_sessionDialog->setSaving(false);
    if (!result) {
        m_sessionDialog->showError(errorText(result.error(), u"Could not create session."_s));
        co_return;
    }
    m_sessionDialog->closeAndClear();
    m_error->setMessage({});
    co_await loadSessions(false);
}

QCoro::Task<> AcademicPeriodPage::saveTerm(QString term, QString session, QDate open, QDate close)
{
    QPointer<AcademicPeriodPage> self(this);
    m_termDialog->setSaving(true);
    auto sending = m_queue.run(m_api, AcademicPeriodRules::createTermWrite(term, session, open, close));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    m_termDialog->setSaving(false);
    if (!result) {
        m_termDialog->showError(errorText(result.error(), u"Could not create term."_s));
        co_return;
    }
    m_termDialog->closeAndClear();
    m_error->setMessage({});
    co_await loadTerms(false);
}

QCoro::Task<> AcademicPeriodPage::saveSection(QString name)
{
    QPointer<AcademicPeriodPage> self(this);
    m_sectionDialog->setSaving(true);
    auto sending = m_queue.run(m_api, AcademicPeriodRules::createSectionWrite(name));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    m_sectionDialog->setSaving(false);
    if (!result) {
        m_sectionDialog->showError(errorText(result.error(), u"Could not create section."_s));
        co_return;
    }
    m_sectionDialog->closeAndClear();
    m_error->setMessage({});
    co_await loadSections(false);
}

QCoro::Task<> AcademicPeriodPage::activateSession(QJsonObject session)
{
    QPointer<AcademicPeriodPage> self(this);
    auto sending
        = m_queue.run(m_api, AcademicPeriodRules::activateSessionWrite(session.value("_id"_L1).toString()));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    if (!result) {
        reportRefusal(errorText(result.error(), u"Could not activate this session."_s));
        co_return;
    }
    const AcademicPeriodRules::Period period
        = AcademicPeriodRules::periodAfterSession(session, m_school.currentTerm());
    m_school.setAcademicPeriod(period.session, period.term);
    m_error->setMessage({});
    co_await loadSessions(false);
}

QCoro::Task<> AcademicPeriodPage::activateTerm(QJsonObject term)
{
    QPointer<AcademicPeriodPage> self(this);
    auto sending
        = m_queue.run(m_api, AcademicPeriodRules::activateTermWrite(term.value("_id"_L1).toString()));
    const WriteResult result = co_await sending;
    if (!self)
        co_return;
    if (!result) {
        reportRefusal(errorText(result.error(), u"Could not activate this term."_s));
        co_return;
    }
    const AcademicPeriodRules::Period period
        = AcademicPeriodRules::periodAfterTerm(term, m_school.currentSession());
    m_school.setAcademicPeriod(period.session, period.term);
    m_error->setMessage({});
    co_await loadTerms(false);
}
