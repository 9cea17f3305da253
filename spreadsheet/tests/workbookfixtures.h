#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Small real workbooks for the tests, written into a folder the test owns.
namespace WorkbookFixtures {

// A zip archive of the given parts, each stored deflated; an .xlsx written by hand.
bool writeZip(const QString &path, const QMap<QString, QByteArray> &parts);

// The parts every hand-made .xlsx needs around its first sheet.
QMap<QString, QByteArray> handMadeWorkbook(const QByteArray &sheetXml,
                                           const QByteArray &sharedStringsXml = {},
                                           const QByteArray &stylesXml = {}, bool dates1904 = false);

// A workbook written by libxlsxwriter with the cells of each kind the readers meet:
// shared strings, numbers, a date, a zero-padded number, a boolean, a formula.
bool writeMixedWorkbook(const QString &path);

// A workbook of headings and `rows` rows of five texts, written as libxlsxwriter does.
bool writeTextWorkbook(const QString &path, int rows);

} // namespace WorkbookFixtures
