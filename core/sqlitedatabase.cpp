/*
 * Opens one SQLite file on a connection of its own, checks it, switches it to write-ahead logging
 * and brings its schema up to date. Each attempt ends as Opened, Failed or Unreadable, and only
 * Unreadable makes open() replace the file, by salvaging its rows or by starting anew, before a
 * single second attempt. Statements and transactions then run on the same named connection.
 * Failures leave their text in m_errorText, and the connection has to be closed before files are
 * moved.
 */
#include "core/sqlitedatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute right as well, or its owner could not reach the files inside.
constexpr QFileDevice::Permissions ownerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The empty suffix stands for the database file itself. All three have to move or go together,
// since a log left behind would be taken for that of the next file of the same name.
const QStringList companionSuffixes = { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") };

// SQLite gives the write-ahead log and shared-memory files the permissions of
// the database file, so creating the file ourselves with owner-only rights
// before SQLite touches it keeps all three private.
bool prepareFile(const QString &path, QString &error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, ownerOnlyFolder);
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
            return false;
        }
        file.close();
    }
    // This also tightens a file that already existed, not just one created above.
    if (!file.setPermissions(ownerOnlyFile)) {
        error = QStringLiteral("cannot restrict the permissions of %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

// Qt keeps connections in one table for the whole process, so a random name lets two objects open
// the same path without replacing each other's connection.
SqliteDatabase::SqliteDatabase(QString path, LogCategory category, QString tag, Durability durability,
                               Recovery recovery)
    : m_path(std::move(path))
    , m_connectionName(QStringLiteral("quillory-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_category(category)
    , m_tag(std::move(tag))
    , m_durability(durability)
    , m_recovery(recovery)
{ }

SqliteDatabase::~SqliteDatabase()
{
    closeConnection();
}

QSqlDatabase SqliteDatabase::connection() const
{
    // The false keeps Qt from opening the connection as a side effect of looking it up.
    return QSqlDatabase::database(m_connectionName, false);
}

bool SqliteDatabase::open(const Migrations &migrations)
{
    OpenOutcome outcome = tryOpen(migrations);
    if (outcome == OpenOutcome::Unreadable) {
        qCWarning(m_category).noquote()
            << m_tag << "The database file" << m_path
            << "cannot be read; keeping it aside and starting anew:" << m_errorText;
        // The damaged file must be released first: an open file cannot be renamed on Windows, and
        // tryOpen() registers the same connection name again.
        closeConnection();
        const bool replaced
            = m_recovery == Recovery::Salvage ? salvageUnreadableFile(migrations) : setAsideUnreadableFile();
        outcome = replaced ? tryOpen(migrations) : OpenOutcome::Failed;
        // Something of the old file may be in the new one, so it did not start empty.
        if (m_salvageReport)
            m_startedEmpty = false;
    }
    // The second attempt gets no further recovery; a file that is still Unreadable ends here like
    // any other failure.
    if (outcome != OpenOutcome::Opened) {
        closeConnection();
        return false;
    }
    m_errorText.clear();
    return true;
}

SqliteDatabase::OpenOutcome SqliteDatabase::tryOpen(const Migrations &migrations)
{
    if (!prepareFile(m_path, m_errorText))
        return OpenOutcome::Failed;

    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(m_path);
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!database.open()) {
        fail(QStringLiteral("open"), database.lastError());
        return OpenOutcome::Failed;
    }

    QSqlQuery check(database);
    // SQLite hardly reads the file on opening, so damage usually shows up at this first real read.
    // Only error codes that mean damage lead to recovery.
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
        fail(QStringLiteral("check"), check.lastError());
        return isUnreadableFileError(check.lastError()) ? OpenOutcome::Unreadable : OpenOutcome::Failed;
    }
    // An intact file gives the single row "ok"; otherwise the rows describe problems, and the
    // first one is kept as the error text.
    if (check.value(0).toString() != QLatin1String("ok")) {
        m_errorText = QStringLiteral("integrity check failed: ") + check.value(0).toString();
        return OpenOutcome::Unreadable;
    }
    // A statement that is still active could block the change of journal mode that follows.
    check.finish();

    QSqlQuery journal(database);
    // SQLite answers with the mode now in force instead of raising an error when it cannot switch,
    // so the answer has to be compared.
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !journal.next()
        || journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("WAL mode"), journal.lastError());
        return OpenOutcome::Failed;
    }
    journal.finish();
    // With write-ahead logging, FULL syncs the log at each commit, so a committed change survives
    // a power cut. NORMAL may lose the latest commits then, but keeps the file consistent.
    if (!execute(m_durability == Durability::PowerLoss ? QStringLiteral("PRAGMA synchronous=FULL")
                                                       : QStringLiteral("PRAGMA synchronous=NORMAL")))
        return OpenOutcome::Failed;
    return migrate(migrations);
}

