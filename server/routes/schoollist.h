#pragma once

#include "http/reply.h"

#include <QJsonObject>

#include <functional>
#include <string>

class RecordLookup;
class RequestContext;
class Statement;

// The common shape of a plain list: one school's rows of one table, a page of them
// under the key the client reads, and the table's row count beside them.
struct SchoolList
{
    QString key;
    int defaultLimit = 100;
    const char *table = nullptr;
    // SELECT ... FROM table ... WHERE <table>.school_id = ? ... ORDER BY ...; the page limits are appended.
    std::string select;
    std::function<QJsonObject(const Statement &, RecordLookup &)> toJson;

    // A route handler: one page of this list for the signed-in user's school.
    Reply operator()(RequestContext &context) const;
};
