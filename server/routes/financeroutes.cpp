#include "routes/financeroutes.h"

#include "http/router.h"

// The fee, payment and expense lists moved to feeroutes.cpp and expenseroutes.cpp.
void registerFinanceRoutes(Router &) { }
