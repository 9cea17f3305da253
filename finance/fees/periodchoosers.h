#pragma once

#include <QJsonArray>
#include <QObject>

class QComboBox;
class QWidget;

// The section, session and term choosers of a finance form. The term chooser offers the chosen
// session's terms only: every session has its "1st", "2nd" and "3rd", and they read alike.
class PeriodChoosers final : public QObject
{
    Q_OBJECT

public:
    // The choosers are made on parent, named prefix + "Section", "Session" and "Term".
    PeriodChoosers(QWidget *parent, const QString &prefix);

    // Anew, keeping each choice still offered, else the first section and the preferred session and term.
    void setChoices(const QJsonArray &sections, const QJsonArray &sessions, const QJsonArray &terms,
                    const QString &preferredSession, const QString &preferredTerm);
    // Chooses these records where the choosers offer them, else asks for a choice.
    void choose(const QString &sectionId, const QString &sessionId, const QString &termId);

    QString sectionId() const;
    QString sessionId() const;
    QString termId() const;
    QComboBox *section() const { return m_section; }
    QComboBox *session() const { return m_session; }
    QComboBox *term() const { return m_term; }

private:
    // The chosen session's terms, with wanted chosen, else the term of the same name, else the active one.
    void offerTerms(const QString &wanted);

    QComboBox *m_section;
    QComboBox *m_session;
    QComboBox *m_term;
    QJsonArray m_sessions;
    QJsonArray m_terms;
};
