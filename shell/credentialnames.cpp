/*
 * Derives the service, the entry prefix and the optional earlier prefix from the application
 * identifier, choosing by platform or by test run.
 */
#include "shell/credentialnames.h"

#include "shell/applicationidentity.h"

std::optional<QString> CredentialNames::earlierEntryFor(const QString &key) const
{
    if (!earlierPrefix)
        return std::nullopt;
    return *earlierPrefix + key;
}

CredentialNames CredentialNames::forThisProgram()
{
#ifdef Q_OS_WIN
    return forSystem(true);
#else
    return forSystem(false);
#endif
}

CredentialNames CredentialNames::forSystem(bool serviceIsIgnored)
{
    if (!serviceIsIgnored)
        return { ApplicationIdentity::identifier, QString(), std::nullopt };
    // A present but empty earlier prefix differs from nullopt: earlierEntryFor("k") then gives the
    // bare "k", where nullopt means there is nothing earlier to look for.
    return { ApplicationIdentity::identifier, ApplicationIdentity::identifier + QLatin1Char('/'), QString() };
}

CredentialNames CredentialNames::isolated(const QString &run)
{
    const QString name = ApplicationIdentity::identifier + QLatin1String(".test-") + run;
    return { name, name + QLatin1Char('/'), name + QLatin1String("-earlier/") };
}
