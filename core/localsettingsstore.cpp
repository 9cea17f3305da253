/*
 * Holds settings and ordered lists in memory and mirrors their changes to an SQLite file. The
 * constructor opens the file, brings its tables up to date and loads them; from then on reads
 * touch only the maps. A change is made in memory first and on disk second, so a false result
 * means that memory is ahead of the file. If the file cannot be opened, m_database becomes null,
 * and that null is what switches the store to memory alone. Successful writes are reported to the
 * checkpointer.
 */
#include "core/localsettingsstore.h"

#include "core/corelogging.h"
#include "core/datafolder.h"
#include "core/sqlitedatabase.h"
#include "core/walcheckpointer.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The first step tolerates a file that already has its table; the second has no IF NOT EXISTS and
// would fail if it ran twice. The primary key makes an item's id unique within its list, so two
// lists may use the same id. The index serves the ordered read in loadLists.
const SqliteDatabase::Migrations migrations = {
    { QStringLiteral(
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)") },
    { QStringLiteral(
          "CREATE TABLE list_items (list TEXT NOT NULL, id TEXT NOT NULL, position INTEGER NOT NULL, "
          "value TEXT NOT NULL, PRIMARY KEY (list, id))"),
      QStringLiteral("CREATE INDEX list_items_order ON list_items (list, position)") },
};

// A null text would be bound as SQL NULL; an empty one is what the caller meant.
QString storable(const QString &text)
{
    // Both value columns are NOT NULL, so a bound NULL would make the statement fail.
    return text.isNull() ? QStringLiteral("") : text;
}

const QString tag = QStringLiteral("[localSettings]");

} // namespace

LocalSettingsStore::LocalSettingsStore(const QString &databasePath)
    : m_database(std::make_unique<SqliteDatabase>(databasePath, lcLocalSettings, tag,
                                                  SqliteDatabase::Durability::PowerLoss,
                                                  SqliteDatabase::Recovery::Salvage))
{
    const bool opened = m_database->open(migrations);
    // Copied out before the database object may be dropped below, so the report outlives a failed
    // open.
    m_salvageReport = m_database->salvageReport();
    if (!opened) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Local settings are unavailable, keeping them in memory for this run:"
            << m_database->errorText();
        // Neither the checkpointer nor the loads may run after this, since they dereference
        // m_database.
        m_database.reset();
        return;
    }
    m_checkpointer = std::make_unique<WalCheckpointer>(*m_database);
    load();
    loadLists();
}

LocalSettingsStore::~LocalSettingsStore() = default;

bool LocalSettingsStore::isFresh() const
{
    // Without a database the answer is false, not true: an unreadable file must not pass for a
    // first run.
    return m_database && m_database->startedEmpty();
}

const std::optional<SalvageReport> &LocalSettingsStore::salvageReport() const
{
    return m_salvageReport;
}

QString LocalSettingsStore::defaultDatabasePath()
{
    return DataFolder::path() + QStringLiteral("/quillory-settings.db");
}

void LocalSettingsStore::load()
{
    QSqlQuery query(m_database->connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, value FROM settings"))) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Could not read the local settings:" << query.lastError().text();
        return;
    }
    while (query.next())
        m_values.insert(query.value(0).toString(), query.value(1).toString());
}

void LocalSettingsStore::loadLists()
{
    QSqlQuery query(m_database->connection());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT list, id, position, value FROM list_items ORDER BY list, position"))) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Could not read the local lists:" << query.lastError().text();
        return;
    }
    while (query.next()) {
        const QString list = query.value(0).toString();
        m_lists[list].append({ query.value(1).toString(), query.value(3).toString() });
        // Rows arrive in rising position within a list, so the last one leaves the right value:
        // positions 0, 3 and 7 make the next one 8. Gaps left by removed items do no harm, as
        // positions serve only for ordering.
        m_nextPositions[list] = query.value(2).toLongLong() + 1;
    }
}

