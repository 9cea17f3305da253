#pragma once

class Database;
class SeedRandom;
struct DemoSchool;

// The payment gateway's side of the demo school's money, so verification can be tried at once:
// each fee payment's gateway entry (paid and credited, paid but not yet verified, abandoned,
// one paid with the wrong amount, some still at the checkout), and the school's subscription
// with its payment history.
namespace DemoPaymentSeeder {

void seed(Database &database, SeedRandom &random, const DemoSchool &school);

} // namespace DemoPaymentSeeder
