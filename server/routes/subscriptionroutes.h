#pragma once

class Router;

// The school's subscription to the service: its plan, coverage and price (worked out here), the
// plans on offer, its payment history, a checkout for the next period and its verification.
void registerSubscriptionRoutes(Router &router);
