/*
 * Converts benchmark output into numbers and numbers into report text. The parsers turn what
 * probes, wrk and the kernel print into figures, and the optional-returning ones give no value
 * when the text does not fit, so a failed reading cannot pass for a zero. The text functions take
 * milliseconds or kilobytes and produce the cells that formatTable lines up. Calls share no
 * results, only patterns compiled once, so they can be made in any order.
 */
#include "bench/benchrules.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace BenchRules {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    // The list came by value, so sorting it leaves the caller's order alone.
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values.at(middle);
    // Four values give middle 2, so the mean is taken of positions 1 and 2.
    return (values.at(middle - 1) + values.at(middle)) / 2;
}

namespace {

QString threeDigits(double value, const QString &unit)
{
    // Decimals give way as the whole part grows: 1.234 becomes 1.23, 12.34 becomes 12.3 and 123.4
    // becomes 123.
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : 2;
    return QString::number(value, 'f', decimals) + u' ' + unit;
}

} // namespace

QString durationText(double milliseconds)
{
    // Tested from the largest unit down: 2050 prints as 2.05 s, while 0.0456 falls through to 45.6
    // µs.
    if (milliseconds >= 1000)
        return threeDigits(milliseconds / 1000, QStringLiteral("s"));
    if (milliseconds >= 1)
        return threeDigits(milliseconds, QStringLiteral("ms"));
    return threeDigits(milliseconds * 1000, QStringLiteral("µs"));
}

QString megabytesText(double kilobytes)
{
    // 52340 kB divided by 1024 prints as 51.1 MB.
    return threeDigits(kilobytes / 1024, QStringLiteral("MB"));
}

QString ratioText(double value, double floor)
{
    if (floor == 0)
        return QStringLiteral("—");
    return QString::number(value / floor, 'f', 2) + u'×';
}

QString formatTable(const QList<Row> &rows)
{
    const QStringList heading { QStringLiteral("metric"), QStringLiteral("Quillory"),
                                QStringLiteral("floor"),  QStringLiteral("ratio"),
                                QStringLiteral("target"), QStringLiteral("verdict") };
    QList<QStringList> lines { heading };
    for (const Row &row : rows) {
        // !row.met asks whether there is a verdict at all; only then is the bool inside read, so
        // "not met" and "nothing to meet" stay apart.
        const QString verdict = !row.met ? QStringLiteral("—")
            : *row.met                   ? QStringLiteral("met")
                                         : QStringLiteral("MISSED");
        // The cells must keep the heading's order and count, because the loops below pair them by
        // position.
        lines.append({ row.metric, row.quillory, row.floor.isEmpty() ? QStringLiteral("—") : row.floor,
                       row.ratio.isEmpty() ? QStringLiteral("—") : row.ratio,
                       row.target.isEmpty() ? QStringLiteral("—") : row.target, verdict });
    }
    QList<qsizetype> widths(heading.size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype column = 0; column < line.size(); ++column)
            widths[column] = std::max(widths.at(column), line.at(column).size());

    QString table;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QStringList cells;
        for (qsizetype column = 0; column < heading.size(); ++column)
            cells.append(lines.at(index).at(column).leftJustified(widths.at(column)));
        table += u"| " + cells.join(QStringLiteral(" | ")) + u" |\n";
        // The rule follows the heading only. Its "-|-" joints are as wide as the " | " between
        // cells, which keeps the bars in line.
        if (index == 0) {
            QStringList rules;
            for (const qsizetype width : widths)
                rules.append(QString(width, u'-'));
            table += u"|-" + rules.join(QStringLiteral("-|-")) + u"-|\n";
        }
    }
    return table;
}

QStringList typedAndErased(const QString &typed)
{
    QStringList texts;
    for (qsizetype length = 1; length <= typed.size(); ++length)
        texts.append(typed.left(length));
    // Starts one letter short, since the full text was just added: "ok" gives "o", "ok", "o", "".
    // An empty text gives an empty list.
    for (qsizetype length = typed.size() - 1; length >= 0; --length)
        texts.append(typed.left(length));
    return texts;
}

QHash<QByteArray, QList<double>> parseProbeReport(const QByteArray &report)
{
    QHash<QByteArray, QList<double>> figures;
    for (const QByteArray &line : report.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        QList<double> numbers;
        // A name without numbers, or a blank line, has a single word and is dropped here.
        bool allNumbers = words.size() > 1;
        for (qsizetype index = 1; allNumbers && index < words.size(); ++index)
            numbers.append(words.at(index).toDouble(&allNumbers));
        // "keystroke 1.250 3.800" is stored as 1.25 and 3.8 under "keystroke"; a later line of the
        // same name replaces it.
        if (allNumbers)
            figures.insert(words.first(), numbers);
    }
    return figures;
}

std::optional<qint64> peakResidentKilobytes(const QString &procStatus)
{
    // Multiline matching lets ^ and $ hold at each line, so the entry is found anywhere in the
    // text.
    static const QRegularExpression line(QStringLiteral("^VmHWM:\\s+(\\d+)\\s+kB$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(procStatus);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

std::optional<double> parseWrkDuration(const QString &text)
{
    // Anchored at both ends, so a number without a unit, or with one not listed, gives no value.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(?:\\.\\d+)?)(us|ms|s|m)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    if (unit == u"us")
        return value / 1000;
    if (unit == u"ms")
        return value;
    if (unit == u"s")
        return value * 1000;
    // Only "m" is left: 1.00m becomes 60000.
    return value * 60000;
}

std::optional<WrkFigures> parseWrkReport(const QString &report)
{
    static const QRegularExpression rate(QStringLiteral("^Requests/sec:\\s+(\\d+(?:\\.\\d+)?)\\s*$"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression p99(QStringLiteral("^\\s+99%\\s+(\\S+)\\s*$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression total(QStringLiteral("^\\s+(\\d+) requests in "),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression socketErrors(
        QStringLiteral("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)"));
    static const QRegularExpression refused(QStringLiteral("Non-2xx or 3xx responses: (\\d+)"));

    const QRegularExpressionMatch rateMatch = rate.match(report);
    const QRegularExpressionMatch p99Match = p99.match(report);
    const QRegularExpressionMatch totalMatch = total.match(report);
    // These three lines are required; the two error lines further down are optional and leave
    // failedRequests at zero when absent.
    if (!rateMatch.hasMatch() || !p99Match.hasMatch() || !totalMatch.hasMatch())
        return std::nullopt;
    // The p99 pattern accepts any word, so its number and unit are checked here.
    const std::optional<double> p99Milliseconds = parseWrkDuration(p99Match.captured(1));
    if (!p99Milliseconds)
        return std::nullopt;

    WrkFigures figures;
    figures.requestsPerSecond = rateMatch.captured(1).toDouble();
    figures.p99Milliseconds = *p99Milliseconds;
    figures.requests = totalMatch.captured(1).toLongLong();
    // Adds up the four kinds of socket error: connect 0, read 3, write 0, timeout 2 count as 5,
    // and refused replies are added to that.
    if (const QRegularExpressionMatch errors = socketErrors.match(report); errors.hasMatch())
        for (int group = 1; group <= 4; ++group)
            figures.failedRequests += errors.captured(group).toLongLong();
    if (const QRegularExpressionMatch refusedMatch = refused.match(report); refusedMatch.hasMatch())
        figures.failedRequests += refusedMatch.captured(1).toLongLong();
    return figures;
}

} // namespace BenchRules
