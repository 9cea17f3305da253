#include "http/apiserver.h"

#include "auth/hashingslots.h"
#include "auth/installationsecret.h"
#include "auth/signinsessions.h"
#include "auth/signinthrottle.h"
#include "auth/tokensigner.h"
#include "http/gatedhttpserver.h"
#include "http/httperror.h"
#include "http/idempotentwrites.h"
#include "http/ratelimiter.h"
#include "http/reply.h"
#include "http/replycache.h"
#include "http/router.h"
#include "http/serverlog.h"
#include "routes/academicperiodroutes.h"
#include "routes/academicroutes.h"
#include "routes/activitylogroutes.h"
#include "routes/admissionroutes.h"
#include "routes/attendanceroutes.h"
#include "routes/authroutes.h"
#include "routes/branchroutes.h"
#include "routes/calendarroutes.h"
#include "routes/classroutes.h"
#include "routes/complaintroutes.h"
#include "routes/expenseroutes.h"
#include "routes/feeroutes.h"
#include "routes/financeroutes.h"
#include "routes/inventoryroutes.h"
#include "routes/noticeroutes.h"
#include "routes/paymentgateway.h"
#include "routes/peopleroutes.h"
#include "routes/resultroutes.h"
#include "routes/schoolinforoutes.h"
#include "routes/schoolroutes.h"
#include "routes/scoresheetroutes.h"
#include "routes/settingsroutes.h"
#include "routes/staffroutes.h"
#include "routes/studentroutes.h"
#include "routes/subjectroutes.h"
#include "routes/subscriptionroutes.h"
#include "routes/timetableroutes.h"
#include "routes/uploadroutes.h"
#include "storage/connectionpool.h"
#include "storage/migrations.h"

#include <QDir>
#include <QFile>

#include <httplib.h>

#include <memory>
#include <mutex>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(serverLog, "[server]", QtInfoMsg)

namespace {

// Large enough for any JSON write or a spreadsheet upload, small enough that a
// hostile body cannot exhaust memory.
constexpr size_t PayloadLimit = 8 * 1024 * 1024;
// Two Argon2id hashes at once (128 MiB) keep both cores busy; more sign-ins may wait their
// turn briefly, but never more than half of the workers.
constexpr int ConcurrentHashes = 2;
constexpr int WaitingHashes = 16;
constexpr std::chrono::seconds HashingPatience(3);

QString defaultMessage(int status)
{
    switch (status) {
    case 400:
        return u"The request could not be read."_s;
    case 404:
        return u"There is no such resource."_s;
    case 405:
        return u"This method is not allowed here."_s;
    case 413:
        return u"The request body is too large (the limit is 8 MiB)."_s;
    case 414:
        return u"The request address is too long."_s;
    default:
        return status >= 500 ? u"The server could not complete the request."_s
                             : u"The request was refused."_s;
    }
}

// Qt sends a write without a body (an activation, say) with no Content-Length at all, which
// cpp-httplib refuses as unreadable; with neither a length nor chunks it has no body, so say so.
// The request object is ours to change: cpp-httplib only hands it over as const.
void acceptMissingLength(const httplib::Request &request)
{
    const bool carriesBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    if (carriesBody && !request.has_header("Content-Length") && !request.has_header("Transfer-Encoding"))
        const_cast<httplib::Request &>(request).headers.emplace("Content-Length", "0");
}

// Byte ranges are for files; an API reply is answered whole. cpp-httplib would otherwise
// answer each range of a multi-range request with its own copy of the reply.
void ignoreRanges(const httplib::Request &request)
{
    auto &writable = const_cast<httplib::Request &>(request);
    writable.ranges.clear();
    writable.headers.erase("Range");
}

// The benchmark's floor for a list: the bytes of the list's reply, read from a file once and
// then answered from memory behind the same token check, so that a list's figure against
// it measures the query and the JSON building alone.
void registerFloorReply(Router &router, const QString &file)
{
    auto bytes = std::make_shared<std::pair<std::mutex, QByteArray>>();
    router.get("/floor-reply", Access::signedIn(), [file, bytes](RequestContext &) {
        const std::lock_guard lock(bytes->first);
        if (bytes->second.isEmpty()) {
            QFile reply(file);
            if (reply.open(QIODevice::ReadOnly))
                bytes->second = reply.readAll();
        }
        if (bytes->second.isEmpty())
            throw HttpError(404, u"There is no floor reply to serve."_s);
        return Reply::okEncoded(bytes->second);
    });
}

} // namespace

QString ApiServer::databasePath(const QString &dataDir)
{
    return QDir(dataDir).filePath(u"quillory.db"_s);
}

