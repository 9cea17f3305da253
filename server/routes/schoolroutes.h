#pragma once

class Router;

// The school context: dashboard figures, the school record and the current period.
void registerSchoolRoutes(Router &router);
