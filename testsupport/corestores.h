#pragma once

#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/localsettingsstore.h"
#include "core/mutationqueue.h"
#include "core/networkstatus.h"
#include "core/offlinecache.h"
#include "core/schoolstore.h"
#include "core/securestorage.h"
#include "core/sessiontokens.h"
#include "core/syncservice.h"
#include "shell/shellhttpservice.h"

// Where a set of stores keeps its local settings and its offline database.
struct CoreStorePaths
{
    QString settings;
    QString offlineCache;

    static CoreStorePaths inFolder(const QString &folder);
};

// Every client store built as the program builds them, against one School API
// server and one folder of local files, so a test can also "restart" the client
// by building a second set over the same folder. Secure storage has no
// credential store here and keeps its values in the local settings fallback.
struct CoreStores
{
    CoreStores(const QUrl &apiBaseUrl, const QString &folder, SyncIntervals intervals = {});
    // transport, when given, carries the requests instead of the shell's own service
    // (a benchmark wraps that service to see what is sent); it must outlive the stores.
    CoreStores(const QUrl &apiBaseUrl, const CoreStorePaths &paths, SyncIntervals intervals = {},
               HttpTransport *transport = nullptr);

    ShellHttpService shellTransport;
    LocalSettingsStore settings;
    SessionTokens tokens;
    OfflineCache cache;
    ApiClient api;
    SecureStorage secureStorage;
    SchoolStore school;
    MutationQueue queue;
    AuthStore auth;
    NetworkStatus network;
    SyncService sync;
};
