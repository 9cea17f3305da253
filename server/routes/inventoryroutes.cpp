/*
 * Serves a school's inventory over HTTP: listing items with their history, adding, editing,
 * restocking, issuing and deleting them. The handlers take the school from the signed-in
 * principal, so an item id belonging to another school is answered as not found. A quantity is set
 * when the item is added and afterwards changes only through changeStock(), which restock() and
 * issue() pair with a movement row inside one transaction. The status is worked out from quantity
 * and threshold in two places, statusFor() and the SQL of changeStock(), and the two must stay in
 * agreement.
 */
#include "routes/inventoryroutes.h"

#include "http/httperror.h"
#include "http/router.h"
#include "storage/database.h"
#include "storage/recordid.h"
#include "storage/timestamps.h"
#include "storage/transaction.h"

#include <QMultiHash>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxNameLength = 120;
constexpr int MaxTextLength = 200;
const QStringList Keepers = Roles::administrators() + QStringList { u"finance-officer"_s };
// The first entry is the category readItem() falls back to when the body names none, so reordering
// the list changes that default. Names are compared exactly, including letter case.
const QStringList Categories
    = { u"Textbooks"_s,           u"Classroom Furniture"_s,   u"Laboratory & Science"_s,
        u"IT & Electronics"_s,    u"Sports Equipment"_s,      u"Uniforms & Apparel"_s,
        u"Office & Stationery"_s, u"Facility & Maintenance"_s };

// A whole number stays whole in the reply; a restock may bring fractions.
QJsonValue number(double value)
{
    // For example, 12.0 is sent as 12 while 2.5 stays 2.5.
    return value == std::floor(value) ? QJsonValue(qint64(value)) : QJsonValue(value);
}

// Reads the movements of the whole school in one query, so that inventory() needs no further query
// for each item. The result is not narrowed to the page being shown.
QMultiHash<QString, QJsonObject> movementsByItem(Database &database, const QString &schoolId)
{
    QMultiHash<QString, QJsonObject> movements;
    // Newest first here, because QMultiHash::values() hands them back newest last.
    Statement row = database.query("SELECT m.item_id, m.type, m.quantity, m.issued_to, m.note, m.date "
                                   "FROM inventory_movements m JOIN inventory_items i ON i.id = m.item_id "
                                   "WHERE i.school_id = ? ORDER BY m.date DESC, m.rowid DESC",
                                   { schoolId });
    while (row.next()) {
        QJsonObject movement { { u"type"_s, row.text(1) },
                               { u"quantity"_s, number(row.real(2)) },
                               { u"note"_s, row.text(4) },
                               { u"date"_s, row.text(5) } };
        if (!row.isNull(3))
            movement.insert(u"issuedTo"_s, row.text(3));
        // Rows inserted as May, April, March come back from values() as March, April, May. The
        // rowid in the query settles the order of movements that carry the same date.
        movements.insert(row.text(0), movement);
    }
    return movements;
}

