#pragma once

#include "http/connectiongate.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

// cpp-httplib's server with connections kept off the workers until a whole request head has
// arrived. cpp-httplib itself gives each connection a worker from accept to close, with a
// time-out per read and no deadline for a head, so a handful of clients sending a byte now
// and then would hold every worker. Here the connection gate waits for heads on one thread,
// and a worker serves one request and hands the connection back.
class GatedHttpServer final : public httplib::Server
{
public:
    struct Limits
    {
        size_t workers = 32;
        std::chrono::milliseconds headDeadline = std::chrono::seconds(10);
        std::chrono::milliseconds idleTime = std::chrono::seconds(5);
        // For all of a request's reading once its head is in: the body of a slow upload.
        std::chrono::milliseconds requestDeadline = std::chrono::seconds(30);
        // For any one wait to read or write.
        std::chrono::milliseconds waitLimit = std::chrono::seconds(5);
        size_t maxHeadBytes = 64 * 1024;
    };

    explicit GatedHttpServer(Limits limits);
    ~GatedHttpServer() override;

    // After binding: lets many connections wait to be accepted. cpp-httplib listens with a
    // backlog of 5, so a burst of clients would otherwise see their connections refused and
    // retried seconds later.
    void widenBacklog();
    // Once listening has ended: serves the requests already under way, then closes every
    // connection.
    void finish();

private:
    bool process_and_close_socket(socket_t socket) override;
    void serve(int socket, std::string received);

    Limits m_limits;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    ConnectionGate m_gate;
    bool m_finished = false;
};
