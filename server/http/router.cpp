/*
 * Registers routes with cpp-httplib and takes each request from sign-in to reply. The wrapped
 * handler calls dispatch, which leases a database connection, loads who is asking and records
 * writes in the activity log. It calls answer, which checks rights and then picks the shared reply
 * cache, the idempotent path or the plain handler. HttpError becomes a reply in answer,
 * StorageError in dispatch. After a write route the shared cache is emptied.
 */
#include "http/router.h"

#include "auth/tokensigner.h"
#include "http/httperror.h"
#include "http/idempotentwrites.h"
#include "http/replycache.h"
#include "http/serverlog.h"
#include "storage/connectionpool.h"
#include "storage/storageerror.h"

#include <httplib.h>

#include <array>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::array<std::string_view, 7> PublicPathParts = {
    "/staff/login",
    "/staff/forget-password",
    "/staff/verify-email-otp",
    "/staff/reset-password",
    "/staff/refresh-access-token",
    "/staff/logout",
    "/public",
};

} // namespace

QString bearerToken(const httplib::Request &request)
{
    const QString header = QString::fromStdString(request.get_header_value("Authorization")).trimmed();
    if (!header.startsWith(u"bearer "_s, Qt::CaseInsensitive))
        return {};
    // The prefix with its space is 7 characters long, so "Bearer abc" gives "abc". A missing
    // header or another scheme has already returned an empty text.
    return header.mid(7).trimmed();
}

QString clientAddress(const httplib::Request &request)
{
    const QString peer = QString::fromStdString(request.remote_addr);
    // The third form is how an IPv4 loopback connection appears on an IPv6 socket. From any other
    // peer the forwarded header is ignored.
    const bool fromThisMachine = peer == u"127.0.0.1"_s || peer == u"::1"_s || peer == u"::ffff:127.0.0.1"_s;
    if (!fromThisMachine || !request.has_header("X-Forwarded-For"))
        return peer;
    // Only the last hop is the proxy's own word; earlier entries are whatever the client sent.
    const QString forwarded = QString::fromStdString(request.get_header_value("X-Forwarded-For"));
    const QString last = forwarded.section(u',', -1).trimmed();
    // A header of "a, b" gives "b"; one that ends in a comma has an empty last part and falls back
    // to the peer.
    return last.isEmpty() ? peer : last;
}

Router::Router(httplib::Server &server, RouteServices services)
    : m_server(server)
    , m_services(services)
{ }

