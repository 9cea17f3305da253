// Reading and writing workbooks: real small files written by libxlsxwriter and by hand,
// and hostile ones, each with the exact outcome.
#include "spreadsheet/sheetread.h"
#include "spreadsheet/sheetrecords.h"
#include "spreadsheet/xlsxwriting.h"
#include "workbookfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Spreadsheet;

// Lets the enum be stored in a test data column and fetched again by hostileFiles.
Q_DECLARE_METATYPE(Spreadsheet::ReadProblem)

namespace {

// "2: a|b|c" per row: the row number and its cells, compared as one text.
QStringList described(const SheetRows &rows)
{
    // An empty cell leaves nothing between its bars, so a value that moved to another column
    // changes the text.
    QStringList lines;
    for (const SheetRow &row : rows)
        lines.append(QString::number(row.number) + u": "_s + row.cells.join(u'|'));
    return lines;
}

QByteArray sheet(const QByteArray &rows)
{
    // Rows are pasted in unchecked, which lets a test pass broken, odd or huge content as well as
    // proper rows.
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        + rows + "</sheetData></worksheet>";
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure. The file closes on return, so a reader that opens the path
    // next finds the bytes there.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Exercises reading, record building and writing through real files. Qt Test runs the slots in the
// order declared and calls a slot's _data partner first to fill its table. Tests share one
// temporary folder but use different file names, so none depends on what another left behind.
class TestSpreadsheet final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatCellsDisplay();
    void handMadeWorkbooks_data();
    void handMadeWorkbooks();
    void hostileFiles_data();
    void hostileFiles();
    void rowLimitIsInclusive();
    void recordKeys_data();
    void recordKeys();
    void recordsLeaveEmptyCellsOut();
    void writtenTextsComeBackUnchanged();
    void failedWriteLeavesTheOldFile();

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_folder;
};

void TestSpreadsheet::readsWhatCellsDisplay()
{
    const QString path = m_folder.filePath(u"mixed.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeMixedWorkbook(path));
    const auto read = readFirstSheet(path);
    // The macro may evaluate its message even when the check passes, so error() is asked for only
    // after a failed read.
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().message));
    // Numbers are compared as displayed: the fee keeps its two decimals and the code its leading
    // zeros. Row 3 is absent, yet the next row is still numbered 4, and its two leading bars show
    // that C4 stayed in the third column.
    QCOMPARE(described(read.value()),
             QStringList({ u"1: Name|Phone|Born|Number|Fee|Paid|Total|Ratio"_s,
                           u"2: Adaeze Okafor|08031234567|2014-03-15|00123|45000.50|TRUE|246|0.3"_s,
                           u"4: ||only C4"_s }));
}

void TestSpreadsheet::handMadeWorkbooks_data()
{
    // The values streamed into each row follow this column order, and the names and types must
    // match the QFETCH lines of the test.
    QTest::addColumn<QByteArray>("sheetXml");
    QTest::addColumn<QByteArray>("sharedStrings");
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<bool>("dates1904");
    QTest::addColumn<QStringList>("expected");

    // Cells refer to these entries by position from 0. Entry 1 is split into two runs, one of them
    // bold, and carries a phonetic guide that must not end up in the text. Entry 2 has blanks on
    // both sides that must survive.
    const QByteArray strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>Subject Name</t></si><si><r><t>Further </t></r><r><rPr><b/></rPr><t>Maths</t></r><rPh sb="0" eb="1"><t>ignored</t></rPh></si>
<si><t xml:space="preserve">  00123 </t></si></sst>)";
    // With t="s" the cell's value is an index into the strings, not a number: 1 gives "Further
    // Maths", and 2 gives the padded "  00123 ".
    QTest::newRow("shared strings, runs joined, phonetic guides left out")
        << sheet(
               R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="s"><v>2</v></c></row>)")
        << strings << QByteArray() << false
        << QStringList({ u"1: Subject Name"_s, u"2: Further Maths|  00123 "_s });
    // Neither rows nor cells say where they are, so position has to be counted. The bare cell in
    // the second row still takes up column B, which puts "late" in C.
    QTest::newRow("inline strings and cells without references") << sheet(
        R"(<row><c t="inlineStr"><is><t>Code</t></is></c><c t="inlineStr"><is><t>Name</t></is></c></row><row><c t="inlineStr"><is><t>0042</t></is></c><c/><c t="inlineStr"><is><t>late</t></is></c></row>)")
                                                                 << QByteArray() << QByteArray() << false
                                                                 << QStringList({ u"1: Code|Name"_s,
                                                                                  u"2: 0042||late"_s });
    // A cell's s attribute is a position in cellXfs, not a format number. Position 1 leads to the
    // written date code 164, positions 2, 3 and 4 to the built-in formats 14, 22 and 21, and
    // position 5 to code 165, a quoted prefix before four zeros.
    const QByteArray styles
        = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts><numFmt numFmtId="164" formatCode="[$-409]d\-mmm\-yyyy;@"/><numFmt numFmtId="165" formatCode="&quot;No. &quot;0000"/></numFmts>
