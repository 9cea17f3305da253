#include "corestores.h"

#include "storewiring.h"

#include <QDir>

CoreStores::CoreStores(const QUrl &apiBaseUrl, const QString &folder, SyncIntervals intervals)
    : transport(apiBaseUrl)
    , settings(QDir(folder).filePath(QStringLiteral("settings.sqlite")))
    , cache(settings, QDir(folder).filePath(QStringLiteral("offline.sqlite")))
    , api(transport, apiBaseUrl, tokens, cache)
    , secureStorage(settings, nullptr, nullptr)
    , school(api, settings)
    , queue(settings)
    , auth(api, tokens, secureStorage, cache, queue, school)
    , sync(api, auth, school, queue, network, intervals)
{
    connectApiClientToStores(api, school, auth);
}
