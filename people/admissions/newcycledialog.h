#pragma once

#include "kit/formdialog.h"
#include "people/admissions/admissionsrules.h"

#include <QJsonArray>

class DateField;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "New Admission Cycle Portal": title, description, session, fee, cap and the portal's dates.
// The session and the dates stay for the next cycle; the rest is cleared.
class NewCycleDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit NewCycleDialog(QWidget *host);

    // The first session is chosen while none is.
    void setSessions(const QJsonArray &sessions);
    AdmissionsRules::CycleForm values() const;

private:
    QString problem() override;
    void clearFields() override;

    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    QComboBox *m_session;
    QLineEdit *m_fee;
    QLineEdit *m_cap;
    DateField *m_start;
    DateField *m_end;
};
