#pragma once

class Router;

// Classes with their form masters, subjects and allocations.
void registerAcademicRoutes(Router &router);