ApiServer::ApiServer(const ServerOptions &options)
    : m_server(std::make_unique<GatedHttpServer>(GatedHttpServer::Limits {}))
{
    if (!QDir().mkpath(options.dataDir))
        throw std::runtime_error("cannot create the data directory " + options.dataDir.toStdString());
    m_pool = std::make_unique<ConnectionPool>(databasePath(options.dataDir));
    const QByteArray secret = InstallationSecret::loadOrCreate(options.dataDir);
    m_tokens
        = std::make_unique<TokenSigner>(secret, options.accessTokenLifetime, options.refreshTokenLifetime);
    m_sessions = std::make_unique<SignInSessions>(*m_tokens);
    m_throttle = std::make_unique<SignInThrottle>(options.signInFailureWindow);
    m_applications = std::make_unique<RateLimiter>(RateLimiter::Rule { options.applicationsPerMinute });
    m_hashing = std::make_unique<HashingSlots>(ConcurrentHashes, WaitingHashes, HashingPatience);
    m_writes = std::make_unique<IdempotentWrites>(secret);
    m_replies = std::make_unique<ReplyCache>();
    {
        ConnectionPool::Lease database = m_pool->acquire();
        Migrations::apply(*database);
    }
    m_server->set_payload_max_length(PayloadLimit);
    installErrorReplies();

    // The probe answers outside the versioned prefix too, so a bare origin can be checked.
    const auto probe = [](const httplib::Request &, httplib::Response &response) {
        Reply::ok({ { u"message"_s, u"ok"_s } }).writeTo(response);
    };
    m_server->Get("/test", probe);
    m_server->Get(std::string(Router::Prefix) + "/test", probe);

    Router router(*m_server, { *m_pool, *m_tokens, *m_writes, *m_replies });
    registerAuthRoutes(router, *m_tokens, *m_sessions, { *m_throttle, *m_hashing });
    registerSchoolRoutes(router);
    registerSettingsRoutes(router);
    registerSchoolInfoRoutes(router, { *m_throttle, *m_hashing });
    registerAcademicPeriodRoutes(router);
    registerAcademicRoutes(router);
    registerSubjectRoutes(router);
    registerClassRoutes(router);
    registerTimetableRoutes(router);
    registerPeopleRoutes(router);
    registerAttendanceRoutes(router);
    registerStudentRoutes(router);
    registerFinanceRoutes(router);
    registerFeeRoutes(router);
    registerExpenseRoutes(router);
    registerSubscriptionRoutes(router);
    PaymentGateway::registerCheckout(*m_server, *m_pool);
    registerInventoryRoutes(router);
    registerNoticeRoutes(router);
    registerCalendarRoutes(router);
    registerUploadRoutes(router, *m_server, *m_pool, QDir(options.dataDir).filePath(u"uploads"_s));
    registerComplaintRoutes(router);
    registerActivityLogRoutes(router);
    registerBranchRoutes(router);
    registerScoreSheetRoutes(router);
    registerResultRoutes(router);
    registerStaffRoutes(router, *m_hashing);
    registerAdmissionRoutes(router, *m_applications);
    if (!options.floorReplyFile.isEmpty())
        registerFloorReply(router, options.floorReplyFile);
}

ApiServer::~ApiServer() = default;

void ApiServer::installErrorReplies()
{
    // A path under the prefix that needs a token and has none (or a bad one) is refused
    // before routing, so unknown paths do not reveal themselves to strangers.
    m_server->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        acceptMissingLength(request);
        ignoreRanges(request);
        const bool versioned = request.path.rfind(Router::Prefix, 0) == 0;
        if (!versioned || Router::isPublicPath(request.path)
            || m_tokens->verify(bearerToken(request), TokenKind::Access))
            return httplib::Server::HandlerResponse::Unhandled;
        Reply::failure(401, u"Your session has expired. Please sign in again."_s).writeTo(response);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Fills in a `message` for the refusals the HTTP layer makes itself (unknown path,
    // body too large, unreadable request); replies that already carry one stay as they are.
    const httplib::Server::HandlerWithResponse fillInMessage
        = [](const httplib::Request &, httplib::Response &response) {
              if (!response.body.empty())
                  return httplib::Server::HandlerResponse::Unhandled;
              Reply::failure(response.status, defaultMessage(response.status)).writeTo(response);
              return httplib::Server::HandlerResponse::Handled;
          };
    m_server->set_error_handler(fillInMessage);
    m_server->set_exception_handler(
        [](const httplib::Request &request, httplib::Response &response, std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &error) {
                qCCritical(serverLog) << "unexpected failure on" << request.method.c_str()
                                      << request.path.c_str() << ":" << error.what();
            } catch (...) {
                qCCritical(serverLog)
                    << "unexpected failure on" << request.method.c_str() << request.path.c_str();
            }
            Reply::failure(500, defaultMessage(500)).writeTo(response);
        });
}

int ApiServer::bind(const QString &host, int port)
{
    const std::string address = host.toStdString();
    const int bound = port == 0 ? m_server->bind_to_any_port(address)
                                : (m_server->bind_to_port(address, port) ? port : -1);
    if (bound > 0)
        m_server->widenBacklog();
    return bound;
}

bool ApiServer::listen()
{
    const bool listened = m_server->listen_after_bind();
    m_server->finish();
    return listened;
}

void ApiServer::stop()
{
    m_server->stop();
}

bool ApiServer::isRunning() const
{
    return m_server->is_running();
}
