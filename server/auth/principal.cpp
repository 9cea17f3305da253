/*
 * Builds the role lists and loads a staff member's current roles from the database to compare with
 * them. load merges the staff type, the permissions and the universal director flag into one set,
 * so hasAnyRole need not know where a role came from.
 */
#include "auth/principal.h"

#include "auth/tokensigner.h"
#include "storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace Roles {

const QStringList &heads()
{
    static const QStringList roles = { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s };
    return roles;
}

const QStringList &administrators()
{
    static const QStringList roles = heads() + QStringList { u"admin-officer"_s };
    return roles;
}

const QStringList &overview()
{
    static const QStringList roles
        = administrators() + QStringList { u"exam-officer"_s, u"finance-officer"_s };
    return roles;
}

} // namespace Roles

std::optional<Principal> Principal::load(Database &database, const TokenClaims &claims)
{
    Statement row = database.query("SELECT staff_type, permissions, is_universal_director, "
                                   "password_update_required FROM staff "
                                   "WHERE id = ? AND school_id = ? AND status = 'active'",
                                   { claims.staffId, claims.schoolId });
    if (!row.next())
        return std::nullopt;
    Principal principal;
    principal.m_staffId = claims.staffId;
    principal.m_schoolId = claims.schoolId;
    principal.m_sessionId = claims.sessionId;
    principal.m_mustChangePassword = row.integer(3) != 0;
    principal.m_roles.insert(row.text(0).toLower());
    // Text that does not parse as a JSON array gives an empty array, so such a row keeps only its
    // staff type and, if flagged, director.
    const QJsonArray permissions = QJsonDocument::fromJson(row.text(1).toUtf8()).array();
    for (const QJsonValue &permission : permissions)
        principal.m_roles.insert(permission.toString().toLower());
    if (row.integer(2) != 0)
        principal.m_roles.insert(u"director"_s);
    return principal;
}

bool Principal::hasAnyRole(const QStringList &roles) const
{
    // load lower-cased the stored roles, but the names passed in are compared as they are, so
    // callers must give them in lower case.
    for (const QString &role : roles) {
        if (m_roles.contains(role))
            return true;
    }
    return false;
}
