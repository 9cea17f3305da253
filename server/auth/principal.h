#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct TokenClaims;

// Role lists, in the lower-case staff role values the client also uses. Functions,
// not globals, so that other files' constants may be built from them at start-up.
namespace Roles {

const QStringList &heads();
const QStringList &administrators(); // the heads and the admin officer
const QStringList &overview(); // those who see the dashboard figures

} // namespace Roles

// The signed-in staff member a request acts for, as the database holds them now,
// so a deactivated account loses access with its very next request.
class Principal final
{
public:
    // The staff member a verified token names, while the account is active.
    static std::optional<Principal> load(Database &database, const TokenClaims &claims);

    const QString &staffId() const { return m_staffId; }
    const QString &schoolId() const { return m_schoolId; }
    // The sign-in the request's token belongs to.
    const QString &sessionId() const { return m_sessionId; }
    // Signed in with a temporary password that has not been replaced yet.
    bool mustChangePassword() const { return m_mustChangePassword; }

    // True when the staff type, a delegated permission, or the universal director
    // flag (which counts as "director") is in the list.
    bool hasAnyRole(const QStringList &roles) const;

private:
    QString m_staffId;
    QString m_schoolId;
    QString m_sessionId;
    bool m_mustChangePassword = false;
    QSet<QString> m_roles;
};
