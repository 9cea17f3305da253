#pragma once

#include <QString>

#include <optional>

// The names the credential store keeps the program's entries under. Every entry belongs to
// the program's service, but the Windows backend drops the service and keeps only the
// entry's name, so there the name itself carries the program's identifier: otherwise any
// program (or another build of this one) that stores "quillory_access_token" would share it.
struct CredentialNames
{
    QString service;
    // Put before each key.
    QString prefix;
    // Where an earlier release kept the same keys; an entry found only there is moved once.
    std::optional<QString> earlierPrefix;

    QString entryFor(const QString &key) const { return prefix + key; }
    std::optional<QString> earlierEntryFor(const QString &key) const;

    // This system's names: namespaced on Windows, where releases before this one stored
    // bare keys; the service alone elsewhere.
    static CredentialNames forThisProgram();
    // Names no real installation uses, one set per run, so that a test never reads or
    // overwrites the developer's own entries (the Windows Credential Manager is not isolated
    // by the test's environment).
    static CredentialNames isolated(const QString &run);
    // The rule behind forThisProgram(), for either kind of system.
    static CredentialNames forSystem(bool serviceIsIgnored);
};
