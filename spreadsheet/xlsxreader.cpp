/*
 * Turns the bytes of an .xlsx into the text rows of its first sheet. readXlsxFirstSheet follows
 * the chain from xl/workbook.xml through its relationships to the sheet's part, loads shared
 * strings and styles when present, and passes them to SheetParser, which resolves the cells while
 * it streams the sheet. XML that cannot be used becomes a Damaged failure, while failures of
 * XlsxPackage are passed on as they are. richText, readRow and readCell take over the caller's
 * reader and leave it on the closing tag of their element, unless the XML breaks off first.
 */
#include "spreadsheet/xlsxreader.h"

#include "spreadsheet/cellformat.h"
#include "spreadsheet/xlsxpackage.h"

#include <QHash>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using Spreadsheet::failure;
using Spreadsheet::Limits;
using Spreadsheet::ReadFailure;
using Spreadsheet::ReadProblem;
using Spreadsheet::SheetRow;
using Spreadsheet::SheetRows;

namespace {

// A workbook part never declares a document type; one that does is refused before any
// entity it declares could be expanded.
bool refusesDocumentType(const QXmlStreamReader &xml)
{
    return xml.tokenType() == QXmlStreamReader::DTD;
}

QString attribute(const QXmlStreamReader &xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// The relationship id of a sheet is namespaced (r:id); its prefix varies between writers.
QString relationshipId(const QXmlStreamReader &xml)
{
    for (const QXmlStreamAttribute &each : xml.attributes()) {
        // The sheet's own name and sheetId attributes have no namespace, so asking for one singles
        // out the relationship id whatever its prefix.
        if (each.name() == u"id" && !each.namespaceUri().isEmpty())
            return each.value().toString();
    }
    return {};
}

struct WorkbookFacts
{
    QString firstSheetRelation;
    bool dates1904 = false;
};

std::optional<WorkbookFacts> readWorkbook(const QByteArray &content)
{
    QXmlStreamReader xml(content);
    WorkbookFacts facts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (refusesDocumentType(xml))
            return std::nullopt;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            const QString value = attribute(xml, "date1904"_L1);
            facts.dates1904 = value == u"1"_s || value == u"true"_s;
        } else if (xml.name() == u"sheet" && facts.firstSheetRelation.isEmpty()) {
            facts.firstSheetRelation = relationshipId(xml);
        }
    }
    // A stream that breaks off ends the loop just as a finished one does; hasError tells them
    // apart.
    if (xml.hasError() || facts.firstSheetRelation.isEmpty())
        return std::nullopt;
    return facts;
}

// The part a relationship of xl/workbook.xml points to, as a name inside the archive.
std::optional<QString> relationTarget(const QByteArray &content, const QString &id)
{
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        if (refusesDocumentType(xml))
            return std::nullopt;
        if (xml.isStartElement() && xml.name() == u"Relationship" && attribute(xml, "Id"_L1) == id) {
            const QString target = attribute(xml, "Target"_L1);
            // A leading slash means the archive's root, anything else is relative to the folder of
            // workbook.xml: /xl/worksheets/first.xml loses its slash, and worksheets/sheet1.xml
            // becomes xl/worksheets/sheet1.xml.
            return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
        }
    }
    return std::nullopt;
}

// The text of the element the reader stands on, with its runs joined and phonetic
// guides left out.
QString richText(QXmlStreamReader &xml)
{
    QString text;
    const QString closing = xml.name().toString();
    // Phonetic guides (rPh) hold t elements of their own, so a depth above zero marks text to
    // skip.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"rPh")
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == u"rPh")
            --phonetic;
        else if (xml.isStartElement() && xml.name() == u"t" && phonetic == 0)
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isEndElement() && xml.name() == closing)
            break;
    }
    return text;
}

std::optional<QStringList> readSharedStrings(const QByteArray &content)
{
    QXmlStreamReader xml(content);
    QStringList strings;
    while (!xml.atEnd()) {
        xml.readNext();
        if (refusesDocumentType(xml))
            return std::nullopt;
        // Each si adds one entry, even when empty, because cells refer to strings by position and
        // a missing entry would shift all that follow.
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(richText(xml));
    }
    if (xml.hasError())
        return std::nullopt;
    return strings;
}

