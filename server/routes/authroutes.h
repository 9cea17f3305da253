#pragma once

class Router;
class TokenSigner;

// Sign-in, token refresh, the signed-in user's own record and password change,
// and the password-recovery paths that are public on the server.
void registerAuthRoutes(Router &router, const TokenSigner &tokens);
