/*
 * Serves one page of a school's rows, turning each into JSON through a lookup shared by the whole
 * page.
 */
#include "routes/schoollist.h"

#include "http/requestcontext.h"
#include "routes/recordlookup.h"
#include "storage/database.h"

Reply SchoolList::operator()(RequestContext &context) const
{
    const ListQuery query = context.list(defaultLimit);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    RecordLookup lookup(database, schoolId);
    QJsonArray items;
    // The school id must be the only placeholder in the configured select, because the limit and
    // offset are bound straight after it.
    Statement row = database.query(select + " LIMIT ? OFFSET ?",
                                   { schoolId, qint64(query.limit), qint64(query.offset()) });
    while (row.next())
        items.append(toJson(row, lookup));
    const qint64 total = database.scalar(
        std::string("SELECT COUNT(*) FROM ") + table + " WHERE school_id = ?", { schoolId });
    return Reply::list(key, items, total, query);
}