bool Router::isPublicPath(const std::string &path)
{
    if (path == "/test" || path == std::string(Prefix) + "/test")
        return true;
    for (std::string_view part : PublicPathParts) {
        if (path.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void Router::get(const std::string &pattern, Access access, Handler handler)
{
    // No write route is passed, so reads are neither recorded nor do they empty the cache.
    m_server.Get(Prefix + pattern, wrap(std::move(access), std::move(handler), std::nullopt));
}

void Router::post(const std::string &pattern, Access access, Handler handler)
{
    addWrite("POST", pattern, std::move(access), std::move(handler));
}

void Router::put(const std::string &pattern, Access access, Handler handler)
{
    addWrite("PUT", pattern, std::move(access), std::move(handler));
}

void Router::patch(const std::string &pattern, Access access, Handler handler)
{
    addWrite("PATCH", pattern, std::move(access), std::move(handler));
}

void Router::remove(const std::string &pattern, Access access, Handler handler)
{
    addWrite("DELETE", pattern, std::move(access), std::move(handler));
}

// The single way in for all four write methods, so that each gets a log description. That is made
// from the bare pattern, without the prefix.
void Router::addWrite(const char *method, const std::string &pattern, Access access, Handler handler)
{
    auto wrapped = wrap(std::move(access), std::move(handler), ActivityLog::describeRoute(method, pattern));
    const std::string path = Prefix + pattern;
    const std::string_view verb(method);
    if (verb == "POST")
        m_server.Post(path, std::move(wrapped));
    else if (verb == "PUT")
        m_server.Put(path, std::move(wrapped));
    else if (verb == "PATCH")
        m_server.Patch(path, std::move(wrapped));
    else
        m_server.Delete(path, std::move(wrapped));
}

// The copied services still refer to the one shared ReplyCache, which must therefore outlive the
// server's handlers.
std::function<void(const httplib::Request &, httplib::Response &)>
Router::wrap(Access access, Handler handler, std::optional<ActivityLog::WriteRoute> write)
{
    // The router itself lives only while routes are registered: the handlers keep
    // what they need (owned by the server) and nothing of the router.
    return [services = m_services, access = std::move(access), handler = std::move(handler),
            write = std::move(write)](const httplib::Request &request, httplib::Response &response) {
        // writeTo just fills the response; cpp-httplib sends it after this lambda returns. The
        // cache is thus emptied before the client sees the answer and fetches a list again.
        dispatch(services, request, access, handler, write).writeTo(response);
        // Whatever the outcome: a refused write changed nothing, and emptying is cheap.
        if (write)
            services.replies.invalidate();
    };
}

// Fit for handlers whose answer depends on nothing but the school and the address asked for: the
// first caller's reply goes to colleagues too. Rights are checked in answer before this is
// reached, so a kept reply is no way round them.
Reply Router::sharedReply(ReplyCache &replies, const httplib::Request &request, RequestContext &context,
                          const Handler &handler)
{
    // The target includes the query string, so page=1 and page=2 are kept apart, and the school id
    // keeps schools apart.
    const std::string key = context.principal().schoolId().toStdString() + ' ' + request.target;
    if (QByteArray kept = replies.find(key); !kept.isEmpty())
        return Reply::okEncoded(std::move(kept));
    // Taken before the handler reads: a write that lands meanwhile makes this reply unservable.
    const quint64 generation = replies.generation();
    Reply reply = handler(context);
    // Other statuses are not kept, so the next request runs the handler again.
    if (reply.status == 200) {
        // Encoded once for both uses: writeTo sends these same bytes. If store drops them as
        // outdated, this client still gets its reply.
        reply.encoded = reply.encode();
        replies.store(key, generation, reply.encoded);
    }
    return reply;
}

Reply Router::dispatch(const RouteServices &services, const httplib::Request &request, const Access &access,
                       const Handler &handler, const std::optional<ActivityLog::WriteRoute> &write)
{
    try {
        // Taken before the sign-in check because loading the principal needs it, and inside the
        // try so that a StorageError here also becomes a 503.
        ConnectionPool::Lease database = services.pool.acquire();
        std::optional<Principal> principal;
        if (access.kind != Access::Kind::Public) {
            const std::optional<TokenClaims> claims
                = services.tokens.verify(bearerToken(request), TokenKind::Access);
            if (claims)
                principal = Principal::load(*database, *claims);
            // A token that fails verification and claims that load no principal get the same
            // answer.
            if (!principal)
                return Reply::failure(401, u"Your session has expired. Please sign in again."_s);
        }
        // Reads are not recorded, and a public write has no staff member to record it under.
        if (!principal || !write) {
            RequestContext context(request, *database, std::move(principal));
            return answer(services, request, access, handler, context);
        }
        // Filled now because the principal is moved into the context below and must not be read
        // here afterwards.
        ActivityLog::Entry entry {
            principal->schoolId(), principal->staffId(), write->module, write->action, {}, false
        };
        bool applied = false;
        // Notes whether the handler really ran: IdempotentWrites::run returns a stored reply
        // without calling it. Capturing locals by reference works because answer finishes before
        // they go.
        const Handler watched = [&handler, &applied](RequestContext &context) {
            applied = true;
            return handler(context);
        };
        RequestContext context(request, *database, std::move(principal));
        Reply reply = answer(services, request, access, watched, context);
        // A first send answered 201 has applied set and is recorded. Its repeat is also 201 but
        // with applied unset, so it is skipped. A 403 given before the handler runs is recorded as
        // a failed attempt.
        entry.succeeded = reply.status >= 200 && reply.status <= 299;
        // A repeat answered with the reply kept from its first send did nothing new.
        if (applied || !entry.succeeded) {
            entry.details = ActivityLog::detailsOf(*write, reply, request);
            ActivityLog::record(*database, entry);
        }
        return reply;
    } catch (const StorageError &failure) {
        // The cause goes to the log, while the client gets a general message.
        qCCritical(serverLog) << "storage failure on" << request.method.c_str() << request.path.c_str() << ":"
                              << failure.what();
        return Reply::failure(503, u"The server's storage is not available right now. Please try again."_s);
    }
}

// The order matters: both rights checks come before the cache and the idempotent path, so a
// refused request neither receives a kept reply nor uses up its key.
Reply Router::answer(const RouteServices &services, const httplib::Request &request, const Access &access,
                     const Handler &handler, RequestContext &context)
{
    try {
        // Guards each use of the principal, which a public route does not have. The role check
        // needs no such guard, as its kind is not Public.
        const bool signedIn = access.kind != Access::Kind::Public;
        // Somebody with a temporary password gets through only where the route allows it, such as
        // the one for choosing a new password would need.
        if (signedIn && context.principal().mustChangePassword() && !access.withTemporaryPassword)
            return Reply::failure(403, u"Choose a new password before doing anything else."_s);
        if (access.kind == Access::Kind::Roles && !context.principal().hasAnyRole(access.roles))
            return Reply::failure(403, u"Your role does not allow you to do this."_s);
        // Keys belong to a staff member: public writes (sign-in and the like) have nobody to
        // keep them for, and a sign-in reply holds tokens that must not be stored.
        if (signedIn && access.sameForTheSchool)
            return sharedReply(services.replies, request, context, handler);
        // Without the header a signed-in write runs directly, and sending it again applies it
        // again.
        return signedIn && IdempotentWrites::applies(request) ? services.writes.run(context, handler)
                                                              : handler(context);
    } catch (const HttpError &refusal) {
        // Catches refusals from the handler as well as those about the key itself, thrown by
        // IdempotentWrites::run.
        return Reply::failure(refusal.status(), refusal.message());
    }
}
