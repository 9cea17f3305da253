#pragma once

class Router;

// The student and staff directories.
void registerPeopleRoutes(Router &router);
