#pragma once

#include <QString>

// Whether a URL's host names this computer: "localhost", an IPv4 address in
// 127.0.0.0/8, or the IPv6 loopback ::1 (also as an IPv4-mapped address), in any
// of the ways a URL may write them ("127.1", "[0:0::1]", "0x7f.0.0.1"...).
// Plain http is allowed only to such hosts.
bool isLoopbackHost(const QString &host);
