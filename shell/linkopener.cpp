/*
 * Compares a link's scheme with a fixed list before the desktop gets to see it. open() makes the
 * check itself, so callers need not ask isExternalLink() first.
 */
#include "shell/linkopener.h"

#include "shell/shelllogging.h"

#include <QDesktopServices>

bool LinkOpener::isExternalLink(const QUrl &url)
{
    static const QStringList schemes = { QStringLiteral("http"), QStringLiteral("https"),
                                         QStringLiteral("mailto"), QStringLiteral("tel") };
    // A relative address such as "page.html" has an empty scheme and is refused.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool LinkOpener::open(const QUrl &url)
{
    if (!isExternalLink(url)) {
        qCWarning(lcShell).noquote() << "Refused to open a link that is not a web, mail or telephone address:"
                                     << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}
