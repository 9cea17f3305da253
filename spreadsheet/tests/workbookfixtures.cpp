/*
 * Builds small .xlsx files for the tests in two ways. handMadeWorkbook gathers the XML parts in a
 * map from archive name to bytes, which writeZip can then store, so a test decides the exact XML a
 * reader meets. The two other writers go through libxlsxwriter and give what an ordinary writer
 * produces. The writing functions return false when the file could not be completed.
 */
#include "workbookfixtures.h"

#include <QFile>

#include <xlsxwriter.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace WorkbookFixtures {

bool writeZip(const QString &path, const QMap<QString, QByteArray> &parts)
{
    int error = 0;
    zip *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
        // libzip reads the buffer when the archive closes, so it gets a copy of its own.
        void *copy = malloc(size_t(part.value().size()) + 1);
        memcpy(copy, part.value().constData(), size_t(part.value().size()));
        // The last argument, 1, hands the copy to libzip, which releases it with free; that is why
        // it comes from malloc. The extra byte keeps the request above zero for an empty part.
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(part.value().size()), 1);
        if (!source || zip_file_add(archive, part.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

QMap<QString, QByteArray> handMadeWorkbook(const QByteArray &sheetXml, const QByteArray &sharedStringsXml,
                                           const QByteArray &stylesXml, bool dates1904)
{
    QMap<QString, QByteArray> parts;
    parts.insert(
        u"[Content_Types].xml"_s,
        R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
    // First is listed first but carries sheetId 7 and rId9, while Second has the 1s, so a reader
    // that goes by either number picks the wrong sheet. The namespace prefix is rel instead of the
    // usual r, which defeats a search for the literal r:id.
    parts.insert(
        u"xl/workbook.xml"_s,
        QByteArray(R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)")
            + (dates1904 ? R"(<workbookPr date1904="1"/>)" : "")
            + R"(<sheets><sheet name="First" sheetId="7" rel:id="rId9"/><sheet name="Second" sheetId="1" rel:id="rId1"/></sheets></workbook>)");
    // One target is relative to xl/ and the other starts with a slash and counts from the
    // archive's root, so a reader has to resolve both forms.
    parts.insert(u"xl/_rels/workbook.xml.rels"_s,
                 R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId9" Type="worksheet" Target="/xl/worksheets/first.xml"/></Relationships>)");
    // The second sheet in workbook order is the archive's sheet1: a reader that takes it is wrong.
    parts.insert(u"xl/worksheets/sheet1.xml"_s,
                 R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>Wrong sheet</t></is></c></row></sheetData></worksheet>)");
    parts.insert(u"xl/worksheets/first.xml"_s, sheetXml);
    // An empty argument leaves the part out altogether; a part of zero bytes would be an XML error
    // instead.
    if (!sharedStringsXml.isEmpty())
        parts.insert(u"xl/sharedStrings.xml"_s, sharedStringsXml);
    if (!stylesXml.isEmpty())
        parts.insert(u"xl/styles.xml"_s, stylesXml);
    return parts;
}

bool writeMixedWorkbook(const QString &path)
{
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Pupils");
    workbook_add_worksheet(workbook, "Later");
    lxw_format *date = workbook_add_format(workbook);
    // A date is stored as a day count, so the format is all that marks the cell as a date: 15
    // March 2014 is written as 41713.
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *padded = workbook_add_format(workbook);
    format_set_num_format(padded, "00000");
    lxw_format *money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    const char *headings[] = { "Name", "Phone", "Born", "Number", "Fee", "Paid", "Total", "Ratio" };
    for (int column = 0; column < 8; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), headings[column], nullptr);
    worksheet_write_string(sheet, 1, 0, "Adaeze Okafor", nullptr);
    worksheet_write_string(sheet, 1, 1, "08031234567", nullptr);
    lxw_datetime born = { 2014, 3, 15, 0, 0, 0 };
    worksheet_write_datetime(sheet, 1, 2, &born, date);
    worksheet_write_number(sheet, 1, 3, 123, padded);
    worksheet_write_number(sheet, 1, 4, 45000.5, money);
    worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
    // libxlsxwriter does not calculate, so the cached result is passed in: D2 is the 123 written
    // above, and twice that is 246.
    worksheet_write_formula_num(sheet, 1, 6, "=D2*2", nullptr, 246);
    // In doubles this sum is 0.30000000000000004, so it shows whether a reader rounds the number
    // for display.
    worksheet_write_number(sheet, 1, 7, 0.1 + 0.2, nullptr);
    // Row 3 is left empty; row 4 holds one value in its third column.
    worksheet_write_string(sheet, 3, 2, "only C4", nullptr);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

bool writeTextWorkbook(const QString &path, int rows)
{
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Rows");
    const char *headings[] = { "Subject Name", "Subject Code", "Section", "Status", "Created By" };
    for (int column = 0; column < 5; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), headings[column], nullptr);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 0; column < 5; ++column) {
            // Column and row make each text different, so the shared strings grow with the sheet:
            // 2 rows give 10 texts besides the 5 headings.
            const QByteArray text = u"Cell %1 of row %2"_s.arg(column).arg(row).toUtf8();
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.constData(), nullptr);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace WorkbookFixtures
