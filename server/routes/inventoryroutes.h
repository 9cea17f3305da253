#pragma once

class Router;

// The stock register: items, their restocks and issues, and the movements they leave.
void registerInventoryRoutes(Router &router);
