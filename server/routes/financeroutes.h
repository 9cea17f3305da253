#pragma once

class Router;

// Fee schedules, payment transactions, expenses and the inventory.
void registerFinanceRoutes(Router &router);
