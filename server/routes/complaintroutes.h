#pragma once

class Router;

// The complaints desk: tickets from staff to the school and from the school to the
// platform's support, their threads and their resolution.
void registerComplaintRoutes(Router &router);
