/*
 * Counts commits and, once a hundred have gathered and no checkpoint is pending, posts one to the
 * worker. The worker's SQLite connection is opened, used and removed in posted tasks alone, since
 * a QSqlDatabase connection belongs to the thread that made it.
 */
#include "core/walcheckpointer.h"

#include "core/corelogging.h"
#include "core/serialworker.h"
#include "core/sqlitedatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

WalCheckpointer::WalCheckpointer(SqliteDatabase &database)
    : m_path(database.path())
    , m_connectionName(QStringLiteral("quillory-checkpoint-")
                       + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_worker(std::make_unique<SerialWorker>(QStringLiteral("settings checkpoint")))
    , m_running(std::make_shared<std::atomic_bool>(false))
{
    // The setting belongs to this connection and is not stored in the file.
    database.execute(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
}

WalCheckpointer::~WalCheckpointer()
{
    m_worker->post([name = m_connectionName] {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    });
    m_worker.reset();
}

void WalCheckpointer::noteCommit()
{
    // The count is kept while a checkpoint is pending, so if commit 100 finds one, commit 101
    // tries again.
    if (++m_commits < commitsPerCheckpoint || m_running->exchange(true))
        return;
    m_commits = 0;
    m_worker->post([path = m_path, name = m_connectionName, running = m_running] {
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            database.setDatabaseName(path);
        }
        QSqlDatabase database = QSqlDatabase::database(name, false);
        if (database.isOpen() || database.open()) {
            // PASSIVE: copies what it can without making a writer wait.
            QSqlQuery checkpoint(database);
            if (!checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                qCWarning(lcLocalSettings).noquote()
                    << "[localSettings] Checkpoint failed:" << checkpoint.lastError().text();
        }
        // Cleared after a failure too, or no later checkpoint would start.
        running->store(false);
    });
}