<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="21"/><xf numFmtId="165"/></cellXfs></styleSheet>)";
    // The fraction .5 is noon and 0.75 is 18:00. The 7 is padded to 0007 without its quoted
    // prefix. Style 9 lies beyond the six listed, so 12.5 falls back to General.
    QTest::newRow("dates, times and formats by number and by code")
        << sheet(
               R"(<row r="3"><c r="A3" s="1"><v>46096</v></c><c r="B3" s="2"><v>46096</v></c><c r="C3" s="3"><v>46096.5</v></c><c r="D3" s="4"><v>0.75</v></c><c r="E3" s="5"><v>7</v></c><c r="F3" s="9"><v>12.5</v></c></row>)")
        << QByteArray() << styles << false
        << QStringList({ u"3: 2026-03-15|2026-03-15|2026-03-15 12:00:00|18:00:00|0007|12.5"_s });
    // The same day as 46096 in the other date system: the two counts lie 1462 days apart, and
    // 46096 - 1462 = 44634.
    QTest::newRow("dates counted from 1904")
        << sheet(R"(<row r="1"><c r="A1" s="2"><v>44634</v></c></row>)") << QByteArray() << styles << true
        << QStringList({ u"1: 2026-03-15"_s });
    // Errors keep their text, and a formula gives its stored result, "FALSEx". B and D are skipped
    // in the XML but hold their places. Row 2 has only a styled cell without a value, so it yields
    // no row, and row 5 keeps its number.
    QTest::newRow("booleans, errors, formula texts, sparse columns, empty rows left out")
        << sheet(
               R"(<row r="1"><c r="A1" t="b"><v>0</v></c><c r="C1" t="e"><v>#DIV/0!</v></c><c r="E1" t="str"><f>A1&amp;"x"</f><v>FALSEx</v></c></row><row r="2"><c r="A2" s="0"/></row><row r="5"><c r="B5"><v>-3.25</v></c></row>)")
        << QByteArray() << QByteArray() << false
        << QStringList({ u"1: FALSE||#DIV/0!||FALSEx"_s, u"5: |-3.25"_s });
}

void TestSpreadsheet::handMadeWorkbooks()
{
    QFETCH(QByteArray, sheetXml);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QByteArray, styles);
    QFETCH(bool, dates1904);
    QFETCH(QStringList, expected);
    // Each data row writes over the same file, which works because it is read again before the
    // next one starts.
    const QString path = m_folder.filePath(u"hand.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeZip(
        path, WorkbookFixtures::handMadeWorkbook(sheetXml, sharedStrings, styles, dates1904)));
    const auto read = readFirstSheet(path);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().message));
    QCOMPARE(described(read.value()), expected);
}

