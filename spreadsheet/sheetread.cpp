/*
 * Opens a workbook, rejects it early when it is too large or of an unknown kind, and hands it to
 * the reader for its format. The choice rests on the first bytes of the content. The .xlsx reader
 * gets the bytes already loaded, the .xls reader gets the path. Refusals made here are built by
 * failure(), which puts the limits in force into the message.
 */
#include "spreadsheet/sheetread.h"

#include "spreadsheet/spreadsheetlogging.h"
#include "spreadsheet/xlsreader.h"
#include "spreadsheet/xlsxreader.h"

#include <QFile>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace Spreadsheet {

namespace {

const QByteArray ZipSignature("PK\x03\x04", 4);
const QByteArray CompoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Excel keeps a password-protected .xlsx in a compound file, beside a stream of this name.
bool holdsEncryptedPackage(const QByteArray &bytes)
{
    // The search covers the raw bytes and does not parse the compound file. Names there are stored
    // as UTF-16, so the text is compared as two bytes for each character.
    const QString name = u"EncryptedPackage"_s;
    return bytes.contains(QByteArray(reinterpret_cast<const char *>(name.utf16()), name.size() * 2));
}

QString megabytes(qint64 bytes)
{
    // Three significant digits without trailing zeros: 5242880 bytes reads "5 MB". The C locale
    // keeps the decimal point the same on every machine.
    return QLocale::c().toString(double(bytes) / (1024 * 1024), 'g', 3) + u" MB"_s;
}

} // namespace

ReadFailure failure(ReadProblem problem, const Limits &limits)
{
    // There is no default label, so a compiler can warn when a new ReadProblem has no message. The
    // return after the switch covers values outside the enum.
    switch (problem) {
    case ReadProblem::Unopenable:
        return { problem,
                 u"The file could not be opened. Check that it still exists and that you may read it."_s };
    case ReadProblem::TooLarge:
        return { problem,
                 u"The file is larger than %1. Split it into smaller workbooks."_s.arg(
                     megabytes(limits.fileBytes)) };
    case ReadProblem::NotAWorkbook:
        return { problem, u"The file is not an Excel workbook (.xlsx or .xls)."_s };
    case ReadProblem::Damaged:
        return { problem, u"The workbook is damaged or incomplete and cannot be read."_s };
    case ReadProblem::PasswordProtected:
        return {
            problem,
            u"The workbook is protected by a password. Save a copy without the password and choose that."_s
        };
    case ReadProblem::UnpacksTooLarge:
        return { problem,
                 u"The workbook unpacks to more than %1, far more than its rows need; it is not read."_s.arg(
                     megabytes(limits.unpackedBytes)) };
    case ReadProblem::TooManyRows:
        // The English locale groups the digits, so 20000 reads "20,000" whatever the system
        // language.
        return { problem,
                 u"The sheet has more than %1 rows below its headings. Split it into smaller workbooks."_s
                     .arg(QLocale(QLocale::English).toString(limits.rows)) };
    case ReadProblem::TooManyColumns:
        return { problem,
                 u"The sheet has values beyond its first %1 columns, more than any import reads."_s.arg(
                     QLocale(QLocale::English).toString(limits.columns)) };
    }
    return { ReadProblem::Damaged, {} };
}

Result<SheetRows, ReadFailure> readFirstSheet(const QString &path, const Limits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(failure(ReadProblem::Unopenable, limits));
    // Asked before reading, so an oversized file is refused without being loaded. A file of
    // exactly the limit passes.
    if (file.size() > limits.fileBytes)
        return Failure(failure(ReadProblem::TooLarge, limits));
    // Read one byte more than allowed, for a file that grew since its size was asked.
    const QByteArray bytes = file.read(limits.fileBytes + 1);
    if (bytes.size() > limits.fileBytes)
        return Failure(failure(ReadProblem::TooLarge, limits));
    if (bytes.startsWith(ZipSignature))
        return readXlsxFirstSheet(bytes, limits);
    if (bytes.startsWith(CompoundSignature)) {
        // A locked .xlsx starts with the same bytes as an .xls, so this has to come before the
        // .xls reader is tried.
        if (holdsEncryptedPackage(bytes))
            return Failure(failure(ReadProblem::PasswordProtected, limits));
        return readXlsFirstSheet(path, limits);
    }
    // Empty files end here as well, since they match neither signature.
    qCInfo(lcSpreadsheet) << "[spreadsheet] the file starts like no workbook";
    return Failure(failure(ReadProblem::NotAWorkbook, limits));
}

} // namespace Spreadsheet