// The number format of each cell style, by the style's index (a cell's s attribute).
std::optional<QList<CellFormat::NumberFormat>> readStyles(const QByteArray &content)
{
    QXmlStreamReader xml(content);
    // Custom codes and style ids are gathered first and joined after the loop, so the order of the
    // two in the part does not matter.
    QHash<int, QString> codes;
    QList<int> styleFormats;
    // xf elements also appear under cellStyleXfs; counting those would shift the indexes that
    // cells use, so only the ones inside cellXfs are taken.
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (refusesDocumentType(xml))
            return std::nullopt;
        if (xml.isStartElement() && xml.name() == u"numFmt")
            codes.insert(attribute(xml, "numFmtId"_L1).toInt(), attribute(xml, "formatCode"_L1));
        else if (xml.isStartElement() && xml.name() == u"cellXfs")
            inCellStyles = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellStyles = false;
        else if (inCellStyles && xml.isStartElement() && xml.name() == u"xf")
            styleFormats.append(attribute(xml, "numFmtId"_L1).toInt());
    }
    if (xml.hasError())
        return std::nullopt;
    QList<CellFormat::NumberFormat> formats;
    formats.reserve(styleFormats.size());
    for (const int id : styleFormats)
        formats.append(codes.contains(id) ? CellFormat::fromCode(codes.value(id)) : CellFormat::builtIn(id));
    return formats;
}

// "BC12" is column 54 counted from 0; -1 for a reference without letters.
int columnOf(QStringView reference)
{
    // Letters act as digits from 1 to 26 in base 26: B is 2, C makes it 2 * 26 + 3 = 55, and one
    // less is 54. Stopping after four letters keeps a long run of them from overflowing the int.
    int column = 0;
    qsizetype at = 0;
    for (; at < reference.size() && reference.at(at).isLetter() && at < 4; ++at)
        column = column * 26 + (reference.at(at).toUpper().unicode() - u'A' + 1);
    return at == 0 ? -1 : column - 1;
}

// Streams one sheet into rows, with parse calling readRow and readRow calling readCell. It holds
// the strings and formats by reference, so both must outlive it. readRow can return only nullopt
// on failure, so the reason travels in m_problem, which stays Damaged unless the column limit was
// broken. It is not reset, so each sheet needs a parser of its own.
class SheetParser final
{
public:
    SheetParser(const QStringList &sharedStrings, const QList<CellFormat::NumberFormat> &formats,
                bool dates1904, const Limits &limits)
        : m_sharedStrings(sharedStrings)
        , m_formats(formats)
        , m_dates1904(dates1904)
        , m_limits(limits)
    { }

    Result<SheetRows, ReadFailure> parse(const QByteArray &content)
    {
        QXmlStreamReader xml(content);
        SheetRows rows;
        int rowNumber = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (refusesDocumentType(xml))
                return Failure(failure(ReadProblem::Damaged, m_limits));
            if (!xml.isStartElement() || xml.name() != u"row")
                continue;
            const QString number = attribute(xml, "r"_L1);
            // A row without r follows the one before it: after row 4 it becomes row 5. Blank rows
            // move the number on too, so gaps in the sheet show in the result.
            rowNumber = number.isEmpty() ? rowNumber + 1 : number.toInt();
            std::optional<QStringList> cells = readRow(xml);
            if (!cells)
                return Failure(failure(m_problem, m_limits));
            if (cells->isEmpty())
                continue;
            if (rows.size() > m_limits.rows) // the heading row and as many below it as allowed
                return Failure(failure(ReadProblem::TooManyRows, m_limits));
            rows.append({ rowNumber, *cells });
        }
        if (xml.hasError())
            return Failure(failure(ReadProblem::Damaged, m_limits));
        return rows;
    }

