/*
 * Runs the receipt window: openFor puts up the modal in a loading state and hands out a number,
 * and showLoaded takes an answer only if it brings that number while the window is open. The
 * accepted result alone decides the notice, the sheet and the Print button. The counter m_opening
 * ties the two calls together, and both opening and closing move it on.
 */
#include "finance/fees/receiptdialog.h"

#include "kit/buttons.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReceiptDialog::ReceiptDialog(QWidget *host)
    : m_modal(new ModalDialog(host, u"Receipt"_s))
{
    m_modal->setObjectName(u"receiptDialog"_s);
    auto *body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notice = new QLabel(body);
    m_notice->setObjectName(u"receiptNotice"_s);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_sheet = new QTextBrowser(body);
    m_sheet->setObjectName(u"receiptSheet"_s);
    // With both link settings off, a click on a link in the sheet neither loads it there nor
    // starts another program.
    m_sheet->setOpenLinks(false);
    m_sheet->setOpenExternalLinks(false);
    m_sheet->setMinimumHeight(420);
    layout->addWidget(m_notice);
    layout->addWidget(m_sheet);
    m_modal->setBody(body);

    auto *close = Buttons::secondary(u"Close"_s, m_modal);
    close->setObjectName(u"closeReceipt"_s);
    m_print = Buttons::primary(u" Print"_s, m_modal);
    m_print->setObjectName(u"printReceipt"_s);
    m_modal->addFooterWidget(close);
    m_modal->addFooterWidget(m_print);
    // The button only raises the modal's own closeRequested, so every such request ends in close()
    // below.
    connect(close, &QPushButton::clicked, m_modal, &ModalDialog::closeRequested);
    connect(m_modal, &ModalDialog::closeRequested, this, &ReceiptDialog::close);
    connect(m_print, &QPushButton::clicked, this, &ReceiptDialog::printRequested);
}

ReceiptDialog::~ReceiptDialog()
{
    // The QPointer turns null if the modal was destroyed elsewhere first, and deleting null does
    // nothing.
    delete m_modal;
}

int ReceiptDialog::openFor(const ReceiptRules::Receipt &copy)
{
    ++m_opening;
    m_loading = true;
    // SavedCopy counts as printable, so it is m_loading that keeps isPrintable() false until an
    // answer is accepted.
    m_shown = { ReceiptRules::Loaded::State::SavedCopy, copy, {} };
    m_notice->setText(u"Loading the receipt…"_s);
    m_sheet->hide();
    m_print->setEnabled(false);
    m_modal->open();
    return m_opening;
}

void ReceiptDialog::showLoaded(int opening, const ReceiptRules::Loaded &loaded)
{
    // Opening gives 1, closing moves the counter to 2 and reopening gives 3, so a late answer
    // carrying 1 cannot overwrite the receipt now awaited.
    if (opening != m_opening || !isOpen())
        return;
    m_loading = false;
    m_shown = loaded;
    m_notice->setText(loaded.message);
    m_notice->setStyleSheet(loaded.printable() ? u"color:#b45309"_s : u"color:#be123c"_s);
    m_notice->setVisible(!loaded.message.isEmpty());
    m_sheet->setVisible(loaded.printable());
    if (loaded.printable())
        m_sheet->setHtml(printedHtml());
    m_print->setEnabled(loaded.printable());
}

bool ReceiptDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void ReceiptDialog::close()
{
    // Moving the counter on makes the number handed out by openFor stale at once.
    ++m_opening;
    m_modal->hide();
}

QString ReceiptDialog::printedHtml() const
{
    return ReceiptRules::html(m_shown.receipt, m_shown.state == ReceiptRules::Loaded::State::SavedCopy);
}

bool ReceiptDialog::isPrintable() const
{
    return !m_loading && m_shown.printable();
}
