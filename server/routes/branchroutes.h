#pragma once

class Router;

// The school's campuses: paged and searched, added, edited, deleted, and which one is the main campus.
void registerBranchRoutes(Router &router);
