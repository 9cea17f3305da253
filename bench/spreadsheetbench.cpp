/*
 * Times the reading of a 20,000-row workbook against the time libxlsxwriter takes to write it, so
 * that part of the target scales with the machine. Each run writes the file anew and then reads it
 * back; a failed write, a failed read or a wrong row count ends the benchmark with a failed row.
 */
#include "bench/benches.h"
#include "spreadsheet/sheetread.h"

#include <QElapsedTimer>
#include <QFile>

#include <xlsxwriter.h>

using namespace BenchRules;
using namespace Qt::StringLiterals;

namespace {

// Data rows only; the heading row comes on top, so a complete read returns 20,001 rows.
constexpr int sheetRows = 20000;
constexpr double targetRatio = 3;
constexpr double targetMs = 1000;

// The curriculum export's columns, 20,000 times: what an import of that size hands the reader.
bool writeWorkbook(const QString &path)
{
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Curriculum");
    const char *headings[] = { "Subject Name", "Subject Code", "Section", "Status", "Created By" };
    for (int column = 0; column < 5; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), headings[column], nullptr);
    for (int row = 1; row <= sheetRows; ++row) {
        // Name and code differ from row to row, so the workbook's table of shared strings grows
        // with the sheet. Row 42 gets "Subject 42" and "000042", the code as text to keep its
        // zeros.
        const QByteArray name = u"Subject %1"_s.arg(row).toUtf8();
        const QByteArray code = u"%1"_s.arg(row, 6, 10, QChar(u'0')).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(row), 0, name.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 1, code.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 2, row % 2 ? "Junior Secondary" : "Senior Secondary",
                               nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 3, "active", nullptr);
        // The one numeric column, so the reader meets both kinds of cell.
        worksheet_write_number(sheet, lxw_row_t(row), 4, row * 1.5, nullptr);
    }
    // Closing is what writes the file and frees the workbook, so a bad path or a full disk shows
    // up here.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace

QList<Row> Benches::spreadsheetRead(const BenchOptions &options)
{
    const QString path = options.workFolder + u"/curriculum-20000.xlsx"_s;
    QList<double> writes;
    QList<double> reads;
    for (int run = 0; run < std::max(options.runs, 1); ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!writeWorkbook(path))
            return { failedRow(u"read a 20,000-row .xlsx"_s, u"libxlsxwriter could not write it"_s) };
        writes.append(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        const auto read = Spreadsheet::readFirstSheet(path);
        // Taken before the result is looked at, so the checks stay out of the figure.
        reads.append(double(clock.nsecsElapsed()) / 1e6);
        if (!read)
            return { failedRow(u"read a 20,000-row .xlsx"_s, read.error().message) };
        if (read.value().size() != sheetRows + 1)
            return { failedRow(u"read a 20,000-row .xlsx"_s,
                               u"%1 rows came back"_s.arg(read.value().size())) };
    }
    const double read = median(reads);
    const double write = median(writes);
    // Both limits must hold: with a write of 400 ms, a read of 1,100 ms is within 3 × 400 = 1,200
    // ms but still misses the one-second limit.
    return { { u"read a 20,000-row .xlsx (median) vs libxlsxwriter writing it"_s, durationText(read),
               durationText(write), ratioText(read, write), u"≤ 3×, < 1 s"_s,
               read <= targetRatio * write && read < targetMs } };
}
