#pragma once

#include "academic/period/academicperiodrules.h"
#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonArray>

class CardGrid;
class CreateSectionDialog;
class CreateSessionDialog;
class CreateTermDialog;
class QStackedWidget;
class SchoolStore;
class RecordTable;
class WaitingStrip;
class WorkspaceStore;

// Sessions, terms and sections: the three lists, their create dialogs and the
// activations that set the school's current period. Shown for the `session`,
// `term` and `section` tabs, which keep this one screen and follow the active tab.
class AcademicPeriodPage final : public ScreenPage
{
    Q_OBJECT

public:
    AcademicPeriodPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, WorkspaceStore &workspace,
                       const QString &tabId, QWidget *parent = nullptr);

    AcademicPeriodRules::Pane pane() const { return m_pane; }
    void setPane(AcademicPeriodRules::Pane pane);
    // Loads all three lists; showLoading puts each pane's loading text up meanwhile.
    QCoro::Task<> reloadAll(bool showLoading);

    RecordTable *sessionsPane() const { return m_sessionsPane; }
    RecordTable *termsPane() const { return m_termsPane; }
    CardGrid *sectionsPane() const { return m_sectionsPane; }
    // Above each list: its records that writes kept on this computer will create or change.
    WaitingStrip *sessionsWaiting() const { return m_sessionsWaiting; }
    WaitingStrip *termsWaiting() const { return m_termsWaiting; }
    WaitingStrip *sectionsWaiting() const { return m_sectionsWaiting; }
    CreateSessionDialog *sessionDialog() const { return m_sessionDialog; }
    CreateTermDialog *termDialog() const { return m_termDialog; }
    CreateSectionDialog *sectionDialog() const { return m_sectionDialog; }
    QPushButton *createButton() const { return m_create; }

private:
    QWidget *makeChooser();
    // A list with its waiting strip above it, as one page of the stack.
    QWidget *withStrip(WaitingStrip *strip, QWidget *list);
    // The term form's sessions: those read, then those still waiting to be created.
    void offerSessions();
    void onCreateClicked();
    void onActiveTabChanged(const QString &tabId);
    void showBadge();
    void showChooserAndCreate();
    void showOfflineNotice();
    // Shows the lists as read: the shared error banner, the offline notice and the counts.
    void showLoads();
    // The banner shows a list's error until that list is read again.
    void showErrors();
    void startReload(ListLoad &load);

    QCoro::Task<> loadSessions(bool showLoading);
    QCoro::Task<> loadTerms(bool showLoading);
    QCoro::Task<> loadSections(bool showLoading);
    QCoro::Task<> saveSession();
    QCoro::Task<> saveTerm();
    QCoro::Task<> saveSection();
    QCoro::Task<> activateSession(QJsonObject session);
    QCoro::Task<> activateTerm(QJsonObject term);

    SchoolStore &m_school;
    WorkspaceStore &m_workspace;
    AcademicPeriodRules::Pane m_pane;

    QPushButton *m_create;
    QList<QPushButton *> m_chooser;
    QStackedWidget *m_panes;
    RecordTable *m_sessionsPane;
    RecordTable *m_termsPane;
    CardGrid *m_sectionsPane;
    WaitingStrip *m_sessionsWaiting;
    WaitingStrip *m_termsWaiting;
    WaitingStrip *m_sectionsWaiting;
    CreateSessionDialog *m_sessionDialog;
    CreateTermDialog *m_termDialog;
    CreateSectionDialog *m_sectionDialog;

    // Each list as last read, with the offline cache's marks.
    ListLoad m_sessionsLoad;
    ListLoad m_termsLoad;
    ListLoad m_sectionsLoad;
};
