/*
 * Takes a list of page-drawing functions, shows the system print dialog and runs each function on
 * its own sheet. print() stores the pages and returns at once; openDialog() does the work after a
 * short timer, empties the list and reports through finished. The stored list doubles as the busy
 * mark. The static functions need no host and work on whatever printer they are given.
 */
#include "workspace/printhost.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

PrintHost::PrintHost(QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_dialogParent(dialogParent)
{ }

void PrintHost::configure(QPrinter &printer)
{
    applyPage(printer);
    printer.setColorMode(QPrinter::Color);
    printer.setFullPage(false);
}

void PrintHost::applyPage(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

bool PrintHost::printPages(const QList<PrintPage> &pages, QPrinter &printer)
{
    if (pages.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // With full page off, the painter's origin is the corner of the printable area, so only the
    // size is taken and the margins are not added twice.
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    for (qsizetype index = 0; index < pages.size(); ++index) {
        // A new sheet is started before each page but the first, so none trails after the last.
        if (index > 0 && !printer.newPage())
            return false;
        // A page may scale or move the painter; restoring it keeps that from reaching the next
        // page.
        painter.save();
        pages.at(index)(painter, area);
        painter.restore();
    }
    return painter.end();
}

PrintPage PrintHost::documentPage(std::shared_ptr<QTextDocument> document)
{
    // The captured pointer keeps the document alive as long as the page function exists.
    return [document](QPainter &painter, const QRectF &area) {
        // Lay the document out at a screen-like width, then scale it onto the paper.
        constexpr qreal layoutWidth = 760;
        document->setTextWidth(layoutWidth);
        // An area 4560 pixels wide gives a scale of 6. The clip is in layout units, so the height
        // is divided by the same factor.
        const qreal scale = area.width() / layoutWidth;
        painter.scale(scale, scale);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, layoutWidth, area.height() / scale);
        document->documentLayout()->draw(&painter, context);
    };
}

void PrintHost::print(QList<PrintPage> pages, const QString &documentName)
{
    // A request made while another is pending or its dialog is open is dropped, and no finished
    // signal follows for it.
    if (pages.isEmpty() || isHoldingPages())
        return;
    m_pages = std::move(pages);
    // A short pause lets the screen that asked settle before the dialog takes over.
    QTimer::singleShot(50, this, [this, documentName] { openDialog(documentName); });
}

void PrintHost::openDialog(const QString &documentName)
{
    QPrinter printer(QPrinter::HighResolution);
    configure(printer);
    printer.setDocName(documentName);
    QPrintDialog dialog(&printer, m_dialogParent);
    bool printed = false;
    if (dialog.exec() == QDialog::Accepted) {
        applyPage(printer);
        printed = printPages(m_pages, printer);
    }
    // Cleared before the signal, so a slot called by it can start the next print. A cancelled
    // dialog also reports false.
    m_pages.clear();
    Q_EMIT finished(printed);
}
