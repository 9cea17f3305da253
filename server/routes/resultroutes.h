#pragma once

class Router;

// Generated results: their list (the whole school's, or one class's for one term), their
// generation from the saved score sheets, and the comments written on a report card.
void registerResultRoutes(Router &router);
