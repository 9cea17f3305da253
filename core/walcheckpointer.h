#pragma once

#include <QString>

#include <atomic>
#include <memory>

class SerialWorker;
class SqliteDatabase;

// Copies the write-ahead log of an SQLite file back into the file on a thread of
// its own. SQLite would otherwise do it inside whichever commit crosses its
// threshold, and that commit, made on the UI thread, would wait for the disk to
// flush. The caller's connection stops checkpointing by itself and reports its
// commits here instead.
class WalCheckpointer final
{
public:
    // Takes over checkpointing from the connection of database.
    explicit WalCheckpointer(SqliteDatabase &database);
    // Finishes the checkpoint under way, if any.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Called after each commit; now and then starts a checkpoint in the background.
    void noteCommit();

private:
    // Commits between two checkpoints: a few hundred pages of log at most.
    static constexpr int commitsPerCheckpoint = 100;

    QString m_path;
    QString m_connectionName;
    std::unique_ptr<SerialWorker> m_worker;
    std::shared_ptr<std::atomic_bool> m_running;
    int m_commits = 0;
};
