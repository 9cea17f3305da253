#pragma once

#include "apicaller.h"
#include "serverprocess.h"

#include <QHash>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

// A server over a freshly seeded demo directory, with sign-in helpers per role.
class DemoServer final
{
public:
    // The password every demo account gets in tests; it exists only in test runs.
    static QString testPassword();

    // Seeds a temporary directory (unless `seed` is false) and starts the server on it.
    bool start(const QStringList &extraArguments = {}, bool seed = true);
    bool restart(const QStringList &extraArguments = {});
    int terminate() { return m_process.terminate(); }

    QString dataDir() const { return m_dir.path(); }
    int port() const { return m_process.port(); }
    const ApiCaller &api() const { return *m_api; }
    QString log() const { return m_process.log(); }
    qint64 peakMemoryKiB() const { return m_process.peakMemoryKiB(); }

    // The demo accounts from demo-accounts.json.
    QJsonArray accounts() const;
    QString emailFor(const QString &staffType) const;
    // The account that must change its temporary password at its next sign-in.
    QString emailOfNewcomer() const;
    // Signs in and returns the reply's payload (token, refresh_token, staffMember...).
    QJsonObject signIn(const QString &email, const QString &password = testPassword()) const;
    // An access token for the demo account of a role, signed in once and kept.
    QString tokenFor(const QString &staffType);

private:
    QTemporaryDir m_dir;
    ServerProcess m_process;
    std::unique_ptr<ApiCaller> m_api;
    QHash<QString, QString> m_tokens;
};
