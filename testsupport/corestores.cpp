/*
 * Builds the client's stores over one folder, or over two given database files, and connects the
 * API client to the stores once all of them exist.
 */
#include "testsupport/corestores.h"

#include "core/storewiring.h"
#include "shell/platformnetwork.h"

#include <QDir>

CoreStorePaths CoreStorePaths::inFolder(const QString &folder)
{
    return { QDir(folder).filePath(QStringLiteral("settings.sqlite")),
             QDir(folder).filePath(QStringLiteral("offline.sqlite")) };
}

CoreStores::CoreStores(const QUrl &apiBaseUrl, const QString &folder, SyncIntervals intervals)
    : CoreStores(apiBaseUrl, CoreStorePaths::inFolder(folder), intervals)
{ }

// Members are built in the order the struct declares them, whatever the order here, and many take
// references to earlier ones: tokens, which this list leaves out, must stay declared before api,
// and auth before sync.
CoreStores::CoreStores(const QUrl &apiBaseUrl, const CoreStorePaths &paths, SyncIntervals intervals,
                       HttpTransport *transport)
    : shellTransport(apiBaseUrl)
    , settings(paths.settings)
    , cache(settings, paths.offlineCache)
    , api(transport ? *transport : shellTransport, apiBaseUrl, tokens, cache)
    , secureStorage(settings, nullptr, nullptr)
    , school(api, settings)
    , queue(settings)
    , auth(api, tokens, secureStorage, cache, queue, school)
    , network(followPlatformNetwork)
    , sync(api, auth, school, queue, network, intervals)
{
    connectApiClientToStores(api, school, auth);
}
