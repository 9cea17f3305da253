#pragma once

class Router;

// A class arm's week for a session and term: read it, and replace all its slots at once.
void registerTimetableRoutes(Router &router);
