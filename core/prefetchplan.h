#pragma once

#include "core/apitypes.h"

#include <QStringList>

// Which lists a sync down warms the offline cache with, and who may read them.
namespace PrefetchPlan {

struct Entry
{
    QString path;
    QueryParams params;
    QStringList roles; // empty: every role
};

// Roles that see the dashboard overview, and the school heads.
const QStringList &overviewRoles();
const QStringList &headRoles();

// The entries for a role (a lower-case staff type), in the order they are sent.
QList<Entry> entriesFor(const QString &role);

// The grouped class reply made flat: a group with a list `classes` gives its
// classes, anything else stands for itself.
QJsonArray flattenClasses(const QJsonValue &reply);

} // namespace PrefetchPlan
