#pragma once

#include "academic/timetable/timetablerules.h"
#include "kit/screenpage.h"
#include "kit/unsavedwork.h"

#include <QCoroTask>
#include <QJsonArray>

#include <functional>

class AddSlotDialog;
class PrintHost;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class SchoolStore;

// One class arm's week for a session and term: the four choosers, the five day cards, periods
// added and removed on this computer, and the save that replaces the week on the server.
class TimetablePage final : public ScreenPage, public UnsavedWork
{
    Q_OBJECT

public:
    TimetablePage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
                  QWidget *parent = nullptr);

    const TimetableRules::Choice &choice() const { return m_choice; }
    const QJsonArray &slots() const { return m_slots; }
    qint64 version() const { return m_version; }
    // Periods added or removed since the week was read or saved.
    bool hasUnsavedWork() const override { return m_unsaved; }
    // Runs `leave` now, or after the user agreed to lose the periods not saved yet.
    void askBeforeLeaving(std::function<void()> leave) override;

    QComboBox *sectionChooser() const { return m_section; }
    QComboBox *classChooser() const { return m_class; }
    QComboBox *sessionChooser() const { return m_session; }
    QComboBox *termChooser() const { return m_term; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *printButton() const { return m_print; }
    AddSlotDialog *addDialog() const { return m_addDialog; }
    ErrorBanner *unavailableNotice() const { return m_unavailable; }
    // The day cards shown, Monday first; empty while the week loads.
    QList<QWidget *> dayCards() const;

    void removeSlot(qsizetype position);

private:
    QWidget *makeChoosers();
    QComboBox *addChooser(QHBoxLayout *layout, const QString &label, const QString &name);
    void onChooserActivated(QComboBox *chooser);
    void applyChooser(QComboBox *chooser);
    void showChoice();
    void offerClasses();
    void offerTerms(const QString &wanted);
    void applyDefaults();
    void showWeek();
    void showButtons();
    void addSlot();
    void print();
    QString classLabel() const;

    QCoro::Task<> loadChoices();
    QCoro::Task<> loadSubjects();
    QCoro::Task<> loadWeek(bool showLoading);
    QCoro::Task<> save();

    SchoolStore &m_school;
    PrintHost &m_printHost;

    QPushButton *m_print;
    QPushButton *m_add;
    QPushButton *m_save;
    QComboBox *m_section;
    QComboBox *m_class;
    QComboBox *m_session;
    QComboBox *m_term;
    ErrorBanner *m_unavailable;
    QStackedWidget *m_faces;
    QWidget *m_week;
    QHBoxLayout *m_days;
    AddSlotDialog *m_addDialog;

    QJsonArray m_sessions;
    QJsonArray m_terms;
    QJsonArray m_sections;
    QJsonArray m_classes;
    TimetableRules::Choice m_choice;
    QJsonArray m_slots;
    qint64 m_version = 0;
    bool m_unsaved = false;
    bool m_saving = false;
    bool m_weekAvailable = true;
    // Which read of the week is the latest: an answer for an earlier choice is dropped.
    int m_weekRead = 0;
};
