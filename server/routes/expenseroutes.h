#pragma once

class Router;

// The school's expenses: the ledger with its totals, recording and editing an expense, and the
// heads' approval or rejection of a pending one.
void registerExpenseRoutes(Router &router);
