#pragma once

class Router;

// The score sheet of one allocation (a subject taught in a class arm for one term): its
// students with their saved scores, and the save that replaces the sheet as a whole.
void registerScoreSheetRoutes(Router &router);
