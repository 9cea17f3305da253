#pragma once

class Router;

// Generated results and the attendance registers.
void registerAssessmentRoutes(Router &router);
