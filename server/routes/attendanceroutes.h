#pragma once

class Router;

// The daily class registers: the classes a teacher keeps, a register to read and save,
// and a class's attendance over a range of days.
void registerAttendanceRoutes(Router &router);
