#pragma once

#include "kit/formdialog.h"
#include "workspace/settings/settingsrules.h"

#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QDateTimeEdit;
class QLabel;

// "Create Exam Settings" for a term, or "Edit dates" of a record: the opening and
// closing of its CA and exam portals, each a local date and time that may be left unset.
class ExamSettingsDialog final : public FormDialog
{
    Q_OBJECT

public:
    explicit ExamSettingsDialog(QWidget *host);

    // Create mode: the sessions and terms to choose from, the active term (and its
    // session) chosen, the dates preset from now.
    void openToCreate(const QJsonArray &sessions, const QJsonArray &terms, const QDateTime &now);
    // Edit mode: the record's dates, each in local time.
    void openToEdit(const QJsonObject &record);

    bool isCreating() const { return m_editedId.isEmpty(); }
    QString editedId() const { return m_editedId; }
    QString sessionId() const;
    QString termId() const;
    SettingsRules::PortalDates dates() const;

    QComboBox *sessionChooser() const { return m_session; }
    QComboBox *termChooser() const { return m_term; }
    QDateTimeEdit *dateField(int index) const { return m_dates.at(index); }

private:
    QString problem() override;
    void clearFields() override;
    // The terms of the chosen session, and those that name none.
    void offerTerms();
    void setDate(int index, const QDateTime &time);

    QWidget *m_choosers;
    QComboBox *m_session;
    QComboBox *m_term;
    QList<QDateTimeEdit *> m_dates;
    QJsonArray m_sessions;
    QJsonArray m_terms;
    QString m_editedId;
};
