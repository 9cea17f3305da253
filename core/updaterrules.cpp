/*
 * Decides which release counts as newer, which manifest entry and address are acceptable, and how
 * progress is worded, with no state kept between calls. Version comparison parses both texts first
 * and compares numbers, then pre-release identifiers, stopping at the first difference. Input that
 * cannot be understood yields no value or a refusal, so callers have to handle an empty result.
 */
#include "core/updaterrules.h"

#include "core/loopbackhost.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {

// An empty preRelease list marks a full release; build metadata is matched by the pattern but not
// stored, so it cannot affect the order.
struct SemanticVersion
{
    qulonglong major = 0;
    qulonglong minor = 0;
    qulonglong patch = 0;
    QStringList preRelease;
};

bool isNumericIdentifier(const QString &identifier)
{
    for (const QChar c : identifier) {
        if (!c.isDigit())
            return false;
    }
    return !identifier.isEmpty();
}

// The pattern is anchored at both ends, so "1.2" gives none. It is built once and reused by later
// calls.
std::optional<SemanticVersion> parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)"));
    // A leading "v" is common in release tags; it is not part of the version.
    const QString trimmed = text.startsWith(QLatin1Char('v')) ? text.mid(1) : text;
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    SemanticVersion version;
    bool ok = true;
    // The pattern allows any number of digits, so the conversion can still fail:
    // 18446744073709551616 does not fit in 64 bits and gives none instead of a wrong number.
    version.major = match.captured(1).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    version.minor = match.captured(2).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    version.patch = match.captured(3).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (match.hasCaptured(4) && !match.captured(4).isEmpty())
        version.preRelease = match.captured(4).split(QLatin1Char('.'));
    return version;
}

// Only the sign of the result has meaning, since QString::compare may return other values than -1
// and 1; compareVersions reduces it.
int compareIdentifiers(const QString &left, const QString &right)
{
    const bool leftNumeric = isNumericIdentifier(left);
    const bool rightNumeric = isNumericIdentifier(right);
    if (leftNumeric && rightNumeric) {
        // Compared as numbers of any length: by length first, then digit by digit.
        if (left.size() != right.size())
            return left.size() < right.size() ? -1 : 1;
        return left.compare(right);
    }
    // A number ranks below a word, so "alpha.1" comes before "alpha.beta".
    if (leftNumeric != rightNumeric)
        return leftNumeric ? -1 : 1;
    return left.compare(right);
}

// Needs only `<`. For bools false sorts before true, which lets compareVersions rank "has no
// pre-release" as the greater side.
template<typename T> int threeWay(const T &left, const T &right)
{
    return left < right ? -1 : (right < left ? 1 : 0);
}

} // namespace

std::optional<int> UpdaterRules::compareVersions(const QString &left, const QString &right)
{
    const auto a = parse(left);
    const auto b = parse(right);
    if (!a || !b)
        return std::nullopt;
    if (const int c = threeWay(a->major, b->major))
        return c;
    if (const int c = threeWay(a->minor, b->minor))
        return c;
    if (const int c = threeWay(a->patch, b->patch))
        return c;
    // A release ranks above every pre-release of the same version.
    if (a->preRelease.isEmpty() || b->preRelease.isEmpty())
        return threeWay(a->preRelease.isEmpty(), b->preRelease.isEmpty());
    const qsizetype common = std::min(a->preRelease.size(), b->preRelease.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int c = compareIdentifiers(a->preRelease.at(i), b->preRelease.at(i)))
            return c < 0 ? -1 : 1;
    }
    // All shared identifiers are equal here, so the longer list wins: "alpha" has one and
    // "alpha.1" two, giving -1.
    return threeWay(a->preRelease.size(), b->preRelease.size());
}

bool UpdaterRules::isNewer(const QString &candidate, const QString &running)
{
    const auto order = compareVersions(candidate, running);
    // An unparsable version on either side yields false, the same as an equal or older one.
    return order && *order > 0;
}

QStringList UpdaterRules::platformKeys(const QString &platform, const QString &installerKind)
{
    if (installerKind.isEmpty())
        return { platform };
    return { platform + QLatin1Char('-') + installerKind, platform };
}

std::optional<QJsonObject> UpdaterRules::choosePlatformEntry(const QJsonObject &platforms,
                                                             const QStringList &keys)
{
    // An incomplete entry does not end the search: if the qualified key lacks a signature, the
    // plain key still gets its turn. A missing key reads as an empty object and is skipped the
    // same way.
    for (const QString &key : keys) {
        const QJsonObject entry = platforms.value(key).toObject();
        if (!entry.value(QLatin1String("url")).toString().isEmpty()
            && !entry.value(QLatin1String("signature")).toString().isEmpty())
            return entry;
    }
    return std::nullopt;
}

bool UpdaterRules::isAllowedDownloadUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    if (parsed.scheme() != QLatin1String("http"))
        return false;
    return isLoopbackHost(parsed.host());
}

QString UpdaterRules::formatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 B");
    static const char *const units[] = { "B", "KB", "MB", "GB" };
    int unit = 0;
    double value = double(bytes);
    // Stops at the last unit, so the index stays within the array. 1536 is divided once, giving
    // 1.5 and "KB".
    while (unit < 3 && value >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    const double rounded = std::round(value * 10.0) / 10.0;
    QString number = QString::number(rounded, 'f', 1);
    // QString::number writes a point in every locale, so this test for ".0" holds whatever the
    // user's settings.
    if (number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

int UpdaterRules::downloadPercent(qint64 received, qint64 total)
{
    if (total <= 0)
        return 0;
    const double share = double(received) / double(total) * 100.0;
    // The cap is applied before the conversion to int, so a huge ratio cannot overflow it.
    return int(std::min<double>(100.0, std::round(share)));
}
