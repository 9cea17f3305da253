/*
 * Signs in with the stores' login call and turns its outcome into an optional message, empty on
 * success; the second function does the same on stores opened at the default database paths.
 */
#include "bench/benchsession.h"

#include "core/errortext.h"
#include "testsupport/corestores.h"
#include "testsupport/waitfor.h"

std::optional<QString> signIn(CoreStores &stores, const BenchOptions &options)
{
    // Blocks here until the login task has finished.
    const AuthStore::LoginResult result
        = QuilloryTest::waitFor(stores.auth.login(options.email, options.password));
    if (!result)
        return QStringLiteral("sign-in failed: %1")
            .arg(errorText(result.error(), QStringLiteral("no reason given")));
    return std::nullopt;
}

std::optional<QString> saveProgramSession(const BenchOptions &options)
{
    CoreStores stores(
        options.apiBaseUrl,
        CoreStorePaths { LocalSettingsStore::defaultDatabasePath(), OfflineCache::defaultDatabasePath() });
    return signIn(stores, options);
}
