#pragma once

#include <functional>

// Follows the platform's network information backend, as NetworkStatus::PlatformFollower:
// calls report with each change of reachability, and answers whether there is a
// connection now. Without a backend the network is unknown, so counts as connected.
bool followPlatformNetwork(std::function<void(bool online)> report);
