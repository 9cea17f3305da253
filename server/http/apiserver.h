#pragma once

#include <QString>

#include <chrono>
#include <memory>

class ConnectionPool;
class GatedHttpServer;
class HashingSlots;
class IdempotentWrites;
class RateLimiter;
class ReplyCache;
class SignInSessions;
class SignInThrottle;
class TokenSigner;

struct ServerOptions
{
    QString dataDir;
    std::chrono::seconds accessTokenLifetime = std::chrono::minutes(15);
    std::chrono::seconds refreshTokenLifetime = std::chrono::hours(24 * 30);
    // How long failed sign-ins count against an account and an address.
    std::chrono::seconds signInFailureWindow = std::chrono::minutes(15);
    // How many applications one client address may send through the public form per minute.
    int applicationsPerMinute = 5;
    // For benchmarks: a file whose bytes GET /floor-reply answers from memory.
    QString floorReplyFile;
};

// The School API server over one data directory: opens (and migrates) its database,
// loads or makes its signing key, and serves the routes until stop() is called.
class ApiServer final
{
public:
    // Throws std::runtime_error (or StorageError) when the data directory is unusable.
    explicit ApiServer(const ServerOptions &options);
    ~ApiServer();
    ApiServer(const ApiServer &) = delete;
    ApiServer &operator=(const ApiServer &) = delete;

    // Binds the address; port 0 picks a free port. Returns the port, or -1 on failure.
    int bind(const QString &host, int port);
    // Serves until stop(); requests already being handled are finished first.
    bool listen();
    // May be called from any thread; does nothing unless isRunning().
    void stop();
    bool isRunning() const;

    static QString databasePath(const QString &dataDir);

private:
    void installErrorReplies();

    std::unique_ptr<ConnectionPool> m_pool;
    std::unique_ptr<TokenSigner> m_tokens;
    std::unique_ptr<SignInSessions> m_sessions;
    std::unique_ptr<SignInThrottle> m_throttle;
    std::unique_ptr<RateLimiter> m_applications;
    std::unique_ptr<HashingSlots> m_hashing;
    std::unique_ptr<IdempotentWrites> m_writes;
    std::unique_ptr<ReplyCache> m_replies;
    std::unique_ptr<GatedHttpServer> m_server;
};
