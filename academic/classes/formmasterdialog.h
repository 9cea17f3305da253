#pragma once

#include "kit/formdialog.h"

#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QLabel;

// "Assign Class Form Master": a teacher for one arm, for a session and one of its terms.
// The active session and term are preset; the terms offered are the chosen session's.
// The teacher stays chosen for the next use.
class FormMasterDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit FormMasterDialog(QWidget *host);

    void setChoices(const QJsonArray &teachers, const QJsonArray &sessions, const QJsonArray &terms);
    // Opens the form for this arm, on the active session and term.
    void openFor(const QJsonObject &schoolClass);
    // The values of an assignment sent before, for correcting it.
    void fill(const QString &classId, const QString &label, const QString &teacherId,
              const QString &sessionId, const QString &termId);

    QString classId() const { return m_classId; }
    QString label() const { return m_label; }
    QString teacherId() const;
    QString teacherName() const;
    QString sessionId() const;
    QString termId() const;
    // The term chooser's entries after its prompt, for checking what it offers.
    QStringList termsOffered() const;

private:
    QString problem() override;
    void clearFields() override;
    void offerTerms(const QString &wanted);

    QLabel *m_target;
    QComboBox *m_teacher;
    QComboBox *m_session;
    QComboBox *m_term;
    QJsonArray m_sessions;
    QJsonArray m_terms;
    QString m_classId;
    QString m_label;
};
