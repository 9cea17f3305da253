/*
 * Serves cpp-httplib's reads from a buffer that is refilled from the socket, and sends its writes
 * straight out. The buffer starts with the bytes received earlier, and m_position marks how far
 * they have been consumed. Reading waits for the shorter of the wait limit and the time left to
 * the deadline; writing heeds the wait limit alone. What remains in the buffer after a request is
 * handed on through takeUnread.
 */
#include "http/requeststream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t ReadChunk = 16 * 1024;

// For an address that is neither IPv4 nor IPv6, the ip becomes empty and the port keeps its value.
void describe(const sockaddr_storage &address, std::string &ip, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

RequestStream::RequestStream(int socket, std::string received, std::chrono::milliseconds waitLimit)
    : m_socket(socket)
    , m_buffer(std::move(received))
    , m_waitLimit(waitLimit)
    , m_deadline(Clock::now() + waitLimit)
{ }

std::string RequestStream::takeUnread()
{
    std::string unread = m_buffer.substr(m_position);
    m_buffer.clear();
    m_position = 0;
    return unread;
}

bool RequestStream::waitFor(short events, std::chrono::milliseconds limit) const
{
    pollfd descriptor { m_socket, events, 0 };
    int result = 0;
    do {
        // A negative time-out would make poll wait forever, hence the floor of 0.
        result = ::poll(&descriptor, 1, int(std::max<std::chrono::milliseconds::rep>(limit.count(), 0)));
    } while (result < 0 && errno == EINTR);
    // Also true for a hang-up or socket error; the recv or send that follows reports it.
    return result > 0;
}

bool RequestStream::is_readable() const
{
    // Bytes already here need no waiting and stay readable even after the deadline.
    if (m_position < m_buffer.size())
        return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    // With 2 s left and a wait limit of 5 s, this waits at most 2 s.
    return left.count() > 0 && waitFor(POLLIN, std::min(left, m_waitLimit));
}

bool RequestStream::is_writable() const
{
    return waitFor(POLLOUT, m_waitLimit);
}

ssize_t RequestStream::read(char *ptr, size_t size)
{
    if (m_position >= m_buffer.size()) {
        if (!is_readable())
            return -1;
        // Read ahead in chunks: cpp-httplib reads a request head one byte at a time.
        m_buffer.resize(ReadChunk);
        m_position = 0;
        ssize_t got = 0;
        do {
            got = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
        } while (got < 0 && errno == EINTR);
        // Cut to what arrived. After an error or a close the buffer is empty, so no stale bytes
        // can be taken for data.
        m_buffer.resize(size_t(std::max<ssize_t>(got, 0)));
        // 0 means the peer has closed, a negative value that recv failed.
        if (got <= 0)
            return got;
    }
    // May return less than asked: with 100 bytes left, a read of 4096 gets 100 and the caller
    // reads again.
    const size_t count = std::min(size, m_buffer.size() - m_position);
    std::memcpy(ptr, m_buffer.data() + m_position, count);
    m_position += count;
    return ssize_t(count);
}

ssize_t RequestStream::write(const char *ptr, size_t size)
{
    if (!is_writable())
        return -1;
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the process. The count returned may be below size.
        sent = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void RequestStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    // If the call fails, ip and port stay as the caller set them.
    if (::getpeername(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        describe(address, ip, port);
}

void RequestStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        describe(address, ip, port);
}
