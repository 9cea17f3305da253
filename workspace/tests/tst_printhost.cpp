/*
 * Prints through PrintHost to a QPrinter that writes PDF, so no real printer or dialog takes part.
 * One test configures a printer, prints three documents, then reads the finished file for page
 * count and paper, and the recorded areas for the margins. Another spoils the page layout and has
 * applyPage() put it back. The last one hands over an empty list. The tests share no state, since
 * each builds its own printer.
 */
#include "workspace/printhost.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

class TestPrintHost final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsOnePagePerItemOnA4();
    void nothingToPrintPrintsNothing();
    void pageIsA4AgainAfterThePrintDialog();
};

void TestPrintHost::printsOnePagePerItemOnA4()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("reports.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PrintHost::configure(printer);

    QList<PrintPage> pages;
    QList<QRectF> areas;
    for (const QString &student :
         { QStringLiteral("Ada Obi"), QStringLiteral("Chinedu Eze"), QStringLiteral("Fatima Bello") }) {
        auto document = std::make_shared<QTextDocument>();
        document->setHtml(QStringLiteral("<h1>Terminal Report</h1><p>") + student + QStringLiteral("</p>"));
        const PrintPage drawDocument = PrintHost::documentPage(document);
        // The wrapper holds drawDocument by value because that variable ends with each turn of the
        // loop. It holds areas by reference, which works because areas outlives the printPages()
        // call that runs the wrapper.
        pages.append([drawDocument, &areas](QPainter &painter, const QRectF &area) {
            areas.append(area);
            drawDocument(painter, area);
        });
    }
    QVERIFY(PrintHost::printPages(pages, printer));

    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    // The newline or space after "/Page" keeps "/Type /Pages", the page tree of a PDF, out of the
    // count.
    QCOMPARE(content.count("/Type /Page\n") + content.count("/Type /Page "), 3);
    // A4 is 595 x 842 points.
    QVERIFY2(content.contains("/MediaBox [0 0 595"), "pages are A4");
    QCOMPARE(areas.size(), 3);
    // 10 mm margins on each side of a 210 mm page leave 190 mm of width (to half a millimetre).
    const qreal widthMm = areas.first().width() / printer.resolution() * 25.4;
    QVERIFY2(qAbs(widthMm - 190.0) < 0.5, qPrintable(QString::number(widthMm)));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

void TestPrintHost::pageIsA4AgainAfterThePrintDialog()
{
    // What a print dialog leaves when the chosen printer's default paper is Letter (here a PDF
    // printer, which takes any paper, as a real one whose default is Letter does).
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    PrintHost::configure(printer);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                      QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter));
    // Colour mode and copy count belong to the user's choice in the dialog, so applyPage() must
    // reset the layout and leave these two alone.
    printer.setColorMode(QPrinter::GrayScale);
    printer.setCopyCount(2);

    PrintHost::applyPage(printer);

    const QPageLayout layout = printer.pageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    QCOMPARE(printer.colorMode(), QPrinter::GrayScale);
    QCOMPARE(printer.copyCount(), 2);
}

void TestPrintHost::nothingToPrintPrintsNothing()
{
    QPrinter printer;
    // An empty list is answered with false, not with a successful job of no pages.
    QVERIFY(!PrintHost::printPages({}, printer));
    PrintHost host(nullptr);
    host.print({});
    QVERIFY(!host.isHoldingPages());
}

QTEST_MAIN(TestPrintHost)
#include "tst_printhost.moc"
