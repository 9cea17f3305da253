#pragma once

class Router;

// The notice board: notices to the whole school, to students, to staff or to one class.
void registerNoticeRoutes(Router &router);
