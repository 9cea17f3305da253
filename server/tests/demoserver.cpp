/*
 * Runs a server on a temporary directory and signs in to it with the demo accounts. start() fills
 * the directory with a separate seeding run, then calls restart(), which launches the serving
 * process and creates the client for it. api(), signIn() and an uncached tokenFor() need that
 * client, so a start must have succeeded first.
 */
#include "demoserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

QString DemoServer::testPassword()
{
    return u"test-run-password"_s;
}

bool DemoServer::start(const QStringList &extraArguments, bool seed)
{
    if (!m_dir.isValid())
        return false;
    if (seed) {
        const ServerProcess::Run seeded = ServerProcess::run(
            { u"--data"_s, m_dir.path(), u"--seed"_s, u"demo"_s, u"--demo-password"_s, testPassword() });
        if (seeded.exitCode != 0)
            return false;
    }
    return restart(extraArguments);
}

bool DemoServer::restart(const QStringList &extraArguments)
{
    // Forgetting the tokens makes tokenFor() sign in afresh with the new process.
    m_tokens.clear();
    if (!m_process.start(m_dir.path(), extraArguments))
        return false;
    // The port can differ after each start, so the client is rebuilt rather than kept.
    m_api = std::make_unique<ApiCaller>(m_process.port());
    return true;
}

QJsonArray DemoServer::accounts() const
{
    QFile file(QDir(m_dir.path()).filePath(u"demo-accounts.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Passes over accounts that must still change their password, and returns an empty string when the
// role has no other.
QString DemoServer::emailFor(const QString &staffType) const
{
    for (const QJsonValue &account : accounts()) {
        const QJsonObject entry = account.toObject();
        if (entry.value(u"staffType"_s).toString() == staffType
            && !entry.value(u"passwordUpdateRequired"_s).toBool())
            return entry.value(u"email"_s).toString();
    }
    return {};
}

QString DemoServer::emailOfNewcomer() const
{
    for (const QJsonValue &account : accounts()) {
        if (account[u"passwordUpdateRequired"_s].toBool())
            return account[u"email"_s].toString();
    }
    return {};
}

QJsonObject DemoServer::signIn(const QString &email, const QString &password) const
{
    const QJsonObject body { { u"email"_s, email }, { u"password"_s, password } };
    return api().post(u"/staff/login"_s, QJsonDocument(body).toJson()).at(u"data"_s).toObject();
}

QString DemoServer::tokenFor(const QString &staffType)
{
    // A failed sign-in is stored too, as an empty token, and is returned without another try until
    // restart() clears it.
    if (!m_tokens.contains(staffType))
        m_tokens.insert(staffType, signIn(emailFor(staffType)).value(u"token"_s).toString());
    return m_tokens.value(staffType);
}