// Builds one bad file for each way a read can be refused, with the problem and the exact sentence
// expected. A QVERIFY that fails here returns at once, so the remaining rows are then not added.
void TestSpreadsheet::hostileFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Spreadsheet::ReadProblem>("problem");
    QTest::addColumn<QString>("message");

    const QString damaged = u"The workbook is damaged or incomplete and cannot be read."_s;
    const QString notAWorkbook = u"The file is not an Excel workbook (.xlsx or .xls)."_s;
    const QString locked
        = u"The workbook is protected by a password. Save a copy without the password and choose that."_s;

    // A sound workbook serves as raw material, so the two cut files below differ from a readable
    // one only by what is missing.
    const QString whole = m_folder.filePath(u"whole.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeMixedWorkbook(whole));
    QFile wholeFile(whole);
    QVERIFY(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeFile.readAll();

    // The first bytes survive, so the file is still taken for an .xlsx and the damage has to be
    // noticed by that reader.
    const QString halved = m_folder.filePath(u"halved.xlsx"_s);
    QVERIFY(writeBytes(halved, bytes.left(bytes.size() / 2)));
    QTest::newRow("cut in half") << halved << ReadProblem::Damaged << damaged;
    // A zip's closing record takes 22 bytes when it has no comment, so losing 30 removes it while
    // the sheet data before it stays.
    const QString tailless = m_folder.filePath(u"tailless.xlsx"_s);
    QVERIFY(writeBytes(tailless, bytes.left(bytes.size() - 30)));
    QTest::newRow("end of the archive missing") << tailless << ReadProblem::Damaged << damaged;

    // Blanks pack so well that the file stays under the 5 MB file limit, and only the 50 MB limit
    // on unpacked data can refuse it.
    const QString bomb = m_folder.filePath(u"bomb.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeZip(
        bomb, WorkbookFixtures::handMadeWorkbook(sheet(QByteArray(60 * 1024 * 1024, ' ')))));
    QTest::newRow("zip bomb: 60 MB of blanks in a few kilobytes")
        << bomb << ReadProblem::UnpacksTooLarge
        << u"The workbook unpacks to more than 50 MB, far more than its rows need; it is not read."_s;

    // The entity would grow to just 60 letters, so the refusal cannot be due to size.
    const QString dtd = m_folder.filePath(u"dtd.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeZip(
        dtd,
        WorkbookFixtures::handMadeWorkbook(
            R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;">]><worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)")));
    QTest::newRow("entities declared in a document type") << dtd << ReadProblem::Damaged << damaged;

    // The table holds one string, so 0 is the only valid index and 7 points past its end.
    const QString badIndex = m_folder.filePath(u"badindex.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeZip(
        badIndex,
        WorkbookFixtures::handMadeWorkbook(sheet(R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)"),
                                           R"(<sst><si><t>only one</t></si></sst>)")));
    QTest::newRow("shared string index out of range") << badIndex << ReadProblem::Damaged << damaged;

    // AMM is column 1 * 676 + 13 * 26 + 13 = 1027, beyond the limit of 1000. A single cell there
    // is enough.
    const QString wide = m_folder.filePath(u"wide.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeZip(
        wide, WorkbookFixtures::handMadeWorkbook(sheet(R"(<row r="1"><c r="AMM1"><v>1</v></c></row>)"))));
    QTest::newRow("a value beyond column 1,000")
        << wide << ReadProblem::TooManyColumns
        << u"The sheet has values beyond its first 1,000 columns, more than any import reads."_s;

    // The zip signature matches, so readFirstSheet passes it on, and the .xlsx reader has to see
    // that no workbook is inside.
    const QString document = m_folder.filePath(u"letter.docx"_s);
    QVERIFY(WorkbookFixtures::writeZip(document, { { u"word/document.xml"_s, "<document/>" } }));
    QTest::newRow("a zip that is no workbook") << document << ReadProblem::NotAWorkbook << notAWorkbook;

    // The extension promises a workbook, but the text starts with neither signature.
    const QString csv = m_folder.filePath(u"subjects.xlsx"_s);
    QVERIFY(writeBytes(csv, "Subject Name,Subject Code\nMathematics,MTH\n"));
    QTest::newRow("text named .xlsx") << csv << ReadProblem::NotAWorkbook << notAWorkbook;
    const QString empty = m_folder.filePath(u"empty.xls"_s);
    QVERIFY(writeBytes(empty, {}));
    QTest::newRow("empty file") << empty << ReadProblem::NotAWorkbook << notAWorkbook;

    // The header and 504 zero bytes fill 512 bytes, the size of a compound file's header, and the
    // stream name follows in UTF-16. There is no real directory, since the password check looks
    // only for the name.
    const QByteArray compoundHeader("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const QString encrypted = m_folder.filePath(u"locked.xlsx"_s);
    const QString streamName = u"EncryptedPackage"_s;
    QVERIFY(writeBytes(
        encrypted,
        compoundHeader + QByteArray(504, '\0')
            + QByteArray(reinterpret_cast<const char *>(streamName.utf16()), streamName.size() * 2)));
    QTest::newRow("password-protected .xlsx") << encrypted << ReadProblem::PasswordProtected << locked;
    // The same signature without that name goes on to the .xls reader, which must report damage
    // and not a password.
    const QString brokenXls = m_folder.filePath(u"broken.xls"_s);
    QVERIFY(writeBytes(brokenXls, compoundHeader + QByteArray(2000, '\x07')));
    QTest::newRow("damaged .xls") << brokenXls << ReadProblem::Damaged << damaged;

    // With its four leading bytes the file is exactly four bytes over the limit. It begins like a
    // zip, so this also shows that size is judged before content.
    const QString huge = m_folder.filePath(u"huge.xlsx"_s);
    QVERIFY(writeBytes(huge, "PK\x03\x04" + QByteArray(5 * 1024 * 1024, 'x')));
    QTest::newRow("over 5 MB") << huge << ReadProblem::TooLarge
                               << u"The file is larger than 5 MB. Split it into smaller workbooks."_s;

    // One row more than allowed; rowLimitIsInclusive covers the last count that passes.
    const QString rows = m_folder.filePath(u"rows.xlsx"_s);
    QVERIFY(WorkbookFixtures::writeTextWorkbook(rows, 20001));
    QTest::newRow("20,001 rows below the headings")
        << rows << ReadProblem::TooManyRows
        << u"The sheet has more than 20,000 rows below its headings. Split it into smaller workbooks."_s;

    // The path is never created, so opening it fails.
    QTest::newRow("no such file")
        << m_folder.filePath(u"gone.xlsx"_s) << ReadProblem::Unopenable
        << u"The file could not be opened. Check that it still exists and that you may read it."_s;
}

