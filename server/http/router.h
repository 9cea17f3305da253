#pragma once

#include "audit/activitylog.h"
#include "http/reply.h"
#include "http/requestcontext.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class ConnectionPool;
class IdempotentWrites;
class ReplyCache;
class TokenSigner;
namespace httplib {
class Server;
}

// Who may call a route: anybody, any signed-in staff member, or only some roles. A staff
// member still on a temporary password reaches only the routes the password change needs.
struct Access
{
    enum class Kind { Public, SignedIn, Roles };
    Kind kind = Kind::SignedIn;
    QStringList roles;
    bool withTemporaryPassword = false;
    // The reply depends on the caller's school and the request alone, never on who asks,
    // so one built reply may answer everyone of the school until the next write.
    bool sameForTheSchool = false;

    static Access anybody() { return { Kind::Public, {}, true, false }; }
    static Access signedIn() { return { Kind::SignedIn, {}, false, false }; }
    static Access onlyRoles(QStringList roles) { return { Kind::Roles, std::move(roles), false, false }; }
    static Access signedInWithTemporaryPassword() { return { Kind::SignedIn, {}, true, false }; }
    Access sameReplyForTheSchool() const
    {
        Access shared = *this;
        shared.sameForTheSchool = true;
        return shared;
    }
};

// What the routes share; owned by the server and outliving every request.
struct RouteServices
{
    ConnectionPool &pool;
    const TokenSigner &tokens;
    const IdempotentWrites &writes;
    ReplyCache &replies;
};

// Registers the routes under /api/v1 and gives every handler the same treatment:
// the token check (401), the role check (403), a pooled connection, a signed-in write
// with an Idempotency-Key applied at most once, a school-wide reply built once per write, an entry in the
// school's activity log for every signed-in write (refused ones too, never a repeat answered from
// before), and the conversion of refusals and failures into JSON replies with a `message`.
class Router final
{
public:
    using Handler = std::function<Reply(RequestContext &)>;

    static constexpr const char *Prefix = "/api/v1";

    Router(httplib::Server &server, RouteServices services);

    void get(const std::string &pattern, Access access, Handler handler);
    void post(const std::string &pattern, Access access, Handler handler);
    void put(const std::string &pattern, Access access, Handler handler);
    void patch(const std::string &pattern, Access access, Handler handler);
    void remove(const std::string &pattern, Access access, Handler handler);

    // The paths the client sends without a token; checked before any route runs.
    static bool isPublicPath(const std::string &path);

private:
    void addWrite(const char *method, const std::string &pattern, Access access, Handler handler);
    // A route that changes data (it has a `write`) empties the reply cache once it has run.
    std::function<void(const httplib::Request &, httplib::Response &)>
    wrap(Access access, Handler handler, std::optional<ActivityLog::WriteRoute> write);
    static Reply sharedReply(ReplyCache &replies, const httplib::Request &request, RequestContext &context,
                             const Handler &handler);
    static Reply dispatch(const RouteServices &services, const httplib::Request &request,
                          const Access &access, const Handler &handler,
                          const std::optional<ActivityLog::WriteRoute> &write);
    // Everything after the token check, with refusals turned into replies.
    static Reply answer(const RouteServices &services, const httplib::Request &request, const Access &access,
                        const Handler &handler, RequestContext &context);

    httplib::Server &m_server;
    RouteServices m_services;
};

// The bearer token of a request, empty when there is none.
QString bearerToken(const httplib::Request &request);
// The address of the client: the peer's, or behind a reverse proxy on this machine the last
// address the proxy added to X-Forwarded-For.
QString clientAddress(const httplib::Request &request);
