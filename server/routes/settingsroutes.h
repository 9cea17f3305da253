#pragma once

class Router;

// The school's academic settings: the exam portals of each term, the number of
// continuous assessments, branches, the ranking method and the grading scale.
void registerSettingsRoutes(Router &router);
