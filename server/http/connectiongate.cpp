/*
 * Passes each connection from the thread that calls adopt() to a single gate thread, which
 * collects its bytes until the request head is whole. adopt() queues the socket in m_arrivals
 * under the mutex and wakes the thread; run() moves it to m_waiting, which needs no lock because
 * no other thread touches it until stop() has joined. From there a socket is either handed to
 * m_ready or closed. m_ready runs on the gate thread, so a slow callback holds up all other
 * waiting connections.
 */
#include "http/connectiongate.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace {

// Often enough that a deadline is kept to within a fraction of a second.
constexpr int SweepIntervalMs = 250;

} // namespace

ConnectionGate::ConnectionGate(Limits limits, Ready ready)
    : m_limits(limits)
    , m_ready(std::move(ready))
    , m_epoll(epoll_create1(EPOLL_CLOEXEC))
    , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_epoll < 0 || m_wake < 0)
        throw std::runtime_error("cannot set up the connection gate");
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_wake;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    // Started last, because run() uses both descriptors and the wake registration at once.
    m_thread = std::thread([this] { run(); });
}

ConnectionGate::~ConnectionGate()
{
    // The thread must have ended before its descriptors are closed, or it could wait on a number
    // that has been reused.
    stop();
    ::close(m_wake);
    ::close(m_epoll);
}

bool ConnectionGate::holdsHead(const std::string &received)
{
    // Searches everything received so far, so an ending split across two reads is still found.
    return received.find("\r\n\r\n") != std::string::npos;
}

void ConnectionGate::adopt(int socket, std::string received, bool keptAlive)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_stopped) {
            // A new connection has no bytes either, but gets the head deadline; the idle time is
            // for kept-alive ones.
            const auto limit = keptAlive && received.empty() ? m_limits.idleTime : m_limits.headDeadline;
            m_arrivals.push_back(
                { socket, Waiting { std::move(received), Clock::now() + limit, keptAlive } });
            // The eventfd adds up writes, so several arrivals may share one wake-up; run() takes
            // the whole queue each time.
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
            return;
        }
    }
    close(socket);
}

void ConnectionGate::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    }
    // Joining means stop() must not be called from m_ready, which runs on this very thread.
    // Afterwards both containers can be emptied without the lock, since adopt() no longer queues
    // anything.
    m_thread.join();
    for (const auto &[socket, waiting] : m_waiting)
        close(socket);
    m_waiting.clear();
    for (const auto &[socket, waiting] : m_arrivals)
        close(socket);
    m_arrivals.clear();
}

void ConnectionGate::run()
{
    std::array<epoll_event, 64> events {};
    for (;;) {
        const int count = epoll_wait(m_epoll, events.data(), int(events.size()), SweepIntervalMs);
        std::vector<std::pair<int, Waiting>> arrivals;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
            // Swapped out so that m_ready runs without the mutex held and may itself lead to
            // adopt().
            arrivals.swap(m_arrivals);
        }
        for (auto &[socket, waiting] : arrivals) {
            // A kept-alive connection may bring its next request head along already.
            if (holdsHead(waiting.received)) {
                m_ready(socket, std::move(waiting.received));
                continue;
            }
            epoll_event event {};
            // Level-triggered, so bytes that came in before the registration are still reported by
            // the next wait.
            event.events = EPOLLIN | EPOLLRDHUP;
            event.data.fd = socket;
            if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &event) != 0) {
                close(socket);
                continue;
            }
            m_waiting.emplace(socket, std::move(waiting));
        }
        for (int i = 0; i < count; ++i) {
            const int socket = events[size_t(i)].data.fd;
            if (socket == m_wake) {
                uint64_t drained = 0;
                [[maybe_unused]] const auto read = ::read(m_wake, &drained, sizeof drained);
                continue;
            }
            const auto found = m_waiting.find(socket);
            if (found == m_waiting.end())
                continue;
            if (!receive(socket, found->second)) {
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
                m_waiting.erase(found);
                close(socket);
            } else if (holdsHead(found->second.received)) {
                // Deregistered before the handover, so the gate stops reading a socket that now
                // belongs to the receiver.
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
                std::string received = std::move(found->second.received);
                m_waiting.erase(found);
                m_ready(socket, std::move(received));
            }
        }
        // Runs after the reads, so a head completed in this round is passed on even if its
        // deadline has just gone by. The wait's timeout brings the loop here when no socket stirs.
        expire(Clock::now());
    }
}

bool ConnectionGate::receive(int socket, Waiting &waiting)
{
    std::array<char, 8192> buffer {};
    const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got == 0)
        return false;
    // Nothing to read yet or an interrupted call keeps the connection; other errors end it.
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // An idle kept-alive connection gets the whole head deadline once its next request begins.
    if (waiting.keptAlive && waiting.received.empty())
        waiting.deadline = Clock::now() + m_limits.headDeadline;
    waiting.received.append(buffer.data(), size_t(got));
    // The limit applies to unfinished heads only, as a read may bring body bytes too. With a limit
    // of 8000, 8192 bytes pass if they contain the blank line and close the connection if they
    // don't.
    return waiting.received.size() <= m_limits.maxHeadBytes || holdsHead(waiting.received);
}

void ConnectionGate::expire(Clock::time_point now)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->first, nullptr);
        close(it->first);
        it = m_waiting.erase(it);
    }
}

void ConnectionGate::close(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}
