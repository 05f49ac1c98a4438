// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velmora::tws {

namespace {

// Runs a non-blocking TCP connection whose connects, sends and reads wait in poll() with a
// timeout. Each wait also watches an eventfd, so interrupt() can end it from another thread. The
// interrupted flag covers the time between waits: connect(), send_all() and receive() check it
// before they start. One descriptor is held at a time, and connect() drops the old one first.
constexpr std::size_t READ_CHUNK = 65536;

// Rounds up, so that 0.4 ms becomes 1 and not a busy loop of zero waits. Negative remainders
// become 0, because poll() takes a negative timeout as endless.
int poll_timeout_ms(std::chrono::nanoseconds timeout) {
    if (timeout.count() <= 0) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

// Kept apart from the results of poll(): -1 for an error, 0 for a timeout, positive for ready.
constexpr int INTERRUPTED = -2;

// Waits for `events` on fd, restarting after signals, until the timeout has passed or wake_fd
// becomes readable (INTERRUPTED).
int wait_for(int fd, short events, std::chrono::nanoseconds timeout, int wake_fd) {
    // The deadline is fixed once, so repeated signals cannot stretch the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        pollfd p[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - std::chrono::steady_clock::now());
        const int r = ::poll(p, wake_fd >= 0 ? 2 : 1, poll_timeout_ms(left));
        if (r < 0 && errno == EINTR) continue;
        // Tested before the socket's own result, so an interrupt wins even when data are ready
        // too.
        if (r > 0 && wake_fd >= 0 && (p[1].revents & POLLIN)) return INTERRUPTED;
        return r;
    }
}

}  // namespace

TcpSocket::TcpSocket() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TcpSocket::~TcpSocket() {
    close();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void TcpSocket::interrupt() noexcept {
    // The flag is set before the wake-up, so a thread roused by the eventfd already finds it set.
    interrupted_.store(true);
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(wake_fd_, &one, sizeof one);
    }
}

TcpSocket::ConnectResult TcpSocket::connect(const std::string& host, int port, std::chrono::nanoseconds timeout) {
    close();
    error_.clear();
    if (interrupted_.load()) {
        error_ = "abgebrochen";
        return ConnectResult::Failed;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return ConnectResult::HostNotFound;

    ConnectResult result = ConnectResult::Failed;
    // Addresses are tried in turn until one connects. The timeout applies to each one: two silent
    // addresses at 5 s take about 10 s.
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error_ = std::strerror(errno);
            continue;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) < 0) {
            err = errno;
            if (err == EINPROGRESS) {
                const int ready = wait_for(fd, POLLOUT, timeout, wake_fd_);
                if (ready == INTERRUPTED) {
                    ::close(fd);
                    error_ = "abgebrochen";
                    result = ConnectResult::Failed;
                    break;
                }
                if (ready == 0) {
                    ::close(fd);
                    result = ConnectResult::TimedOut;
                    continue;
                }
                // Writable only means that the attempt is over; SO_ERROR tells whether it
                // succeeded, with 0 for success.
                socklen_t len = sizeof err;
                if (ready < 0) err = errno;
                else ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            }
        }
        if (err != 0) {
            ::close(fd);
            // A timeout on one address outranks a later refusal on another, so the result stays
            // TimedOut.
            if (result != ConnectResult::TimedOut)
                result = err == ECONNREFUSED ? ConnectResult::Refused : ConnectResult::Failed;
            error_ = std::strerror(err);
            continue;
        }
        // Small request messages must leave at once, not wait for Nagle's algorithm.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Stored only once connected; failed attempts close their local descriptor and leave fd_
        // at -1.
        fd_ = fd;
        result = ConnectResult::Connected;
        break;
    }
    ::freeaddrinfo(found);
    return result;
}

bool TcpSocket::send_all(std::string_view bytes, std::chrono::nanoseconds timeout) {
    while (!bytes.empty() && fd_ >= 0 && !interrupted_.load()) {
        // MSG_NOSIGNAL makes a broken connection return an error here instead of raising SIGPIPE,
        // which would end the process by default.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The full timeout starts again at each wait, so it limits a single stall and not the
            // whole send.
            if (wait_for(fd_, POLLOUT, timeout, wake_fd_) > 0) continue;
        }
        return false;
    }
    // False may follow a partial send, so sending the same bytes again on this connection could
    // corrupt the message stream.
    return bytes.empty();
}

TcpSocket::ReadResult TcpSocket::receive(std::string& out, std::chrono::nanoseconds timeout) {
    if (fd_ < 0 || interrupted_.load()) return ReadResult::Closed;
    const int ready = wait_for(fd_, POLLIN, timeout, wake_fd_);
    if (ready == INTERRUPTED) return ReadResult::Closed;
    if (ready == 0) return ReadResult::TimedOut;
    char buf[READ_CHUNK];
    while (true) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            // Appends one chunk of at most 65536 bytes, which may end in the middle of a message;
            // the caller's earlier bytes stay in front.
            out.append(buf, static_cast<std::size_t>(n));
            return ReadResult::Data;
        }
        if (n < 0 && errno == EINTR) continue;
        // Readiness can turn out to be stale; that counts as no data yet, not as a lost
        // connection.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::TimedOut;
        // Zero bytes mean that the peer has closed its side; other errors are reported the same
        // way.
        return ReadResult::Closed;
    }
}

void TcpSocket::close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second close() harmless, as when the destructor follows an explicit
    // one.
    fd_ = -1;
}

}  // namespace velmora::tws