private:
    std::optional<QStringList> readRow(QXmlStreamReader &xml)
    {
        QStringList cells;
        int nextColumn = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"row")
                break;
            if (!xml.isStartElement() || xml.name() != u"c")
                continue;
            const int given = columnOf(attribute(xml, "r"_L1));
            // A cell without a reference takes the column after the previous cell. nextColumn
            // moves on before blank cells are skipped, so they keep their place: after a blank B2,
            // such a cell lands in column C.
            const int column = given < 0 ? nextColumn : given;
            nextColumn = column + 1;
            std::optional<QString> text = readCell(xml);
            if (!text)
                return std::nullopt;
            if (text->isEmpty())
                continue;
            // Checked before the padding below, so a far-off reference such as ZZZZ1 (column
            // 475253) cannot make the list grow past the limit. Blank cells have been skipped by
            // now and do not count.
            if (column >= m_limits.columns) {
                m_problem = ReadProblem::TooManyColumns;
                return std::nullopt;
            }
            while (cells.size() < column)
                cells.append(QString());
            // References may repeat or run backwards; the cell then replaces what stands at its
            // column instead of being added at the end.
            if (column < cells.size())
                cells[column] = *text;
            else
                cells.append(*text);
        }
        if (xml.hasError())
            return std::nullopt;
        return cells;
    }

    // Returns an empty string for a blank cell and nullopt for one that cannot be read. The t
    // attribute decides how: inlineStr takes the is element, the other types take v, and what no
    // type check catches is parsed as a number.
    std::optional<QString> readCell(QXmlStreamReader &xml)
    {
        const QString type = attribute(xml, "t"_L1);
        const QString style = attribute(xml, "s"_L1);
        QString value;
        QString inlineText;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.name() == u"is")
                inlineText = richText(xml);
        }
        if (xml.hasError())
            return std::nullopt;
        if (type == u"inlineStr")
            return inlineText;
        // Has to come before the checks below: a styled cell without v is blank, and would
        // otherwise fail as a number or a string index, or read as FALSE.
        if (value.isEmpty())
            return QString();
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= m_sharedStrings.size())
                return std::nullopt;
            return m_sharedStrings.at(index);
        }
        if (type == u"b")
            return value == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
        if (type == u"str" || type == u"e" || type == u"d")
            return value;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        // A missing s converts to 0, the first style; an index the styles do not cover falls back
        // to a default NumberFormat instead of failing.
        const int styleIndex = style.toInt();
        const CellFormat::NumberFormat format = styleIndex >= 0 && styleIndex < m_formats.size()
            ? m_formats.at(styleIndex)
            : CellFormat::NumberFormat();
        return CellFormat::numberText(number, format, m_dates1904);
    }

    const QStringList &m_sharedStrings;
    const QList<CellFormat::NumberFormat> &m_formats;
    bool m_dates1904;
    Limits m_limits;
    ReadProblem m_problem = ReadProblem::Damaged;
};

} // namespace

Result<SheetRows, ReadFailure> readXlsxFirstSheet(const QByteArray &bytes, const Limits &limits)
{
    Result<XlsxPackage, ReadFailure> opened = XlsxPackage::open(bytes, limits);
    if (!opened)
        return Failure(opened.error());
    XlsxPackage &package = opened.value();
    // A readable zip without this part is some other kind of file, so it gets NotAWorkbook rather
    // than Damaged.
    if (!package.has(u"xl/workbook.xml"_s))
        return Failure(failure(ReadProblem::NotAWorkbook, limits));

    const Result<QByteArray, ReadFailure> workbookPart = package.part(u"xl/workbook.xml"_s);
    if (!workbookPart)
        return Failure(workbookPart.error());
    const std::optional<WorkbookFacts> workbook = readWorkbook(workbookPart.value());
    if (!workbook)
        return Failure(failure(ReadProblem::Damaged, limits));
    const Result<QByteArray, ReadFailure> relations = package.part(u"xl/_rels/workbook.xml.rels"_s);
    if (!relations)
        return Failure(relations.error());
    const std::optional<QString> sheetName = relationTarget(relations.value(), workbook->firstSheetRelation);
    if (!sheetName || !package.has(*sheetName))
        return Failure(failure(ReadProblem::Damaged, limits));

    QStringList sharedStrings;
    // This part and styles.xml are optional; without them the lists stay empty, and only a cell
    // that refers to a shared string fails.
    if (package.has(u"xl/sharedStrings.xml"_s)) {
        const Result<QByteArray, ReadFailure> part = package.part(u"xl/sharedStrings.xml"_s);
        if (!part)
            return Failure(part.error());
        std::optional<QStringList> strings = readSharedStrings(part.value());
        if (!strings)
            return Failure(failure(ReadProblem::Damaged, limits));
        sharedStrings = std::move(*strings);
    }
    QList<CellFormat::NumberFormat> formats;
    if (package.has(u"xl/styles.xml"_s)) {
        const Result<QByteArray, ReadFailure> part = package.part(u"xl/styles.xml"_s);
        if (!part)
            return Failure(part.error());
        std::optional<QList<CellFormat::NumberFormat>> styles = readStyles(part.value());
        if (!styles)
            return Failure(failure(ReadProblem::Damaged, limits));
        formats = std::move(*styles);
    }
    // The sheet comes last because its cells point into the strings and styles by index.
    const Result<QByteArray, ReadFailure> sheet = package.part(*sheetName);
    if (!sheet)
        return Failure(sheet.error());
    SheetParser parser(sharedStrings, formats, workbook->dates1904, limits);
    return parser.parse(sheet.value());
}
