#pragma once

#include "kit/modaldialog.h"

#include <QDate>
#include <QObject>
#include <QPointer>

class ButtonSpinner;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// "Add Academic Session": the title as YYYY/YYYY and the two calendar dates.
// The screen sends the write; the dialog only checks the form and shows the outcome.
class CreateSessionDialog final : public QObject
{
    Q_OBJECT

public:
    explicit CreateSessionDialog(QWidget *host);
    ~CreateSessionDialog() override;

    void open();
    bool isOpen() const;
    void setSaving(bool saving);
    void showError(const QString &message);
    // After a save that was sent or queued.
    void closeAndClear();
    ModalDialog *modal() const { return m_modal; }

Q_SIGNALS:
    void saveRequested(const QString &title, QDate open, QDate close);

private:
    void onSaveClicked();

    QPointer<ModalDialog> m_modal;
    QLineEdit *m_title;
    QDateEdit *m_open;
    QDateEdit *m_close;
    QLabel *m_error;
    QPushButton *m_save;
    ButtonSpinner *m_spinner;
};
