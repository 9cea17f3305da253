#pragma once

class Router;
class SignInSessions;
class TokenSigner;

// Sign-in, token refresh, sign-out, the signed-in user's own record and password change,
// and the password-recovery paths that are public on the server.
void registerAuthRoutes(Router &router, const TokenSigner &tokens, const SignInSessions &sessions);
