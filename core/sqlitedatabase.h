#pragma once

#include "core/sqlitesalvage.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLoggingCategory;

// One SQLite file used from the thread that opened it, in WAL mode: a commit
// survives a killed process and never tears. The file and its folder are readable
// only by the user, because the local stores hold session data.
class SqliteDatabase final
{
public:
    using LogCategory = const QLoggingCategory &(*)();
    // Step n brings the schema from version n to n + 1, inside one transaction.
    using Migrations = QList<QStringList>;

    // What a commit must survive besides a killed process.
    enum class Durability {
        // A power cut: each commit waits for the disk to flush (synchronous=FULL). For
        // data the user was told is saved, such as the queue of unsent writes.
        PowerLoss,
        // Nothing more: the last commits may be lost in a power cut, the file stays whole
        // (synchronous=NORMAL). For copies that can be fetched again.
        ProcessKill,
    };

    // What becomes of a file that fails its check.
    enum class Recovery {
        // Kept aside; the store starts anew. For copies that can be fetched again.
        StartAnew,
        // Every row that can still be read goes into a new file first, then the damaged
        // one is kept aside. For what the user would otherwise lose.
        Salvage,
    };

    SqliteDatabase(QString path, LogCategory category, QString tag, Durability durability,
                   Recovery recovery = Recovery::StartAnew);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens the file, creating it and its folder when missing, and brings the schema
    // up to date. A file that is not a database, or fails its check, is renamed out
    // of the way (kept for whoever wants to look at it) and a new one is made, with what
    // could be read of the old one when salvaging.
    bool open(const Migrations &migrations);
    // Set when open() salvaged a damaged file.
    const std::optional<SalvageReport> &salvageReport() const { return m_salvageReport; }

    QSqlDatabase connection() const;
    // True when open() found no schema at all: a new file, or one made anew in place of an
    // unreadable one.
    bool startedEmpty() const { return m_startedEmpty; }
    const QString &path() const { return m_path; }
    const QString &errorText() const { return m_errorText; }

    // Runs one statement with its bound values; false, with errorText set, when it fails.
    bool execute(const QString &statement, const QVariantList &values = {});
    // Runs work inside one transaction: all of it is kept when work returns true and the
    // commit succeeds, none of it otherwise.
    bool inTransaction(const std::function<bool()> &work);

private:
    enum class OpenOutcome { Opened, Unreadable, Failed };

    OpenOutcome tryOpen(const Migrations &migrations);
    OpenOutcome migrate(const Migrations &migrations);
    void closeConnection();
    bool setAsideUnreadableFile();
    // Builds a new file beside the damaged one from its readable rows and puts it in its
    // place; the damaged file is kept aside.
    bool salvageUnreadableFile(const Migrations &migrations);
    bool fail(const QString &what, const QSqlError &error);
    static bool isUnreadableFileError(const QSqlError &error);

    QString m_path;
    QString m_connectionName;
    LogCategory m_category;
    QString m_tag;
    Durability m_durability;
    Recovery m_recovery;
    QString m_errorText;
    std::optional<SalvageReport> m_salvageReport;
    bool m_startedEmpty = false;
};
