#pragma once

#include "academic/subjects/subjectsrules.h"
#include "kit/formdialog.h"

class QComboBox;
class QLabel;

// "Assign Subject to Class": the subject, the class arm, the teacher (chosen from the
// school's teachers, never typed), and the session and term.
class AllocationDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit AllocationDialog(QWidget *host);

    void setSubjects(const QJsonArray &subjects);
    void setClasses(const QJsonArray &classes);
    // When the teachers cannot be listed (offline without a copy, or no right to the staff list),
    // the form says why and cannot be saved.
    void setTeachers(const QJsonArray &teachers, const QString &unavailable);
    // Sessions by id; the terms offered are those of the chosen session, its active one first chosen.
    void setPeriods(const QJsonArray &sessions, const QJsonArray &terms);

    // The choices of an allocation sent before, for correcting it: each record by its id.
    void fill(const SubjectsRules::AllocationFields &fields);
    SubjectsRules::AllocationFields values() const;

private:
    QString problem() override;
    void clearFields() override;
    void offerTerms();
    static void fillChoices(QComboBox *box, const QString &placeholder, const QJsonArray &records,
                            const std::function<QString(const QJsonObject &)> &label);
    static QJsonObject chosen(const QComboBox *box);

    QComboBox *m_subject;
    QComboBox *m_class;
    QComboBox *m_teacher;
    QLabel *m_teachersUnavailable;
    QComboBox *m_session;
    QComboBox *m_term;
    QJsonArray m_terms;
    QString m_unavailable;
};
