// Measures, in a window of its own, a score sheet of 60 students shown and ready to edit, and 60
// report cards printed to PDF; prints "sheet <median ms>" and "print <median ms>".
#include "assessment/reportcards/reportcardprint.h"
#include "assessment/scoresheet/scoresheetmodel.h"
#include "bench/benchrules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonObject>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Marks are derived from the index, so each run fills the sheet with the same rows. Student 10 is
// REG/0010 with marks 10, 30 % 21 = 9, 0 and 70 % 61 = 9.
QList<ScoreSheetRules::SheetRow> sheetOf(int students)
{
    QList<ScoreSheetRules::SheetRow> rows;
    for (int i = 0; i < students; ++i)
        rows.append({ u"s%1"_s.arg(i), u"Student Number %1"_s.arg(i), u"REG/%1"_s.arg(i, 4, 10, QChar(u'0')),
                      double(i % 21), double((i * 3) % 21), 0, double((i * 7) % 61) });
    return rows;
}

// The cards share one list of 14 subjects, and the sums agree: 15 + 12.5 + 40 = 67.5 for a subject
// whose third mark is null, and 14 × 67.5 = 945 in all.
QJsonArray cardsOf(int students)
{
    QJsonArray subjects;
    for (int s = 0; s < 14; ++s)
        subjects.append(QJsonObject { { u"subject"_s, u"Subject %1"_s.arg(s) },
                                      { u"firstCA"_s, 15 },
                                      { u"secondCA"_s, 12.5 },
                                      { u"thirdCA"_s, QJsonValue() },
                                      { u"exam"_s, 40 },
                                      { u"total"_s, 67.5 },
                                      { u"grade"_s, u"B"_s } });
    QJsonArray cards;
    for (int i = 1; i <= students; ++i)
        cards.append(QJsonObject {
            { u"resultReference"_s, u"RES/%1"_s.arg(i) },
            { u"studentInfo"_s,
              QJsonObject { { u"name"_s, u"Student %1"_s.arg(i) },
                            { u"registrationNumber"_s, u"R%1"_s.arg(i) } } },
            { u"classInfo"_s, QJsonObject { { u"code"_s, u"SS 2"_s }, { u"totalStudents"_s, students } } },
            { u"academicInfo"_s,
              QJsonObject { { u"average"_s, 67.5 },
                            { u"totalMarks"_s, 945 },
                            { u"position"_s, i },
                            { u"rankingMethod"_s, u"position"_s } } },
            { u"subjects"_s, subjects } });
    return cards;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // atoi() gives 0 for text that is not a number, which is then raised to 1; without an argument
    // there are 7 runs.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QList<double> sheets;
    QList<double> prints;
    // Deleted with its contents when main() returns.
    QTemporaryDir folder;
    for (int run = 0; run < runs; ++run) {
        // A new view and model for each run, so none starts from a sheet that is already filled.
        QTableView view;
        ScoreSheetModel model;
        view.setModel(&model);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view.resize(1366, 768);
        view.show();
        // Started after show(), so opening the window is not part of the figure.
        QElapsedTimer clock;
        clock.start();
        model.setSheet(sheetOf(60), 2, ScoreSheetRules::bandsInForce(std::nullopt));
        // repaint() paints at once, where update() would only queue the painting and leave it
        // outside the timed span.
        view.repaint();
        // The sheet counts as ready once it accepts an edit in its first row. A refusal exits with
        // 1 before any figure is printed.
        if (!model.setData(model.index(0, 2), u"12.5"_s, Qt::EditRole))
            return 1;
        sheets.append(double(clock.nsecsElapsed()) / 1e6);

        // Setting up the printer, building the cards and laying out the pages all count towards
        // the print figure.
        clock.restart();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(u"cards.pdf"_s));
        PrintHost::configure(printer);
        if (!PrintHost::printPages(ReportCardPrint::pages(cardsOf(60), u"Bench School"_s), printer))
            return 1;
        prints.append(double(clock.nsecsElapsed()) / 1e6);
    }
    // Reached only when all runs succeeded. The reader splits each line at its single space, so
    // keep one word, one space and one number.
    std::printf("sheet %f\nprint %f\n", BenchRules::median(sheets), BenchRules::median(prints));
    return 0;
}
