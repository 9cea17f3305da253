#pragma once

#include "routes/authroutes.h"

class Router;

// What a school keeps about itself and its people keep about themselves: the staff
// member's picture, the school's information and logo, and its settlement accounts.
void registerSchoolInfoRoutes(Router &router, PasswordChecks checks);