Reply inventory(RequestContext &context)
{
    const ListQuery query = context.list(500);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const QMultiHash<QString, QJsonObject> movements = movementsByItem(database, schoolId);
    QJsonArray items;
    // The id at the end of the ordering keeps items with equal category and name in a fixed order,
    // so that a page boundary cannot repeat one and skip another.
    Statement row
        = database.query("SELECT id, item_name, category, quantity, min_threshold, unit, unit_cost, "
                         "location, supplier, status, created_at FROM inventory_items WHERE school_id = ? "
                         "ORDER BY category, item_name, id LIMIT ? OFFSET ?",
                         { schoolId, qint64(query.limit), qint64(query.offset()) });
    while (row.next()) {
        QJsonArray history;
        // An item without movements gets an empty list here, so the field is present in each item
        // of the reply.
        for (const QJsonObject &movement : movements.values(row.text(0)))
            history.append(movement);
        items.append(QJsonObject { { u"_id"_s, row.text(0) },
                                   { u"itemName"_s, row.text(1) },
                                   { u"category"_s, row.text(2) },
                                   { u"quantity"_s, number(row.real(3)) },
                                   { u"minThreshold"_s, number(row.real(4)) },
                                   { u"unit"_s, row.text(5) },
                                   { u"unitCost"_s, number(row.real(6)) },
                                   { u"location"_s, row.text(7) },
                                   { u"supplier"_s, row.text(8) },
                                   { u"status"_s, row.text(9) },
                                   { u"createdAt"_s, row.text(10) },
                                   { u"movements"_s, history } });
    }
    // Counts the school's items without the page limit, so a client can work out how many pages
    // there are.
    const qint64 total
        = database.scalar("SELECT COUNT(*) FROM inventory_items WHERE school_id = ?", { schoolId });
    return Reply::ok({ { u"data"_s,
                         QJsonObject { { u"items"_s, items },
                                       { u"total"_s, total },
                                       { u"page"_s, query.page },
                                       { u"limit"_s, query.limit } } } });
}

// "disposed" stays once set; otherwise the stock decides.
QString statusFor(double quantity, double minThreshold, const QString &current)
{
    if (current == u"disposed"_s)
        return current;
    // Tested before the threshold, because an empty item with a threshold of 0 would otherwise be
    // reported as low stock.
    if (quantity <= 0)
        return u"out_of_stock"_s;
    // The threshold itself counts as low: with a threshold of 5, a quantity of 5 is low_stock and
    // 6 is in_stock.
    return quantity <= minThreshold ? u"low_stock"_s : u"in_stock"_s;
}

// A field that is left out counts as 0, so an item can be added without a quantity, a threshold or
// a cost.
double notNegative(const JsonBody &body, const QString &field, const QString &label)
{
    const double value = body.optionalNumber(field).value_or(0);
    if (value < 0)
        throw HttpError(422, u"%1 cannot be negative."_s.arg(label));
    return value;
}

// The fields that adding and editing have in common. The quantity is missing on purpose: addItem()
// reads it separately and editItem() must not change it.
struct ItemFields
{
    QString name;
    QString category;
    double minThreshold = 0;
    QString unit;
    double unitCost = 0;
    QString location;
    QString supplier;
};

// Fills in a default for each optional field that is missing. Because editItem() writes the whole
// result, an edit that omits a field resets it instead of keeping the stored value: the unit
// becomes "units", a cost 0 and a supplier empty.
ItemFields readItem(const JsonBody &body)
{
    ItemFields fields;
    fields.name = body.optionalText(u"itemName"_s, MaxNameLength).value_or(QString()).trimmed();
    if (fields.name.isEmpty())
        throw HttpError(422, u"Item name is required."_s);
    fields.category = body.optionalText(u"category"_s, MaxNameLength).value_or(Categories.first());
    if (!Categories.contains(fields.category))
        throw HttpError(422, u"The category must be one of: %1."_s.arg(Categories.join(u", "_s)));
    fields.minThreshold = notNegative(body, u"minThreshold"_s, u"The low-stock alert"_s);
    fields.unitCost = notNegative(body, u"unitCost"_s, u"The unit cost"_s);
    fields.unit = body.optionalText(u"unit"_s, MaxNameLength).value_or(QString()).trimmed();
    if (fields.unit.isEmpty())
        fields.unit = u"units"_s;
    fields.location = body.optionalText(u"location"_s, MaxTextLength).value_or(QString()).trimmed();
    fields.supplier = body.optionalText(u"supplier"_s, MaxTextLength).value_or(QString()).trimmed();
    return fields;
}

struct Stock
{
    double quantity = 0;
    double minThreshold = 0;
    QString unit;
    QString status;
};

