#pragma once

#include "core/waitingrows.h"
#include "kit/formdialog.h"

#include <QDate>

#include <optional>

class QComboBox;
class DateField;

// "Add Academic Term": which term, under which loaded session, and its two dates.
// After a save the term and session stay chosen for the next one.
class CreateTermDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit CreateTermDialog(QWidget *host);

    // The sessions to choose from, then those still waiting to be created; the preferred
    // one is chosen while nothing is.
    void setSessions(const QStringList &names, const QString &preferred,
                     const QList<WaitingRow> &waiting = {});
    // The values of a term sent before, for correcting it; session is a title or a waiting session's id.
    void fill(const QString &term, const QString &session, const std::optional<QDate> &start,
              const std::optional<QDate> &end);

    // What the form holds once it passed its check.
    QString term() const;
    // The session's title, or the local id of a session still waiting to be created.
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
