#pragma once

#include "kit/modaldialog.h"

#include <QObject>
#include <QPointer>

class ButtonSpinner;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// "Add School Section": the section's name.
class CreateSectionDialog final : public QObject
{
    Q_OBJECT

public:
    explicit CreateSectionDialog(QWidget *host);
    ~CreateSectionDialog() override;

    void open();
    bool isOpen() const;
    void setSaving(bool saving);
    void showError(const QString &message);
    void closeAndClear();
    ModalDialog *modal() const { return m_modal; }

Q_SIGNALS:
    void saveRequested(const QString &name);

private:
    void onSaveClicked();

    QPointer<ModalDialog> m_modal;
    QLineEdit *m_name;
    QLabel *m_error;
    QPushButton *m_save;
    ButtonSpinner *m_spinner;
};
