#pragma once

class Router;

// The writes of the classes screen: class arms one at a time or in bulk, their edits and
// deletions, and form-master assignments.
void registerClassRoutes(Router &router);
