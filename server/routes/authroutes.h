#pragma once

class HashingSlots;
class Router;
class SignInSessions;
class SignInThrottle;
class TokenSigner;

// What the routes that check passwords share.
struct PasswordChecks
{
    SignInThrottle &throttle;
    HashingSlots &hashing;
};

// Sign-in, token refresh, sign-out, the signed-in user's own record and password change,
// and the password-recovery paths that are public on the server.
void registerAuthRoutes(Router &router, const TokenSigner &tokens, const SignInSessions &sessions,
                        PasswordChecks checks);