// Doubles as the existence check. restock() and deleteItem() call it only for the 404 it throws
// when the id is unknown in this school.
Stock loadStock(Database &database, const QString &schoolId, const QString &id)
{
    Statement row = database.query(
        "SELECT quantity, min_threshold, unit, status FROM inventory_items WHERE id = ? AND school_id = ?",
        { id, schoolId });
    if (!row.next())
        throw HttpError(404, u"There is no such inventory item."_s);
    return { row.real(0), row.real(1), row.text(2), row.text(3) };
}

// The quantity is the positive amount moved, and the type tells the direction. A null issuedTo
// marks a movement without a receiver, and the list then leaves that field out. Call it in the
// same transaction as the stock change it describes, or the history and the quantity can drift
// apart.
void addMovement(Database &database, const QString &itemId, const QString &type, double quantity,
                 const SqlValue &issuedTo, const QString &note)
{
    database.execute("INSERT INTO inventory_movements (id, item_id, type, quantity, issued_to, note, date) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     { RecordId::make(), itemId, type, quantity, issuedTo, note, isoNow() });
}

Reply addItem(RequestContext &context)
{
    const JsonBody body = context.body();
    const ItemFields fields = readItem(body);
    const double quantity = notNegative(body, u"quantity"_s, u"The quantity"_s);
    const QString id = RecordId::make();
    Database &database = context.database();
    // The item and its opening movement are committed together, so a stocked item does not appear
    // without the entry that explains its stock.
    Transaction transaction(database);
    // A new item has no earlier status, so statusFor() gets an empty one and decides from the
    // stock alone.
    database.execute(
        "INSERT INTO inventory_items (id, school_id, item_name, category, quantity, min_threshold, "
        "unit, unit_cost, location, supplier, status, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { id, context.principal().schoolId(), fields.name, fields.category, quantity, fields.minThreshold,
          fields.unit, fields.unitCost, fields.location, fields.supplier,
          statusFor(quantity, fields.minThreshold, {}), isoNow() });
    // An item added with no stock starts with an empty history, since nothing has moved yet.
    if (quantity > 0)
        addMovement(database, id, u"restock"_s, quantity, nullptr, u"Opening stock"_s);
    transaction.commit();
    return Reply::created(
        { { u"message"_s, u"Item added."_s }, { u"data"_s, QJsonObject { { u"_id"_s, id } } } });
}

Reply editItem(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    const Stock stock = loadStock(database, schoolId, id);
    // The quantity changes only by restocks and issues, so a quantity sent here is ignored.
    const ItemFields fields = readItem(context.body());
    // The status is worked out again because the threshold may have changed: with 8 units, raising
    // it from 5 to 10 turns in_stock into low_stock.
    database.execute("UPDATE inventory_items SET item_name = ?, category = ?, min_threshold = ?, unit = ?, "
                     "unit_cost = ?, location = ?, supplier = ?, status = ? WHERE id = ? AND school_id = ?",
                     { fields.name, fields.category, fields.minThreshold, fields.unit, fields.unitCost,
                       fields.location, fields.supplier,
                       statusFor(stock.quantity, fields.minThreshold, stock.status), id, schoolId });
    return Reply::ok({ { u"message"_s, u"Item updated."_s } });
}

// Changes the stock by `change` in one statement, so two writes at once cannot both
// take the same units; false when the stock is smaller than an issue asks.
bool changeStock(Database &database, const QString &schoolId, const QString &id, double change)
{
    // On the right-hand side of an UPDATE, quantity still has its old value, so quantity + ?1 is
    // the new stock wherever it appears. With 10 units and a threshold of 4, a change of -7 leaves
    // 3 and sets low_stock, while -11 fails the last condition and touches no row. A disposed item
    // changes its quantity but keeps its status.
    database.execute("UPDATE inventory_items SET quantity = quantity + ?1, status = CASE "
                     "WHEN status = 'disposed' THEN status "
                     "WHEN quantity + ?1 <= 0 THEN 'out_of_stock' "
                     "WHEN quantity + ?1 <= min_threshold THEN 'low_stock' ELSE 'in_stock' END "
                     "WHERE id = ?2 AND school_id = ?3 AND quantity + ?1 >= 0",
                     { change, id, schoolId });
    // changes() reports on the latest write of this connection, so no other write may come between
    // the UPDATE and this query.
    return database.scalar("SELECT changes()") > 0;
}

