/*
 * Decides who may manage, appoint or delegate by comparing ranks: 5 for a universal director, 4
 * for a director, 3 for heads and governors, 2 for officers and 1 for the rest. refusalToManage
 * holds the central test, that the caller is a manager and outranks the target. refusalToAssign
 * reuses it for a role about to be given, and refusalToGrant looks at what the caller holds. The
 * functions keep no state beyond constant role lists.
 */
#include "routes/staffrules.h"

using namespace Qt::Literals::StringLiterals;

namespace StaffRules {

namespace {

constexpr int DirectorRank = 4;
constexpr int HeadRank = 3;
constexpr int OfficerRank = 2;
constexpr int StaffRank = 1;

const QStringList &heads()
{
    static const QStringList roles
        = { u"principal"_s, u"head-master"_s, u"head-mistress"_s, u"proprietor"_s, u"chairman"_s };
    return roles;
}

int roleRank(const QString &staffType)
{
    if (staffType == u"director"_s)
        return DirectorRank;
    if (heads().contains(staffType))
        return HeadRank;
    // The delegable permissions double as the list of officer roles, so adding one there also
    // lifts staff with that role from rank 1 to 2.
    if (delegablePermissions().contains(staffType))
        return OfficerRank;
    return StaffRank;
}

// Proprietors and chairmen govern the school but do not run its staff.
bool isManager(const Member &member)
{
    static const QStringList managers
        = { u"director"_s, u"principal"_s, u"head-master"_s, u"head-mistress"_s, u"admin-officer"_s };
    return member.universalDirector || managers.contains(member.staffType)
        || member.permissions.contains(u"admin-officer"_s);
}

// A delegated admin officer manages as an officer does, whatever their own role.
int managingRank(const Member &member)
{
    // A teacher with the delegated permission counts as 2 when managing others but stays at 1 when
    // being managed.
    const int own = rank(member);
    return member.permissions.contains(u"admin-officer"_s) ? std::max(own, OfficerRank) : own;
}

} // namespace

const QStringList &vocabulary()
{
    static const QStringList roles = QStringList { u"director"_s } + assignableRoles();
    return roles;
}

const QStringList &assignableRoles()
{
    static const QStringList roles
        = { u"principal"_s,    u"head-master"_s,     u"head-mistress"_s, u"admin-officer"_s,
            u"exam-officer"_s, u"finance-officer"_s, u"teacher"_s,       u"non-academic"_s,
            u"librarian"_s,    u"counselor"_s,       u"proprietor"_s,    u"chairman"_s };
    return roles;
}

const QStringList &delegablePermissions()
{
    static const QStringList roles = { u"exam-officer"_s, u"finance-officer"_s, u"admin-officer"_s };
    return roles;
}

int rank(const Member &member)
{
    return member.universalDirector ? DirectorRank + 1 : roleRank(member.staffType);
}

QString refusalToManage(const Member &caller, const Member &target)
{
    if (!caller.id.isEmpty() && caller.id == target.id)
        return u"You cannot change your own account here; ask someone above you."_s;
    if (!isManager(caller))
        return u"Only the school's administration manages staff accounts."_s;
    // The rank test below would refuse these cases too; this one comes first to give the more
    // exact reason.
    if (rank(target) >= HeadRank && rank(caller) < DirectorRank)
        return u"Only a director manages the school's heads and directors."_s;
    if (rank(target) >= managingRank(caller))
        return u"You may manage only staff ranked below you."_s;
    return {};
}

QString refusalToAssign(const Member &caller, const QString &staffType)
{
    if (staffType == u"director"_s)
        return u"The director's role is not given through the staff directory."_s;
    if (!assignableRoles().contains(staffType))
        return u"'%1' is not a staff role."_s.arg(staffType);
    // Judged as if a member with this role already existed: a principal (3) may appoint an
    // exam-officer (2) but not another principal (3).
    return refusalToManage(caller, Member { {}, staffType, false, {} });
}

QString refusalToGrant(const Member &caller, const QStringList &permissions)
{
    // Managing heads and directors may grant the whole delegable list. A proprietor has rank 3 but
    // is no manager by role, so may grant just the permissions they hold.
    const bool head = rank(caller) >= HeadRank && isManager(caller);
    for (const QString &permission : permissions) {
        if (!delegablePermissions().contains(permission))
            return u"'%1' is not a permission that can be delegated."_s.arg(permission);
        if (!head && caller.staffType != permission && !caller.permissions.contains(permission))
            return u"You can grant only permissions you hold yourself."_s;
    }
    return {};
}

} // namespace StaffRules
