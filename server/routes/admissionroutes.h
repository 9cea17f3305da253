#pragma once

class Router;

// Admission cycles, the applications parents send into an open cycle (a public route that
// needs no staff sign-in), and the school's decisions on them.
void registerAdmissionRoutes(Router &router);
