#include "http/gatedhttpserver.h"

#include "http/requeststream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// cpp-httplib's own threads only pass each accepted connection on to the gate.
constexpr size_t AcceptThreads = 2;
constexpr int Backlog = 1024;

void closeConnection(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

} // namespace

GatedHttpServer::GatedHttpServer(Limits limits)
    : m_limits(limits)
    , m_workers(std::make_unique<httplib::ThreadPool>(limits.workers))
    , m_gate({ limits.headDeadline, limits.idleTime, limits.maxHeadBytes },
             [this](int socket, std::string received) {
                 m_workers->enqueue([this, socket, received = std::move(received)]() mutable {
                     serve(socket, std::move(received));
                 });
             })
{
    new_task_queue = [] { return new httplib::ThreadPool(AcceptThreads); };
}

GatedHttpServer::~GatedHttpServer()
{
    finish();
}

void GatedHttpServer::widenBacklog()
{
    // Listening again on a listening socket only changes its backlog.
    ::listen(svr_sock_, Backlog);
}

void GatedHttpServer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_gate.stop();
    m_workers->shutdown();
}

bool GatedHttpServer::process_and_close_socket(socket_t socket)
{
    // A reply goes out as its head and then its body; with Nagle's algorithm the body
    // would wait for the client's delayed acknowledgement of the head.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_gate.adopt(socket, {}, false);
    return true;
}

void GatedHttpServer::serve(int socket, std::string received)
{
    RequestStream stream(socket, std::move(received), m_limits.waitLimit);
    stream.setReadDeadline(RequestStream::Clock::now() + m_limits.requestDeadline);
    bool closeRequested = false;
    const bool answered = process_request(stream, !is_running(), closeRequested, [](httplib::Request &) {});
    if (!answered || closeRequested || !is_running()) {
        closeConnection(socket);
        return;
    }
    m_gate.adopt(socket, stream.takeUnread(), true);
}
