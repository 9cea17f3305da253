#pragma once

#include "finance/fees/receiptrules.h"

#include <QObject>
#include <QPointer>

class ModalDialog;
class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

// "Receipt": the copy from the row at once, then what the server says about it. Print hands the
// receipt shown to the print host; a refused receipt cannot be printed.
class ReceiptDialog final : public QObject
{
    Q_OBJECT

public:
    explicit ReceiptDialog(QWidget *host);
    ~ReceiptDialog() override;

    // Shows the copy while loading; returns the number a later answer must bring to be shown.
    int openFor(const ReceiptRules::Receipt &copy);
    // An answer for an earlier opening, or one that came after closing, is dropped.
    void showLoaded(int opening, const ReceiptRules::Loaded &loaded);
    bool isOpen() const;
    void close();

    // The page as printed: the receipt shown, marked provisional when it is the saved copy.
    QString printedHtml() const;
    bool isPrintable() const;

    ModalDialog *modal() const { return m_modal; }
    QPushButton *printButton() const { return m_print; }
    QLabel *notice() const { return m_notice; }
    QTextBrowser *sheet() const { return m_sheet; }

Q_SIGNALS:
    void printRequested();

private:
    QPointer<ModalDialog> m_modal;
    QLabel *m_notice;
    QTextBrowser *m_sheet;
    QPushButton *m_print;
    ReceiptRules::Loaded m_shown;
    bool m_loading = false;
    int m_opening = 0;
};
