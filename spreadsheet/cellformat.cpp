/*
 * Turns a cell's number into the text a spreadsheet program would display, for a small set of
 * formats. A format is found either by its number in builtIn or from its written code in fromCode,
 * which first strips the code down to its telling letters. The resulting NumberFormat goes to
 * numberText with the value, and whatever has no special handling ends in generalText.
 */
#include "spreadsheet/cellformat.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace CellFormat {

namespace {

// The format code without the parts that never decide its kind: quoted and escaped
// literal text, and bracketed colours and conditions (an elapsed-hours [h] is a time).
QString significantPart(const QString &code)
{
    // "[$-409]d\-mmm\-yyyy;@" comes out as "dmmmyyyy", and "[h]:mm" as "h:mm".
    QString kept;
    bool quoted = false;
    for (qsizetype at = 0; at < code.size(); ++at) {
        const QChar c = code.at(at);
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after each of these is literal, padding or fill, so it is skipped too;
            // a d in that place would otherwise make the format a date.
            ++at;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', at);
            const QString inside = code.mid(at + 1, end - at - 1).toLower();
            if (!inside.isEmpty()
                && (inside.front() == u'h' || inside.front() == u'm' || inside.front() == u's'))
                kept += inside;
            at = end < 0 ? code.size() : end;
        } else if (c == u';') {
            break; // the first section speaks for positive numbers and for the kind
        } else {
            kept += c.toLower();
        }
    }
    return kept;
}

QDateTime fromSerial(double serial, bool dates1904)
{
    // Serial 60 is 29 February 1900, which never was; the serials after it count from a day earlier.
    const QDate epoch = dates1904 ? QDate(1904, 1, 1)
        : serial < 61             ? QDate(1899, 12, 31)
                                  : QDate(1899, 12, 30);
    // The whole part counts days and the fraction is the time, rounded to full seconds: 0.75 gives
    // 64800 seconds, or 18:00:00. A fraction that rounds up to 86400 carries into the next day
    // through addMSecs. UTC keeps daylight saving changes out of it.
    const double days = std::floor(serial);
    const qint64 milliseconds = std::llround((serial - days) * 86400.0) * 1000;
    return QDateTime(epoch.addDays(qint64(days)), QTime(0, 0), Qt::UTC).addMSecs(milliseconds);
}

} // namespace

NumberFormat builtIn(int id)
{
    switch (id) {
    case 1:
        return { Kind::Fixed, 0 };
    case 2:
        return { Kind::Fixed, 2 };
    case 14:
    case 15:
    case 16:
    case 17:
        return { Kind::Date, 0 };
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
    case 47:
        return { Kind::Time, 0 };
    case 22:
        return { Kind::DateTime, 0 };
    default:
        return {};
    }
}

NumberFormat fromCode(const QString &code)
{
    const QString part = significantPart(code);
    if (part.isEmpty() || part == u"general"_s)
        return {};
    static const QRegularExpression zeros(u"^0+$"_s);
    // A single "0" means no decimals, while "00000" means a width of 5, so only two or more zeros
    // pad.
    if (zeros.match(part).hasMatch())
        return part.size() > 1 ? NumberFormat { Kind::ZeroPadded, int(part.size()) }
                               : NumberFormat { Kind::Fixed, 0 };
    // "#,##0.00" gives two decimals; the grouping is not kept. The end anchor leaves "0.00%" to
    // the General fallback.
    static const QRegularExpression fixed(u"^[#,]*0+\\.(0+)$"_s);
    if (const QRegularExpressionMatch match = fixed.match(part); match.hasMatch())
        return { Kind::Fixed, int(match.capturedLength(1)) };
    // The letter m is a month or a minute. Three in a row name a month, and fewer count as a month
    // only when no h or s is present: "mm" is a date, "h:mm" a time.
    const bool date = part.contains(u'd') || part.contains(u'y') || part.contains(u"mmm"_s)
        || (part.contains(u'm') && !part.contains(u'h') && !part.contains(u's'));
    const bool time = part.contains(u'h') || part.contains(u's');
    if (date && time)
        return { Kind::DateTime, 0 };
    if (date)
        return { Kind::Date, 0 };
    if (time)
        return { Kind::Time, 0 };
    return {};
}

QString generalText(double value)
{
    // Below 1e15 a whole double is exact and fits the cast. Larger ones and fractions use 15
    // digits, which hides binary noise: 0.1 + 0.2 reads 0.3.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString numberText(double value, const NumberFormat &format, bool dates1904)
{
    if (!std::isfinite(value))
        return generalText(value);
    switch (format.kind) {
    case Kind::General:
        return generalText(value);
    case Kind::ZeroPadded:
        // The width is a minimum: 123 at width 5 gives 00123, and a longer number stays whole.
        // Negative values have no padded form here.
        return value >= 0 && value < 1e15
            ? u"%1"_s.arg(qint64(std::llround(value)), format.digits, 10, QChar(u'0'))
            : generalText(value);
    case Kind::Fixed:
        return QString::number(value, 'f', format.digits);
    case Kind::Date:
        // A negative serial lies before the first day, so the bare number is shown, as for the two
        // kinds below.
        return value < 0 ? generalText(value) : fromSerial(value, dates1904).toString(u"yyyy-MM-dd"_s);
    case Kind::Time:
        return value < 0 ? generalText(value) : fromSerial(value, dates1904).toString(u"HH:mm:ss"_s);
    case Kind::DateTime:
        return value < 0 ? generalText(value)
                         : fromSerial(value, dates1904).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    return generalText(value);
}

} // namespace CellFormat
