#pragma once

#include <QString>

namespace ProcessService {
// Starts a new instance of the program with the same arguments and ends this one.
// Returns false, and keeps running, when the new instance could not be started.
bool restart();
// The same with another program file: after an update replaced the installed
// tree, the running executable's own path names the old, removed copy.
bool restart(const QString &program);
} // namespace ProcessService
