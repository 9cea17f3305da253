#pragma once

#include "kit/formdialog.h"

#include <QDate>

#include <optional>

class DateField;
class QLineEdit;

// "Add Academic Session": the title as YYYY/YYYY and the two calendar dates.
class CreateSessionDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit CreateSessionDialog(QWidget *host);

    // The values of a session sent before, for correcting it.
    void fill(const QString &title, const std::optional<QDate> &start, const std::optional<QDate> &end);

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
