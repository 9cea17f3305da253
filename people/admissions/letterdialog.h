#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <optional>

class ModalDialog;
class PrintHost;
class QLabel;
class QPushButton;
class QTextBrowser;

// The provisional acceptance letter of one accepted applicant, shown as it will print; "Print
// Offer Slip" sends the letter alone to the print host (A4). Without the school's name there
// is no letter to print: the dialog says so instead.
class LetterDialog final : public QObject
{
    Q_OBJECT

public:
    LetterDialog(QWidget *host, PrintHost &printHost);
    ~LetterDialog() override;

    // schoolName: none while the school is not known yet.
    void show(const QJsonObject &applicant, const std::optional<QString> &schoolName);
    void close();
    bool isOpen() const;
    ModalDialog *modal() const { return m_modal; }
    QPushButton *printButton() const { return m_print; }
    // The letter as printed: HTML, empty when there is none.
    const QString &letter() const { return m_html; }

private:
    void print();

    QPointer<ModalDialog> m_modal;
    PrintHost &m_printHost;
    QJsonObject m_applicant;
    QString m_html;
    QTextBrowser *m_preview;
    QLabel *m_missingName;
    QPushButton *m_print;
};
