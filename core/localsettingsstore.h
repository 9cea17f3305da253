#pragma once

#include "core/salvagereport.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SqliteDatabase;
class WalCheckpointer;

// The persistent key → text store behind every persisted store (the school
// context, the mutation queue, the workspace layout, secure storage fallbacks).
// Reads are answered from a copy loaded at open; writes go to disk at once on the
// calling thread, so a value handed to setValue is on disk when it returns (a
// queued write must survive the process being killed or the power failing right
// after). Without a usable database file it keeps working in memory for this run.
class LocalSettingsStore final
{
public:
    // The tables of the file, as a salvage report names them.
    static inline const QString valuesTable = QStringLiteral("settings");
    static inline const QString listsTable = QStringLiteral("list_items");

    explicit LocalSettingsStore(const QString &databasePath);
    ~LocalSettingsStore();
    LocalSettingsStore(const LocalSettingsStore &) = delete;
    LocalSettingsStore &operator=(const LocalSettingsStore &) = delete;

    // The store's file in the user's application data folder.
    static QString defaultDatabasePath();

    bool isPersistent() const { return m_database != nullptr; }
    // True in the run that made the settings file: nothing was kept before it (or what was
    // could not be read). False when the settings live in memory only, since then nothing is known.
    bool isFresh() const;

    // Set in the run that found the settings file damaged and salvaged what it could of it.
    const std::optional<SalvageReport> &salvageReport() const;

    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    // False when the value could not be written to disk; it is kept in memory all the same.
    bool setValue(const QString &key, const QString &text);
    bool remove(const QString &key);
    // In key order.
    QStringList keysWithPrefix(const QString &prefix) const;

    // Ordered lists of texts, each item under an id of its own, for a store that
    // changes one item at a time (the mutation queue): a change writes that item
    // alone, so its cost does not grow with the length of the list. Lists are
    // apart from the keys above; a list and a key may share a name.
    struct ListItem
    {
        QString id;
        QString text;
    };
    // In list order; empty for a list never written.
    QList<ListItem> listItems(const QString &list) const;
    // Each returns false when the change could not be written to disk; it is kept in memory all the same.
    bool appendListItem(const QString &list, const ListItem &item);
    // Changes the text of the item with this id in place; an unknown id changes nothing.
    bool replaceListItem(const QString &list, const ListItem &item);
    bool removeListItem(const QString &list, const QString &id);
    // The whole list at once, in one transaction.
    bool replaceList(const QString &list, const QList<ListItem> &items);

private:
    void load();
    void loadLists();
    bool write(const QString &what, const QString &statement, const QVariantList &values);

    std::unique_ptr<SqliteDatabase> m_database;
    // Declared after the database: it goes first, while the file is still open.
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    QMap<QString, QString> m_values;
    QHash<QString, QList<ListItem>> m_lists;
    // The position the next appended item of each list takes.
    QHash<QString, qint64> m_nextPositions;
    std::optional<SalvageReport> m_salvageReport;
};
