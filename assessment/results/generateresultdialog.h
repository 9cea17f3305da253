#pragma once

#include "kit/formdialog.h"

#include <QJsonArray>

class QComboBox;
class QLabel;

// "Generate Result": a session, one of that session's terms and a class. It opens on the active
// session and term; it stays open after a run, saying what the server did, until it is closed.
class GenerateResultDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit GenerateResultDialog(QWidget *host);

    // The choices as the server listed them; a list that could not be read stays empty.
    void fill(const QJsonArray &sessions, const QJsonArray &terms, const QJsonArray &classes);

    QString sessionId() const;
    QString termId() const;
    QString classId() const;

    void showDone(const QString &message);

    QComboBox *sessionChooser() const { return m_session; }
    QComboBox *termChooser() const { return m_term; }
    QComboBox *classChooser() const { return m_class; }
    QLabel *doneLine() const { return m_done; }

private:
    QString problem() override;
    void clearFields() override;
    // Only the chosen session's terms, the active one chosen when it is among them.
    void fillTerms();

    QJsonArray m_sessions;
    QJsonArray m_terms;
    QComboBox *m_session;
    QComboBox *m_term;
    QComboBox *m_class;
    QLabel *m_done;
};
