#pragma once

namespace ProcessService {
// Starts a new instance of the program with the same arguments and ends this one.
// Returns false, and keeps running, when the new instance could not be started.
bool restart();
} // namespace ProcessService
