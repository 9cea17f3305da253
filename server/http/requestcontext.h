#pragma once

#include "auth/principal.h"
#include "http/jsonbody.h"
#include "http/listquery.h"

#include <QString>

#include <optional>

class Database;
namespace httplib {
struct Request;
}

// Everything a route handler may use for one request: the request, a database
// connection of its own, and who is asking (none on public paths).
class RequestContext final
{
public:
    RequestContext(const httplib::Request &request, Database &database, std::optional<Principal> principal);

    const httplib::Request &request() const { return m_request; }
    Database &database() const { return m_database; }
    const Principal &principal() const;

    // A query parameter, empty when absent.
    QString parameter(const char *name) const;
    // The text matched by the route pattern's capture group `index` (1 for the first).
    QString pathPart(size_t index) const;
    ListQuery list(int defaultLimit) const;
    JsonBody body() const;

private:
    const httplib::Request &m_request;
    Database &m_database;
    std::optional<Principal> m_principal;
};
