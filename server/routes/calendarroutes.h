#pragma once

class Router;

// The school calendar: dated events, read by every member of staff, written by the administration.
void registerCalendarRoutes(Router &router);
