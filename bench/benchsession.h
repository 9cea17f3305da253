#pragma once

#include "bench/benches.h"

#include <optional>

struct CoreStores;

// Signs the benchmark's director in through a set of client stores. None on
// success, else what went wrong.
std::optional<QString> signIn(CoreStores &stores, const BenchOptions &options);

// Signs the director in with stores kept in the program's own profile (the XDG
// folders the benchmark runs with and hands down), so that the program started
// next restores the session and syncs the school down by itself.
std::optional<QString> saveProgramSession(const BenchOptions &options);
