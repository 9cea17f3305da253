#pragma once

#include <QString>
#include <QStringList>

// Who may manage whom among a school's staff. Every staff route that creates, edits,
// resets or deactivates an account asks these before it writes, so that a caller can
// never reach an account ranked as high as their own.
namespace StaffRules {

// Every staff role there is, lower case.
const QStringList &vocabulary();
// The roles these routes may give: every role but "director", which only the platform assigns.
const QStringList &assignableRoles();
// The roles a member may be given on top of their own.
const QStringList &delegablePermissions();

// A staff member as the rules see them.
struct Member
{
    QString id;
    QString staffType;
    bool universalDirector = false;
    QStringList permissions;
};

// Higher manages lower: directors above the heads (and the school's governors), the heads
// above the officers, the officers above the rest.
int rank(const Member &member);

// Each returns the refusal to send (403), or empty when the caller may go on.
QString refusalToManage(const Member &caller, const Member &target);
QString refusalToAssign(const Member &caller, const QString &staffType);
QString refusalToGrant(const Member &caller, const QStringList &permissions);

} // namespace StaffRules
