#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Puts a verified release in place of the installed program.
//
// Linux: the release is a gzip-compressed tar archive of the whole installed
// tree (the folder that holds the executable, or the folder above a "bin"
// folder). It is unpacked into a new folder beside the installation, checked
// to hold the executable at the same place, and exchanged with the installed
// folder in one atomic rename; the old tree is then removed.
// Windows: the release is the installer, handed over by InstallerHandOff rather than
// installed here.
namespace UpdateInstaller {

struct Target
{
    QString root; // the installed tree
    QString executable; // the program inside it, started again after the update
};

// The tree the running program was started from.
Target currentInstallation();
// The installer kind qualifying this build's manifest entries.
QString installerKind();
// The manifest key of the running system: "windows-x86_64", "linux-x86_64"...
QString platformKey();

QCoro::Task<std::optional<QString>> install(QString packagePath, Target target);

} // namespace UpdateInstaller
