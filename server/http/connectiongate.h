#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// Holds the connections that have not yet sent a whole request head, on one thread that
// waits for all of them at once, so that a slow or idle client costs a socket and a little
// memory rather than a worker. A connection whose head is complete goes on to `ready`
// with the bytes read so far. A head must be complete within the head deadline from the
// connection's first byte (or from its arrival), and an idle kept-alive connection is
// closed after the idle time.
class ConnectionGate final
{
public:
    using Ready = std::function<void(int socket, std::string received)>;

    struct Limits
    {
        std::chrono::milliseconds headDeadline;
        std::chrono::milliseconds idleTime;
        size_t maxHeadBytes;
    };

    ConnectionGate(Limits limits, Ready ready);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate &) = delete;
    ConnectionGate &operator=(const ConnectionGate &) = delete;

    // Takes over a connection: a new one, or a kept-alive one between requests with the
    // bytes of its next request already read. Closes it when the gate has stopped.
    void adopt(int socket, std::string received, bool keptAlive);
    // Closes the connections still waiting and ends the thread; adopt() closes from then on.
    void stop();

    // True when `received` holds a whole request head.
    static bool holdsHead(const std::string &received);

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting
    {
        std::string received;
        Clock::time_point deadline;
        bool keptAlive = false;
    };

    void run();
    // Reads what the socket has; false when the connection is to be closed.
    bool receive(int socket, Waiting &waiting);
    void expire(Clock::time_point now);
    void close(int socket);

    const Limits m_limits;
    const Ready m_ready;
    int m_epoll = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    bool m_stopped = false;
    std::vector<std::pair<int, Waiting>> m_arrivals;
    std::unordered_map<int, Waiting> m_waiting; // the gate thread's own
    std::thread m_thread;
};
