#pragma once

class Router;

// Sessions, terms, sections, classes with their form masters, subjects and allocations.
void registerAcademicRoutes(Router &router);
