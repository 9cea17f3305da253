#pragma once

class Router;

// The school's activity log, paged newest first and filtered by area and outcome.
void registerActivityLogRoutes(Router &router);
