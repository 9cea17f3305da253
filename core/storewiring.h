#pragma once

class ApiClient;
class AuthStore;
class SchoolStore;

// The API client knows nothing of the stores; what it learns about the
// connection and the session reaches them through these connections.
void connectApiClientToStores(ApiClient &api, SchoolStore &school, AuthStore &auth);
