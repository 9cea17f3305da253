#pragma once

#include "kit/listload.h"
#include "kit/screenpage.h"

#include <QCoroTask>
#include <QJsonObject>

class DeclineDialog;
class DossierDialog;
class LetterDialog;
class NewCycleDialog;
class PrintHost;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RecordTable;
class SchoolStore;
class SignInDetailsDialog;
class StudentFormDialog;
class WaitingStrip;

// Admission cycles and their applicants: cycles opened, closed and reopened; each applicant's
// dossier with the school's decision; and the acceptance letter of an accepted candidate.
class AdmissionsPage final : public ScreenPage
{
    Q_OBJECT

public:
    enum class Pane { Cycles, Applicants };

    // user: the signed-in user's record, whose school names the letter.
    AdmissionsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
                   QJsonObject user, QWidget *parent = nullptr);

    QCoro::Task<> reloadCycles(bool showLoading);
    QCoro::Task<> reloadApplicants(bool showLoading);

    Pane pane() const;
    void setPane(Pane pane);
    void viewApplicants(const QJsonObject &cycle);
    const QJsonObject &chosenCycle() const { return m_cycle; }

    RecordTable *cyclesTable() const { return m_cyclesTable; }
    RecordTable *applicantsTable() const { return m_applicantsTable; }
    QLineEdit *searchField() const { return m_search; }
    QList<QPushButton *> statusSwitch() const { return m_statusButtons; }
    QPushButton *cyclesSwitch() const { return m_cyclesSwitch; }
    QPushButton *applicantsSwitch() const { return m_applicantsSwitch; }
    QPushButton *newCycleButton() const { return m_newCycle; }
    NewCycleDialog *cycleDialog() const { return m_cycleDialog; }
    DeclineDialog *declineDialog() const { return m_declineDialog; }
    DossierDialog *dossier() const { return m_dossier; }
    LetterDialog *letter() const { return m_letter; }
    // An accepted applicant enrolled as a student: the directory's enrolment form, filled
    // from the application, and the new sign-in details handed over.
    StudentFormDialog *enrolmentDialog() const { return m_enrolment; }
    SignInDetailsDialog *signInDetailsDialog() const { return m_signInDetails; }

private:
    QWidget *makeCyclesPane();
    QWidget *makeApplicantsPane();
    void showCounts();
    void showErrors();
    void filterApplicants();
    void openDossier(const QJsonObject &applicant);
    void openLetter(const QJsonObject &applicant);
    // The refresh action's reload: the chosen cycle's applicants, else the cycles.
    QCoro::Task<> refresh();
    QCoro::Task<> loadSessions();
    QCoro::Task<> saveCycle();
    QCoro::Task<> toggleCycle(QJsonObject cycle);
    QCoro::Task<> approve();
    QCoro::Task<> decline();
    QCoro::Task<> openEnrolment(QJsonObject applicant);
    QCoro::Task<> enrol();
    // After a decision was sent or kept: the dossier shows what the server recorded, or that it waits.
    void showDecision(const QJsonObject &applicant, const WriteOutcome &outcome, const QString &status,
                      const QString &notes);

    SchoolStore &m_school;
    QJsonObject m_user;

    QPushButton *m_newCycle;
    QPushButton *m_cyclesSwitch;
    QPushButton *m_applicantsSwitch;
    QStackedWidget *m_panes;
    WaitingStrip *m_cyclesWaiting;
    RecordTable *m_cyclesTable;
    QLabel *m_cycleTitle;
    QLineEdit *m_search;
    QList<QPushButton *> m_statusButtons;
    QString m_status = QStringLiteral("all");
    WaitingStrip *m_applicantsWaiting;
    RecordTable *m_applicantsTable;
    NewCycleDialog *m_cycleDialog;
    DeclineDialog *m_declineDialog;
    DossierDialog *m_dossier;
    LetterDialog *m_letter;
    StudentFormDialog *m_enrolment;
    SignInDetailsDialog *m_signInDetails;

    QJsonObject m_cycle;
    QJsonArray m_classes;
    ListLoad m_cyclesLoad;
    ListLoad m_applicantsLoad;
};