std::optional<QString> LocalSettingsStore::value(const QString &key) const
{
    // A missing key gives nullopt, which callers can tell from a key stored with an empty text.
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

bool LocalSettingsStore::setValue(const QString &key, const QString &text)
{
    const QString stored = storable(text);
    m_values.insert(key, stored);
    return write(key, QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"),
                 { key, stored });
}

bool LocalSettingsStore::remove(const QString &key)
{
    m_values.remove(key);
    return write(key, QStringLiteral("DELETE FROM settings WHERE key = ?"), { key });
}

// Callers have changed the maps before they get here, so returning false undoes nothing. The what
// text goes into the log alone and plays no part in the statement.
bool LocalSettingsStore::write(const QString &what, const QString &statement, const QVariantList &values)
{
    if (!m_database)
        return false;
    if (!m_database->execute(statement, values)) {
        qCWarning(lcLocalSettings).noquote()
            << tag << "Could not write" << what << ":" << m_database->errorText();
        return false;
    }
    m_checkpointer->noteCommit();
    return true;
}

QStringList LocalSettingsStore::keysWithPrefix(const QString &prefix) const
{
    QStringList keys;
    // The map is sorted, so keys sharing a prefix lie side by side: start at the first key not
    // below the prefix and stop at the first one that lacks it. With a, b:1, b:2 and c, the prefix
    // "b:" visits two keys and stops at c.
    for (auto it = m_values.lowerBound(prefix); it != m_values.constEnd() && it.key().startsWith(prefix);
         ++it)
        keys.append(it.key());
    return keys;
}

QList<LocalSettingsStore::ListItem> LocalSettingsStore::listItems(const QString &list) const
{
    return m_lists.value(list);
}

bool LocalSettingsStore::appendListItem(const QString &list, const ListItem &item)
{
    const qint64 position = m_nextPositions.value(list, 0);
    // The position is used up even if the write below fails, so a later item still sorts behind
    // this one.
    m_nextPositions[list] = position + 1;
    m_lists[list].append({ item.id, storable(item.text) });
    return write(
        list,
        QStringLiteral("INSERT OR REPLACE INTO list_items (list, id, position, value) VALUES (?, ?, ?, ?)"),
        { list, item.id, position, storable(item.text) });
}

bool LocalSettingsStore::replaceListItem(const QString &list, const ListItem &item)
{
    QList<ListItem> &items = m_lists[list];
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&item](const ListItem &kept) { return kept.id == item.id; });
    // An unknown id counts as success because there is nothing to store, even when the store has
    // no database.
    if (found == items.end())
        return true;
    found->text = storable(item.text);
    return write(list, QStringLiteral("UPDATE list_items SET value = ? WHERE list = ? AND id = ?"),
                 { storable(item.text), list, item.id });
}

bool LocalSettingsStore::removeListItem(const QString &list, const QString &id)
{
    // The positions of the remaining items stay as they are. An id that is not in the list still
    // runs the DELETE, which matches no row and succeeds.
    m_lists[list].removeIf([&id](const ListItem &kept) { return kept.id == id; });
    return write(list, QStringLiteral("DELETE FROM list_items WHERE list = ? AND id = ?"), { list, id });
}

bool LocalSettingsStore::replaceList(const QString &list, const QList<ListItem> &items)
{
    QList<ListItem> stored;
    for (const ListItem &item : items)
        stored.append({ item.id, storable(item.text) });
    m_lists[list] = stored;
    // Positions start again from 0: three items take 0, 1 and 2, and the next appended one takes
    // 3.
    m_nextPositions[list] = stored.size();
    if (!m_database)
        return false;
    // The old rows are deleted and the new ones inserted in one transaction, so a crash halfway
    // cannot leave the list empty or cut short. The first failing statement ends the work with
    // false.
    const bool written = m_database->inTransaction([this, &list, &stored] {
        if (!m_database->execute(QStringLiteral("DELETE FROM list_items WHERE list = ?"), { list }))
            return false;
        for (qsizetype position = 0; position < stored.size(); ++position) {
            if (!m_database->execute(
                    QStringLiteral(
                        "INSERT OR REPLACE INTO list_items (list, id, position, value) VALUES (?, ?, ?, ?)"),
                    { list, stored.at(position).id, qint64(position), stored.at(position).text }))
                return false;
        }
        return true;
    });
    if (!written)
        qCWarning(lcLocalSettings).noquote()
            << tag << "Could not write" << list << ":" << m_database->errorText();
    else
        m_checkpointer->noteCommit();
    return written;
}
