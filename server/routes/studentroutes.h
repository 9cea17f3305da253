#pragma once

class Router;

// The student directory: the list, enrolment one by one or from a sheet, edits, status,
// promotion, graduation and portal password resets.
void registerStudentRoutes(Router &router);
