#pragma once

class HashingSlots;
class Router;

// The staff directory's writes: new members one at a time or from a spreadsheet, edits,
// activation and password resets, each within the manager rules of StaffRules.
void registerStaffRoutes(Router &router, HashingSlots &hashing);
