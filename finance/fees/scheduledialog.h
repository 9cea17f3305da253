#pragma once

#include "finance/fees/feesrules.h"
#include "kit/formdialog.h"

#include <QJsonArray>

class DateField;
class PeriodChoosers;
class QComboBox;
class QLineEdit;

// "Define School Fee Schedule": section, session, term, the fee, the late penalty and the dates.
class ScheduleDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit ScheduleDialog(QWidget *host);

    // The choosers anew, keeping a choice still offered, else the preferred record.
    void setChoices(const QJsonArray &sections, const QJsonArray &sessions, const QJsonArray &terms,
                    const QString &preferredSession, const QString &preferredTerm);
    FeesRules::ScheduleForm values() const;
    // A schedule's form, as it was sent; choices not offered stay unchosen.
    void fill(const FeesRules::ScheduleForm &form);
    // Chooses these records where the choosers offer them, else asks for a choice.
    void choose(const QString &sectionId, const QString &sessionId, const QString &termId);

    QComboBox *sectionChooser() const;
    QComboBox *sessionChooser() const;
    QComboBox *termChooser() const;
    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *lateFeesField() const { return m_lateFees; }
    DateField *openDateField() const { return m_openDate; }
    DateField *closeDateField() const { return m_closeDate; }

private:
    QString problem() override;
    // The choices and dates stay for the next schedule; the amounts go.
    void clearFields() override;

    PeriodChoosers *m_period;
    QLineEdit *m_amount;
    QLineEdit *m_lateFees;
    DateField *m_openDate;
    DateField *m_closeDate;
};
