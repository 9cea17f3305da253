#pragma once

class Router;

// Notices and the school calendar.
void registerCommunicationRoutes(Router &router);