Reply restock(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    loadStock(database, schoolId, id);
    const JsonBody body = context.body();
    const double added = body.requiredNumber(u"addedQuantity"_s);
    // Fractions are accepted here, unlike in issue(), which takes whole units only.
    if (added <= 0)
        throw HttpError(422, u"Enter a quantity greater than zero."_s);
    const QString notes = body.optionalText(u"notes"_s, MaxTextLength).value_or(QString()).trimmed();
    Transaction transaction(database);
    changeStock(database, schoolId, id, added);
    addMovement(database, id, u"restock"_s, added, nullptr, notes);
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"Restock recorded."_s } });
}

Reply issue(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    Database &database = context.database();
    // Run before the body is read, so an unknown item is answered with 404 even when the body is
    // wrong as well.
    loadStock(database, schoolId, id);
    const JsonBody body = context.body();
    const double quantity = body.requiredNumber(u"quantity"_s);
    if (quantity <= 0 || quantity != std::floor(quantity))
        throw HttpError(422, u"Enter a whole number greater than zero."_s);
    const QString issuedTo = body.optionalText(u"issuedTo"_s, MaxTextLength).value_or(QString()).trimmed();
    if (issuedTo.isEmpty())
        throw HttpError(422, u"Say who received the items."_s);
    const QString note = body.optionalText(u"note"_s, MaxTextLength).value_or(QString()).trimmed();
    Transaction transaction(database);
    // The stock is read again for the message, because it may have changed since the first lookup.
    // The exception leaves before commit() and before a movement is written.
    if (!changeStock(database, schoolId, id, -quantity)) {
        const Stock now = loadStock(database, schoolId, id);
        // Fifteen digits keep large stocks readable: the default of six would print 1234567 as
        // 1.23457e+06.
        throw HttpError(422, u"Only %1 %2 in stock."_s.arg(QString::number(now.quantity, 'g', 15), now.unit));
    }
    addMovement(database, id, u"issue"_s, quantity, issuedTo, note);
    transaction.commit();
    return Reply::ok({ { u"message"_s, u"Items issued."_s } });
}

Reply deleteItem(RequestContext &context)
{
    const QString id = context.pathPart(1);
    const QString schoolId = context.principal().schoolId();
    // A DELETE that matches no row is not an error in SQL, so without this lookup an unknown id
    // would be reported as deleted.
    loadStock(context.database(), schoolId, id);
    context.database().execute("DELETE FROM inventory_items WHERE id = ? AND school_id = ?",
                               { id, schoolId });
    return Reply::ok({ { u"message"_s, u"Item deleted."_s } });
}

} // namespace

void registerInventoryRoutes(Router &router)
{
    // The reply depends on the school and the paging, not on which keeper asks. Keep it that way
    // as long as the route is marked with sameReplyForTheSchool().
    router.get("/inventory", Access::onlyRoles(Keepers).sameReplyForTheSchool(), inventory);
    router.post("/inventory", Access::onlyRoles(Keepers), addItem);
    // The group matches a single path segment, and the handlers read it as pathPart(1).
    router.put(R"(/inventory/([^/]+))", Access::onlyRoles(Keepers), editItem);
    router.patch(R"(/inventory/([^/]+)/restock)", Access::onlyRoles(Keepers), restock);
    router.patch(R"(/inventory/([^/]+)/issue)", Access::onlyRoles(Keepers), issue);
    // Deleting takes the item's history with it, so it is for the heads alone.
    router.remove(R"(/inventory/([^/]+))", Access::onlyRoles(Roles::heads()), deleteItem);
}
