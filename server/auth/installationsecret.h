#pragma once

#include <QByteArray>
#include <QString>

// The key that signs this installation's tokens: made at first start and kept in the
// data directory, readable by the server's user only. No key is built into the program.
namespace InstallationSecret {

// Throws std::runtime_error when the file cannot be read or created, or is damaged.
QByteArray loadOrCreate(const QString &dataDir);

} // namespace InstallationSecret
