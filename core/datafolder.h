#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its databases: the local application data folder. On Windows the
// roaming one is often redirected to a network share, where SQLite's write-ahead log does
// not work and the files would travel at every logon; earlier releases kept them there.
namespace DataFolder {

// The databases and the files SQLite keeps beside each.
inline const QStringList databases { QStringLiteral("quillory-settings.db"),
                                     QStringLiteral("quillory-offline.db") };

// QUILLORY_DATA_DIR, when set, names the folder instead: a test that starts the program
// gives it one of its own, on every system (Windows ignores HOME and XDG_*).
inline constexpr const char *chosenFolderVariable = "QUILLORY_DATA_DIR";
QString path();

// Moves each database of an earlier release from oldFolder into newFolder, once, with its
// log files, unless newFolder holds that database already. Files are first copied under a
// temporary name and put in place by renames, the database itself last, and removed from
// oldFolder only then: a move cut off at any point is done again at the next start, and
// nothing is lost. Returns the databases moved.
QStringList adopt(const QString &oldFolder, const QString &newFolder);

// adopt() from the roaming folder into path(), when they differ and no folder was chosen.
void adoptRoamingData();

} // namespace DataFolder
