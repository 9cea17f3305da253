#include "auth/principal.h"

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

std::optional<Principal> Principal::load(Database &database, const QString &staffId, const QString &schoolId)
{
    Statement row = database.query("SELECT staff_type, permissions, is_universal_director FROM staff "
                                   "WHERE id = ? AND school_id = ? AND status = 'active'",
                                   { staffId, schoolId });
    if (!row.next())
        return std::nullopt;
    Principal principal;
    principal.m_staffId = staffId;
    principal.m_schoolId = schoolId;
    principal.m_roles.insert(row.text(0).toLower());
    const QJsonArray permissions = QJsonDocument::fromJson(row.text(1).toUtf8()).array();
    for (const QJsonValue &permission : permissions)
        principal.m_roles.insert(permission.toString().toLower());
    if (row.integer(2) != 0)
        principal.m_roles.insert(u"director"_s);
    return principal;
}

bool Principal::hasAnyRole(const QStringList &roles) const
{
    for (const QString &role : roles) {
        if (m_roles.contains(role))
            return true;
    }
    return false;
}
