#pragma once

#include "kit/formdialog.h"

#include <QDate>

class DateField;
class QLineEdit;

// "Add Academic Session": the title as YYYY/YYYY and the two calendar dates.
class CreateSessionDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit CreateSessionDialog(QWidget *host);

    // What the form holds once it passed its check.
    QString title() const;
    QDate start() const;
    QDate end() const;

private:
    QString problem() override;
    void clearFields() override;

    QLineEdit *m_title;
    DateField *m_start;
    DateField *m_end;
};
