#pragma once

#include "kit/formdialog.h"

#include <QJsonArray>

class QComboBox;
class QTimeEdit;

// "Add Period Slot": a day, a subject of the chosen section and two clock times. Adding puts
// the period on the grid only; the day and the times stay for the next one, the subject goes.
class AddSlotDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit AddSlotDialog(QWidget *host);

    void setSubjects(const QJsonArray &subjects);

    QString day() const;
    QString subjectName() const;
    // "HH:MM", 24-hour.
    QString start() const;
    QString end() const;

private:
    QString problem() override;
    void clearFields() override;

    QComboBox *m_day;
    QComboBox *m_subject;
    QTimeEdit *m_start;
    QTimeEdit *m_end;
};
