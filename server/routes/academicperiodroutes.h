#pragma once

class Router;

// Sessions, terms and sections: their lists, their creation and the activation that
// makes a session or a term the school's current one.
void registerAcademicPeriodRoutes(Router &router);
