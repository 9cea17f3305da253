/*
 * Rebuilds the contents of a damaged SQLite file inside a database with an up-to-date schema and
 * reports, table by table, what came across. salvageRows walks the target's tables, and
 * salvageTable gathers row ids from two sources, the primary-key index and a scan of the table,
 * before it copies row by row. A map from row id to key ties these steps together: when a row
 * cannot be copied, its key from the map goes into the report. The inserts share one transaction,
 * so a failed commit turns the whole report into a loss.
 */
#include "core/sqlitesalvage.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// Identifiers cannot be bound as parameters, so they are quoted into the SQL text. An inner quote
// is doubled: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

QStringList userTables(const QSqlDatabase &database)
{
    QStringList names;
    QSqlQuery query(database);
    // The escaped underscore matches literally, which leaves out SQLite's own tables such as
    // sqlite_sequence.
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    return names;
}

struct Columns
{
    QStringList all;
    QStringList key; // the primary key, in key order
};

Columns columnsOf(const QSqlDatabase &database, const QString &table)
{
    Columns columns;
    QMap<int, QString> key;
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return columns;
    while (query.next()) {
        columns.all.append(query.value(1).toString());
        // Column 5 of table_info is the 1-based place in the primary key, or 0 outside it. For
        // PRIMARY KEY (b, a) the map holds 1 for b and 2 for a, so the key comes out as b, a
        // whatever the column order.
        if (const int position = query.value(5).toInt(); position > 0)
            key.insert(position, query.value(1).toString());
    }
    columns.key = key.values();
    return columns;
}

// The index SQLite keeps for a table's declared primary key, if the damaged file still
// names one.
QString keyIndexOf(const QSqlDatabase &damaged, const QString &table)
{
    QSqlQuery query(damaged);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                 "AND name LIKE 'sqlite\\_autoindex\\_%' ESCAPE '\\'"));
    query.addBindValue(table);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

// Row ids with their keys as the key index lists them; false when the index could not be
// read to its end.
bool readKeyIndex(const QSqlDatabase &damaged, const QString &table, const Columns &columns,
                  QMap<qint64, QStringList> &keys)
{
    const QString index = keyIndexOf(damaged, table);
    // An INTEGER PRIMARY KEY is the row id itself and has no such index; the table scan is then
    // the sole source of ids.
    if (index.isEmpty() || columns.key.isEmpty())
        return false;
    QStringList keyColumns;
    for (const QString &column : columns.key)
        keyColumns.append(quoted(column));
    QSqlQuery query(damaged);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT rowid, %1 FROM %2 INDEXED BY %3")
                        .arg(keyColumns.join(QLatin1Char(',')), quoted(table), quoted(index))))
        return false;
    while (query.next()) {
        QStringList key;
        for (int i = 1; i <= columns.key.size(); ++i)
            key.append(query.value(i).toString());
        keys.insert(query.value(0).toLongLong(), key);
    }
    // next() returns false both at the end and on a read error; lastError tells them apart. Ids
    // read before an error stay in the map.
    return !query.lastError().isValid();
}

// Adds the row ids a scan of the table itself reaches; false when the scan stopped early.
bool scanRowIds(const QSqlDatabase &damaged, const QString &table, QMap<qint64, QStringList> &keys)
{
    QSqlQuery query(damaged);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT rowid FROM %1 NOT INDEXED").arg(quoted(table))))
        return false;
    while (query.next())
        keys.insert(query.value(0).toLongLong(), keys.value(query.value(0).toLongLong()));
    return !query.lastError().isValid();
}

SalvageReport::Table salvageTable(const QSqlDatabase &damaged, const QSqlDatabase &target,
                                  const QString &table)
{
    SalvageReport::Table report { table, 0, {}, false };
    const Columns current = columnsOf(target, table);
    const Columns old = columnsOf(damaged, table);
    QStringList shared;
    for (const QString &column : current.all) {
        if (old.all.contains(column))
            shared.append(quoted(column));
    }
    if (shared.isEmpty()) {
        // Nothing of the table can be read, not even its columns.
        report.lostUncounted = true;
        return report;
    }

    QMap<qint64, QStringList> rows;
    const bool indexComplete = readKeyIndex(damaged, table, current, rows);
    const bool scanComplete = scanRowIds(damaged, table, rows);
    // One complete list is enough to name each row. If the index lists 5 rows and the scan stops
    // after 2, the map still holds 5 ids, and those that cannot be read are reported by key.
    report.lostUncounted = !indexComplete && !scanComplete;

    const QString columnList = shared.join(QLatin1Char(','));
    QSqlQuery read(damaged);
    read.prepare(
        QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE rowid = ?").arg(columnList, quoted(table)));
    QSqlQuery write(target);
    // Reads and writes use the same column list, so values are bound by position. A column found
    // only in the target is left to its default.
    write.prepare(
        QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
            .arg(quoted(table), columnList, QStringList(shared.size(), QStringLiteral("?")).join(u',')));
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        read.addBindValue(row.key());
        if (!read.exec() || !read.next()) {
            report.lostKeys.append(row.value());
            continue;
        }
        for (int i = 0; i < shared.size(); ++i)
            write.addBindValue(read.value(i));
        read.finish();
        if (write.exec())
            ++report.recovered;
        else
            report.lostKeys.append(row.value());
    }
    return report;
}

} // namespace

SalvageReport salvageRows(const QString &damagedPath, const QSqlDatabase &target)
{
    SalvageReport report;
    const QString connectionName
        = QStringLiteral("quillory-salvage-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase damaged = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        damaged.setDatabaseName(damagedPath);
        const bool opened = damaged.open();
        // A copy of the handle shares the connection; it is needed because target is const and
        // transaction() is not.
        QSqlDatabase writable = target;
        writable.transaction();
        for (const QString &table : userTables(target)) {
            report.tables.append(opened ? salvageTable(damaged, target, table)
                                        : SalvageReport::Table { table, 0, {}, true });
        }
        // Without the commit no copied row is kept, so the counts gathered so far are replaced by
        // an uncounted loss for each table.
        if (!writable.commit()) {
            writable.rollback();
            for (SalvageReport::Table &table : report.tables)
                table = SalvageReport::Table { table.name, 0, {}, true };
        }
        damaged.close();
    }
    // Qt wants no QSqlDatabase or query on a connection when it is removed, hence the block that
    // ends before this line.
    QSqlDatabase::removeDatabase(connectionName);
    return report;
}