// user_version holds the number of steps already applied. With version 1 and three migrations,
// steps 1 and 2 run and set the version to 2 and then 3. Released steps must therefore keep their
// place in the list, and new ones go at the end.
SqliteDatabase::OpenOutcome SqliteDatabase::migrate(const Migrations &migrations)
{
    QSqlDatabase database = connection();
    QSqlQuery version(database);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        fail(QStringLiteral("schema version"), version.lastError());
        return OpenOutcome::Failed;
    }
    const int current = version.value(0).toInt();
    version.finish();
    // Taken before any step runs, as the version is no longer 0 afterwards.
    m_startedEmpty = current == 0;
    if (current > migrations.size()) {
        // Written by a newer release: its tables are a superset of ours, so use them as they are.
        qCWarning(m_category).noquote() << m_tag << "The database" << m_path << "has schema version"
                                        << current << "which is newer than this release knows";
        return OpenOutcome::Opened;
    }
    for (int step = current; step < migrations.size(); ++step) {
        // Each step has its own transaction, so a failure undoes that step alone and the next open
        // resumes from it.
        if (!database.transaction()) {
            fail(QStringLiteral("begin migration"), database.lastError());
            return OpenOutcome::Failed;
        }
        bool succeeded = true;
        for (const QString &statement : migrations.at(step))
            succeeded = succeeded && execute(statement);
        succeeded = succeeded && execute(QStringLiteral("PRAGMA user_version = %1").arg(step + 1));
        if (!succeeded || !database.commit()) {
            // execute() has already recorded its own error; only a failed commit still needs a
            // text.
            if (succeeded)
                fail(QStringLiteral("commit migration"), database.lastError());
            database.rollback();
            return OpenOutcome::Failed;
        }
    }
    return OpenOutcome::Opened;
}

// values are bound by position to the question marks in the statement. On failure the error text
// names the statement, not the bound values.
bool SqliteDatabase::execute(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(connection());
    if (!query.prepare(statement))
        return fail(statement, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return fail(statement, query.lastError());
    return true;
}

// work reports failure by returning false, and its changes are then rolled back with m_errorText
// left as work set it. SQLite does not nest transactions, so work must not call this again.
bool SqliteDatabase::inTransaction(const std::function<bool()> &work)
{
    QSqlDatabase database = connection();
    if (!database.transaction())
        return fail(QStringLiteral("begin"), database.lastError());
    if (!work()) {
        database.rollback();
        return false;
    }
    if (!database.commit()) {
        fail(QStringLiteral("commit"), database.lastError());
        database.rollback();
        return false;
    }
    return true;
}

// Returns false so that callers can record the error and leave in one statement.
bool SqliteDatabase::fail(const QString &what, const QSqlError &error)
{
    m_errorText = what + QStringLiteral(": ") + error.text();
    return false;
}

// SQLITE_CORRUPT (11) and SQLITE_NOTADB (26). A locked or busy file is not
// unreadable: another instance holds it, and it must not be moved away.
bool SqliteDatabase::isUnreadableFileError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("11") || code == QLatin1String("26");
}

bool SqliteDatabase::setAsideUnreadableFile()
{
    // One stamp serves all three files, and the suffix stays last: for x.db, the log becomes
    // x.db.unreadable-STAMP-wal, which SQLite still matches to x.db.unreadable-STAMP.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    for (const QString &suffix : companionSuffixes) {
        const QString from = m_path + suffix;
        if (QFile::exists(from)
            && !QFile::rename(from, m_path + QStringLiteral(".unreadable-") + stamp + suffix)) {
            m_errorText = QStringLiteral("cannot move the unreadable file %1 aside").arg(from);
            return false;
        }
    }
    return true;
}

bool SqliteDatabase::salvageUnreadableFile(const Migrations &migrations)
{
    const QString rebuiltPath = m_path + QStringLiteral(".salvaged");
    // An earlier attempt may have stopped halfway, and its rows must not mix with those of this
    // one.
    for (const QString &suffix : companionSuffixes)
        QFile::remove(rebuiltPath + suffix);
    {
        // Built under another name, so a crash halfway leaves the damaged file where it was.
        SqliteDatabase rebuilt(rebuiltPath, m_category, m_tag, m_durability);
        if (!rebuilt.open(migrations)) {
            m_errorText = QStringLiteral("cannot make a new file to salvage into: ") + rebuilt.errorText();
            return false;
        }
        // The report outlives the block, while rebuilt closes at its end, so the new file is no
        // longer in use when it is renamed.
        m_salvageReport = salvageRows(m_path, rebuilt.connection());
    }
    // QFile::rename() does not overwrite, so the damaged files must leave their names before the
    // new ones can take them.
    if (!setAsideUnreadableFile())
        return false;
    for (const QString &suffix : companionSuffixes) {
        const QString from = rebuiltPath + suffix;
        if (QFile::exists(from) && !QFile::rename(from, m_path + suffix)) {
            m_errorText = QStringLiteral("cannot put the salvaged file %1 in place").arg(from);
            return false;
        }
    }
    qCWarning(m_category).noquote() << m_tag << "Salvaged what could be read of" << m_path
                                    << (m_salvageReport->lostAnything() ? "; some of it was lost"
                                                                        : "; nothing was lost");
    return true;
}

void SqliteDatabase::closeConnection()
{
    // Makes repeated calls do nothing, as when the destructor runs after a failed open().
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The handle must go out of scope before removeDatabase(), which otherwise finds the
        // connection still in use.
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}
