#pragma once

#include "kit/modaldialog.h"

#include <QDate>
#include <QObject>
#include <QPointer>

class ButtonSpinner;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

// "Add Academic Term": which term, under which loaded session, and its two dates.
class CreateTermDialog final : public QObject
{
    Q_OBJECT

public:
    explicit CreateTermDialog(QWidget *host);
    ~CreateTermDialog() override;

    // The sessions to choose from; the preferred one is chosen while nothing is.
    void setSessions(const QStringList &names, const QString &preferred);
    void open();
    bool isOpen() const;
    void setSaving(bool saving);
    void showError(const QString &message);
    // After a save that was sent or queued: the term and session stay chosen.
    void closeAndClear();
    ModalDialog *modal() const { return m_modal; }

Q_SIGNALS:
    void saveRequested(const QString &term, const QString &session, QDate open, QDate close);

private:
    void onSaveClicked();

    QPointer<ModalDialog> m_modal;
    QComboBox *m_term;
    QComboBox *m_session;
    QDateEdit *m_open;
    QDateEdit *m_close;
    QLabel *m_error;
    QPushButton *m_save;
    ButtonSpinner *m_spinner;
};
