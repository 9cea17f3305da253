#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

// One connection as cpp-httplib reads and writes it while a worker serves a request: the
// bytes the connection gate already read come first, then the socket. Each wait is bounded
// by the read or write time-out and all reading by the request's deadline, so a client that
// sends its body slowly holds a worker for a bounded time only.
class RequestStream final : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    RequestStream(int socket, std::string received, std::chrono::milliseconds waitLimit);

    // Reading the current request must be over by then.
    void setReadDeadline(Clock::time_point deadline) { m_deadline = deadline; }
    // The bytes read past the end of the request just served: the start of the next one.
    std::string takeUnread();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return m_socket; }

private:
    bool waitFor(short events, std::chrono::milliseconds limit) const;

    int m_socket;
    std::string m_buffer;
    size_t m_position = 0;
    std::chrono::milliseconds m_waitLimit;
    Clock::time_point m_deadline;
};
