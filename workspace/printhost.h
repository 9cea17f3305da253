#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QRectF;
class QTextDocument;
class QWidget;

// Draws one printed page into the printable area (in device pixels).
using PrintPage = std::function<void(QPainter &painter, const QRectF &area)>;

// Prints what screens hand it (one receipt, or a list of report pages) on A4
// portrait with 10 mm margins, one page per item and no trailing blank page.
// It holds the pages only while printing.
class PrintHost final : public QObject
{
    Q_OBJECT

public:
    explicit PrintHost(QWidget *dialogParent, QObject *parent = nullptr);

    // Opens the system print dialog shortly after, then prints and lets the pages go.
    void print(QList<PrintPage> pages, const QString &documentName = {});
    bool isHoldingPages() const { return !m_pages.isEmpty(); }

    static void configure(QPrinter &printer);
    // A4 portrait with its margins again: some platforms' print dialogs put the printer's
    // own paper and margins in their place. What the user chose there (printer, copies,
    // colour) stays.
    static void applyPage(QPrinter &printer);
    static bool printPages(const QList<PrintPage> &pages, QPrinter &printer);

    // A page that lays out a rich-text document at the width of the printable area.
    static PrintPage documentPage(std::shared_ptr<QTextDocument> document);

Q_SIGNALS:
    void finished(bool printed);

private:
    void openDialog(const QString &documentName);

    QPointer<QWidget> m_dialogParent;
    QList<PrintPage> m_pages;
};
