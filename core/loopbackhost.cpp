#include "core/loopbackhost.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isDottedQuadInLoopbackBlock(QStringView address)
{
    const QList<QStringView> parts = address.split(u'.');
    if (parts.size() != 4 || parts.first() != u"127")
        return false;
    return std::all_of(parts.cbegin(), parts.cend(), [](QStringView part) {
        return !part.isEmpty()
            && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); });
    });
}

} // namespace

bool isLoopbackHost(const QString &host)
{
    // QUrl writes every form of an address one way: "127.1" as 127.0.0.1, [0:0::1] as ::1,
    // "LOCALHOST" in lower case, a mapped IPv4 address as ::ffff: and its dotted quad.
    QUrl url;
    url.setHost(host);
    const QString canonical = url.host();
    if (canonical == u"localhost" || canonical == u"::1")
        return true;
    const QStringView mappedPrefix = u"::ffff:";
    const QStringView address = canonical.startsWith(mappedPrefix)
        ? QStringView(canonical).mid(mappedPrefix.size())
        : QStringView(canonical);
    return isDottedQuadInLoopbackBlock(address);
}
