#pragma once

#include <QUrl>

namespace LinkOpener {
// Web, mail and telephone addresses are handed to the operating system's
// default handler; anything else (files, custom schemes) is refused, so that a
// link in a notice can never start a program.
bool isExternalLink(const QUrl &url);
bool open(const QUrl &url);
} // namespace LinkOpener
