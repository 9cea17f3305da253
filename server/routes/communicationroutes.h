#pragma once

class Router;

// The complaints desk.
void registerCommunicationRoutes(Router &router);