void TestSpreadsheet::hostileFiles()
{
    QFETCH(QString, path);
    QFETCH(Spreadsheet::ReadProblem, problem);
    QFETCH(QString, message);
    // No limits are passed, so the defaults apply, and the numbers in the expected messages come
    // from them.
    const auto read = readFirstSheet(path);
    // Must come before error() is used, which has a meaning only for a failed read.
    QVERIFY2(!read.ok(), "a hostile file was read");
    QCOMPARE(read.error().problem, problem);
    QCOMPARE(read.error().message, message);
}

void TestSpreadsheet::rowLimitIsInclusive()
{
    const QString path = m_folder.filePath(u"limit.xlsx"_s);
    // The count leaves the heading out: 20000 rows below it make 20001 in the sheet, which is also
    // the number of the last row. Checking the last cell shows that nothing was cut off at the
    // end.
    QVERIFY(WorkbookFixtures::writeTextWorkbook(path, 20000));
    const auto read = readFirstSheet(path);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().message));
    QCOMPARE(read.value().size(), 20001);
    QCOMPARE(read.value().last().number, 20001);
    QCOMPARE(read.value().last().cells.last(), u"Cell 4 of row 20000"_s);
}

void TestSpreadsheet::recordKeys_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("plain") << QStringList({ u"Name"_s, u"Code"_s }) << 2
                           << QStringList({ u"Name"_s, u"Code"_s });
    // The first blank heading gets the plain placeholder, and numbering starts with the second.
    QTest::newRow("empty headings") << QStringList({ u"Name"_s, QString(), u"Code"_s, QString() }) << 4
                                    << QStringList({ u"Name"_s, u"__EMPTY"_s, u"Code"_s, u"__EMPTY_1"_s });
    // The sheet's own "Name_1" already uses the text that the first repeat would get, so the
    // repeats move on to 2 and 3.
    QTest::newRow("repeated headings, one already numbered")
        << QStringList({ u"Name"_s, u"Name_1"_s, u"Name"_s, u"Name"_s }) << 4
        << QStringList({ u"Name"_s, u"Name_1"_s, u"Name_2"_s, u"Name_3"_s });
    // One heading for three columns: the other two are named as if their headings were blank.
    QTest::newRow("values beyond the headings")
        << QStringList({ u"Name"_s }) << 3 << QStringList({ u"Name"_s, u"__EMPTY"_s, u"__EMPTY_1"_s });
    // Headings are compared exactly, so a trailing blank makes a different key and no number is
    // added.
    QTest::newRow("letter case and blanks tell headings apart")
        << QStringList({ u"Name"_s, u"name"_s, u"Name "_s }) << 3
        << QStringList({ u"Name"_s, u"name"_s, u"Name "_s });
}

