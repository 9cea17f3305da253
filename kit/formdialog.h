#pragma once

#include "kit/modaldialog.h"

#include <QObject>
#include <QPointer>

struct ApiFailure;
class ButtonSpinner;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame every form of a screen shares: the modal panel on the window, Cancel and
// Save, the spinner while a save runs, and the line that shows a problem in place.
// A screen's dialog adds only its fields and its one check; when the check passes the
// dialog emits submitted() and the screen reads the values and sends the write.
// Return saves from any field; Cancel, Escape and the backdrop close and clear the
// form; a problem shown goes away as soon as the user changes a field.
class FormDialog : public QObject
{
    Q_OBJECT

public:
    ~FormDialog() override;

    // Opens with the problem line cleared and the first field focused.
    void open();
    bool isOpen() const;
    // The busy text names what runs ("Generating…" for a form that does not save).
    void setSaving(bool saving, const QString &busyText = QStringLiteral("Saving..."));
    bool isSaving() const;
    void showError(const QString &message);
    QString error() const;
    // A refused save: the server's message, else fallback. A form that shows more of a refusal
    // (the lines an import's rows were refused for) says so here.
    virtual void showRefusal(const ApiFailure &failure, const QString &fallback);
    // After a save that was sent or kept on this computer.
    void closeAndClear();

    ModalDialog *modal() const { return m_modal; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void submitted();

protected:
    // The panel lives on the window, which outlives the screen: the dialog deletes it.
    FormDialog(QWidget *host, const QString &title, const QString &saveText, bool wide = false);

    // Where the fields go, top to bottom; the problem line stays below them.
    QVBoxLayout *fields() const { return m_fields; }
    QWidget *body() const { return m_body; }
    // Draws a field as wrong until the next check.
    static void markInvalid(QWidget *field, bool invalid);

    // The form's one check: the problem to show, or empty when it may be sent.
    virtual QString problem() = 0;
    virtual void clearFields() = 0;

private:
    void onSaveClicked();
    void onFieldEdited();
    // Every field in the body clears the problem line when the user changes it.
    void watchFields();
    // The first date field whose text is not a date, if any.
    QString unreadableDate();

    QPointer<ModalDialog> m_modal;
    QWidget *m_body;
    QVBoxLayout *m_fields;
    QLabel *m_error;
    QPushButton *m_save;
    ButtonSpinner *m_spinner;
};
