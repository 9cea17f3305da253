#pragma once

class Router;

// Notices, the complaints desk and the school calendar.
void registerCommunicationRoutes(Router &router);
