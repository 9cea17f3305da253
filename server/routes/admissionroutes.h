#pragma once

class RateLimiter;
class Router;

// Admission cycles, the applications parents send into an open cycle (a public route that
// needs no staff sign-in, limited per client address by `applicationLimit`), and the school's
// decisions on them.
void registerAdmissionRoutes(Router &router, RateLimiter &applicationLimit);