void TestSpreadsheet::recordKeys()
{
    QFETCH(QStringList, headings);
    QFETCH(int, columns);
    QFETCH(QStringList, keys);
    QCOMPARE(SheetRecords::keys(headings, columns), keys);
}

void TestSpreadsheet::recordsLeaveEmptyCellsOut()
{
    // Row 2 is missing on purpose, so rowNumber can be told apart from the position in the list.
    // The last row is shorter than the headings, as rows come without trailing empty cells.
    const SheetRows rows { { 1, { u"Subject Name"_s, u"Code"_s, u"Section"_s } },
                           { 3, { u"Biology"_s, QString(), u"Senior"_s } },
                           { 4, { QString(), u"CHM"_s } } };
    const QList<SheetRecords::Record> records = SheetRecords::fromRows(rows);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).rowNumber, 3);
    QCOMPARE(
        records.at(0).values,
        (QHash<QString, QString> { { u"Subject Name"_s, u"Biology"_s }, { u"Section"_s, u"Senior"_s } }));
    // The blank subject and the absent section both leave no key, so a lookup cannot tell them
    // apart.
    QCOMPARE(records.at(1).values, (QHash<QString, QString> { { u"Code"_s, u"CHM"_s } }));
    // Without even a heading row there are no records, and nothing is read from the missing first
    // row.
    QVERIFY(SheetRecords::fromRows({}).isEmpty());
}

void TestSpreadsheet::writtenTextsComeBackUnchanged()
{
    const QString path = m_folder.filePath(u"Quillory_School_Subjects.xlsx"_s);
    // A file already at the path must be replaced, not refused.
    QVERIFY(writeBytes(path, "an older export"));
    // Texts a spreadsheet program might reinterpret if typed in: formulas, leading zeros, signs
    // and a spaced phone number. Each must come back as the same text, as must the accented
    // letters and the gap left by an empty cell.
    const QList<QStringList> rows { { u"Subject Name"_s, u"Subject Code"_s, u"Section"_s },
                                    { u"=1+1"_s, u"00123"_s, u"Junior Secondary"_s },
                                    { u"Yorùbá"_s, QString(), u"@SUM(A1)"_s },
                                    { u"0803 123 4567"_s, u"-5"_s, u"+2"_s } };
    // An empty optional means the workbook was written; otherwise it holds the reason.
    const std::optional<QString> problem = writeWorkbook(path, u"Curriculum"_s, rows);
    QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
    const auto read = readFirstSheet(path);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().message));
    QCOMPARE(described(read.value()),
             QStringList({ u"1: Subject Name|Subject Code|Section"_s, u"2: =1+1|00123|Junior Secondary"_s,
                           u"3: Yorùbá||@SUM(A1)"_s, u"4: 0803 123 4567|-5|+2"_s }));
}

void TestSpreadsheet::failedWriteLeavesTheOldFile()
{
    const QString path = m_folder.filePath(u"kept.xlsx"_s);
    // Not a workbook, just bytes that are easy to recognise again after both failed writes.
    QVERIFY(writeBytes(path, "the export of yesterday"));
    // The slash is among the characters a sheet name cannot contain, so the write is refused.
    QCOMPARE(writeWorkbook(path, u"Bad/Name"_s, { { u"A"_s } }),
             std::optional<QString>(
                 u"\"Bad/Name\" cannot name a sheet: at most 31 characters, none of []:*?/\\."_s));
    // The first row is fine and the second holds 40000 characters, so the message must name row 2.
    QCOMPARE(
        writeWorkbook(path, u"Curriculum"_s, { { u"A"_s }, { QString(40000, u'x') } }),
        std::optional<QString>(u"Row 2 holds a text longer than the 32767 characters a cell can hold."_s));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the export of yesterday"));
    // No temporary export file may stay behind either. Such names begin with a dot, so the listing
    // has to ask for hidden files.
    QCOMPARE(QDir(m_folder.path()).entryList({ u".quillory-export-*"_s }, QDir::Hidden | QDir::Files),
             QStringList());
}

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
