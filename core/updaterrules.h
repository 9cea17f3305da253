#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of updating that need no network and no window.
namespace UpdaterRules {

// Orders two semantic versions (SemVer 2.0, pre-releases included, build
// metadata ignored): negative, zero or positive. None when either is not one.
std::optional<int> compareVersions(const QString &left, const QString &right);
// Only a strictly greater version is ever offered.
bool isNewer(const QString &candidate, const QString &running);

// The keys of the manifest's platform entries this build accepts, best first:
// the one qualified by the installer kind, then the plain one.
QStringList platformKeys(const QString &platform, const QString &installerKind);
// The first of keys present in platforms with a url and a signature.
std::optional<QJsonObject> choosePlatformEntry(const QJsonObject &platforms, const QStringList &keys);

// Release files come over HTTPS; plain http only from this computer, for development and tests.
bool isAllowedDownloadUrl(const QString &url);

// "0 B", "512 B", "1.5 KB", "1 MB": powers of 1024, one decimal, a trailing ".0" dropped.
QString formatBytes(qint64 bytes);
// The rounded share of total received, at most 100; 0 while the total is unknown.
int downloadPercent(qint64 received, qint64 total);

} // namespace UpdaterRules
