#pragma once

class Router;

// The school context: dashboard figures, the school record, the current period and
// the school and exam settings.
void registerSchoolRoutes(Router &router);
