// SPDX-License-Identifier: GPL-3.0-or-later
#include "tws_sim/sim_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

namespace velmora::sim {

namespace {
// Runs the simulator's TCP side in one thread: a poll loop accepts clients, hands received bytes
// to their sessions and sends answers as they fall due. listen() must succeed before run(). The
// sessions share one clock and one pacing record, and the server itself closes their sockets.
constexpr int BACKLOG = 16;
constexpr std::size_t READ_CHUNK = 65536;
constexpr int IDLE_POLL_MS = 1000;
}  // namespace

Server::Server(Market market, double time_scale) : market_(std::move(market)), clock_(time_scale) {}

Server::~Server() {
    for (auto& s : sessions_) ::close(s->fd());
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool Server::listen(int port) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Bound to the loopback address, so only programs on this machine can connect.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        error_ = errno == EADDRINUSE ? "port " + std::to_string(port) +
                                           " is already in use (is TWS, IB Gateway or another simulator running?); "
                                           "choose another with --port"
                                     : "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    if (::listen(listen_fd_, BACKLOG) < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    // Reads the port back because port 0 lets the kernel choose a free one.
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

void Server::accept_one() {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int number = ++sessions_started_;
    // Looks at the sessions present when it is called, skipping the asking one by its descriptor.
    // It holds this, so the Server must stay at its address while sessions live.
    auto taken = [this, fd](int id) {
        for (const auto& s : sessions_)
            if (s->fd() != fd && s->client_id() == id) return true;
        return false;
    };
    sessions_.push_back(std::make_unique<Session>(fd, number, market_, clock_, taken, pacing_));
    std::cerr << "velmora-tws-sim: session " << number << " connected" << std::endl;
}

// Erasing shifts later sessions down one place, so callers must not reuse their indexes or
// references.
void Server::close_session(std::size_t index) {
    sessions_[index]->flush();
    std::cerr << "velmora-tws-sim: " << sessions_[index]->summary() << std::endl;
    ::close(sessions_[index]->fd());
    sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Server::run() {
    while (true) {
        // Entry 0 is the listener and entry i + 1 is session i; the loop below depends on that
        // offset.
        std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}};
        for (const auto& s : sessions_) fds.push_back({s->fd(), POLLIN, 0});
        int timeout_ms = IDLE_POLL_MS;
        for (const auto& s : sessions_)
            if (auto due = s->next_due()) {
                const auto real = clock_.real(*due - clock_.now());
                // Nanoseconds to milliseconds, rounded up: rounding down would wake the loop just
                // before the answer is due and make it spin.
                timeout_ms = std::min<int>(timeout_ms, static_cast<int>(std::ceil(real.count() / 1e6)));
            }
        const int ready = ::poll(fds.data(), fds.size(), std::max(0, timeout_ms));
        if (ready < 0 && errno != EINTR) return;

        // Backwards, so that closing a session leaves the lower indexes matched to fds.
        for (std::size_t i = sessions_.size(); i-- > 0;) {
            Session& s = *sessions_[i];
            if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[READ_CHUNK];
                const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
                if (n <= 0) {
                    if (n < 0 && errno == EINTR) continue;
                    close_session(i);
                    continue;
                }
                s.on_bytes(std::string_view(buf, static_cast<std::size_t>(n)));
            }
            // Done for each session on each round, input or not, since a timeout usually means an
            // answer is due.
            s.send_due();
            s.flush();
            if (s.closing()) close_session(i);
        }
        // Last, because a session added earlier would have no entry in fds this round.
        if (fds[0].revents & POLLIN) accept_one();
    }
}

}  // namespace velmora::sim
