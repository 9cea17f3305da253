#pragma once

class Router;

// School fees: the fee schedules, the payment transactions with their totals, a payment started
// for a student, the verification of a payment reference with the gateway, and receipts.
void registerFeeRoutes(Router &router);
