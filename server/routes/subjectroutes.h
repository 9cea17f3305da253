#pragma once

class Router;

// The curriculum's writes: subjects (one at a time and in bulk), their status, and
// allocations of a subject to a class arm and a teacher for a session and term.
void registerSubjectRoutes(Router &router);
