/*
 * Picks the folder for the databases and moves databases from an older folder into it. adopt
 * decides for each database whether a move is due, and moveDatabase copies, renames and then
 * deletes its files. The main file's presence in the new folder is what marks a database as
 * already there, so adoption has to run before anything creates that file.
 */
#include "core/datafolder.h"

#include "core/corelogging.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Its log files first, the database last: a database is only ever in place with its log.
QStringList filesOf(const QString &database)
{
    return { database + u"-wal"_s, database + u"-shm"_s, database };
}

const QString movingSuffix = u".moving"_s;

bool copyInto(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so a partial copy left by an interrupted move would
    // otherwise block each later attempt.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool moveDatabase(const QDir &from, const QDir &to, const QString &database)
{
    QStringList present;
    for (const QString &file : filesOf(database)) {
        if (!from.exists(file))
            continue;
        // A failed copy returns before anything has its final name or any original is deleted, so
        // the old folder stays complete.
        if (!copyInto(from.filePath(file), to.filePath(file + movingSuffix)))
            return false;
        present.append(file);
    }
    // This list keeps the order of filesOf, so the name that adopt tests for appears last. If the
    // move stops after the -wal rename, the next run still finds no database and starts over,
    // replacing that log.
    for (const QString &file : std::as_const(present)) {
        QFile::remove(to.filePath(file));
        if (!QFile::rename(to.filePath(file + movingSuffix), to.filePath(file)))
            return false;
    }
    for (const QString &file : std::as_const(present))
        QFile::remove(from.filePath(file));
    return true;
}

} // namespace

namespace DataFolder {

QString path()
{
    const QString chosen = qEnvironmentVariable(chosenFolderVariable);
    if (!chosen.isEmpty())
        return QDir(chosen).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QStringList adopt(const QString &oldFolder, const QString &newFolder)
{
    QStringList moved;
    const QDir from(oldFolder);
    const QDir to(newFolder);
    // QDir takes an empty path as the working directory, so an unknown old folder must be turned
    // away here.
    if (oldFolder.isEmpty() || from == to || !from.exists())
        return moved;
    for (const QString &database : databases) {
        if (!from.exists(database) || to.exists(database))
            continue;
        // A failure skips only this database; the other one still gets its turn.
        if (!to.mkpath(u"."_s) || !moveDatabase(from, to, database)) {
            qCWarning(lcLocalSettings).noquote()
                << "Could not move" << database << "to the local data folder; it stays where it was";
            continue;
        }
        moved.append(database);
    }
    return moved;
}

void adoptRoamingData()
{
    // A chosen folder is a world of its own: the user's real data never moves into it.
    if (qEnvironmentVariableIsSet(chosenFolderVariable))
        return;
    const QStringList moved
        = adopt(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), path());
    if (!moved.isEmpty())
        qCInfo(lcLocalSettings).noquote() << "Moved to the local data folder:" << moved.join(u", "_s);
}

} // namespace DataFolder
