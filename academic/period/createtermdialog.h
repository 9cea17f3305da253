#pragma once

#include "kit/formdialog.h"

#include <QDate>

class QComboBox;
class DateField;

// "Add Academic Term": which term, under which loaded session, and its two dates.
// After a save the term and session stay chosen for the next one.
class CreateTermDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit CreateTermDialog(QWidget *host);

    // The sessions to choose from; the preferred one is chosen while nothing is.
    void setSessions(const QStringList &names, const QString &preferred);

    // What the form holds once it passed its check.
    QString term() const;
    QString session() const;
    QDate start() const;
    QDate end() const;

private:
    QString problem() override;
    void clearFields() override;

    QComboBox *m_term;
    QComboBox *m_session;
    DateField *m_start;
    DateField *m_end;
};
