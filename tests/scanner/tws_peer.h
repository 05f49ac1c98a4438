// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scripted TWS on a loopback port, for tests of the socket client: the script runs on its
// own thread against the one connection it accepts and reads or writes messages as a test
// needs, including broken ones.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/scanner/tws/fields.h"
#include "core/scanner/tws/wire.h"

namespace velmora::test {

using Fields = std::vector<std::string>;

// Borrows the descriptor; TwsPeer closes it after the script.
class PeerIo {
public:
    explicit PeerIo(int fd) : fd_(fd) {}

    // The client's "API\0" greeting with its version range.
    bool read_hello() {
        std::string four;
        if (!read_exact(4, four) || four != std::string("API\0", 4)) return false;
        return read_message().has_value();
    }
    // The next message's fields; nothing once the client has gone.
    std::optional<Fields> read_message() {
        std::string prefix;
        if (!read_exact(4, prefix)) return std::nullopt;
        // Unsigned, so that bytes from 0x80 up do not turn negative before the shifts.
        const auto* p = reinterpret_cast<const unsigned char*>(prefix.data());
        // Most significant byte first: 00 00 01 04 gives 256 + 4 = 260.
        const std::size_t n = (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
        std::string payload;
        if (!read_exact(n, payload)) return std::nullopt;
        Fields out;
        std::size_t start = 0;
        // After a closing NUL, start equals the size and the loop ends without an extra empty
        // field: 9, NUL, 1, NUL gives two fields.
        while (start < payload.size()) {
            std::size_t end = payload.find('\0', start);
            if (end == std::string::npos) end = payload.size();  // the hello has no terminator
            out.push_back(payload.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    void send(const Fields& fields) {
        std::string payload;
        for (const auto& f : fields) payload += f + std::string(1, '\0');
        send_raw(tws::frame(payload));
    }
    // Adds no length prefix, so a script can send half a frame or a wrong length.
    void send_raw(const std::string& bytes) { (void)!::write(fd_, bytes.data(), bytes.size()); }
    // Version reply, START_API, then the session-start messages (when `ready`).
    int handshake(int server_version = 178, bool ready = true) {
        if (!read_hello()) return -1;
        send({std::to_string(server_version), "20250425 15:23:54 EST"});
        auto start = read_message();
        // The reply to the version message has to be START_API, id 71; its third field, returned
        // below, is the client id.
        if (!start || start->at(0) != "71") return -1;
        if (ready) {
            send({"15", "1", "DU9000001"});
            send({"9", "1", "1"});
            send({"4", "2", "-1", "2104", "Market data farm connection is OK:usfarm", ""});
        }
        return std::stoi(start->at(2));
    }

private:
    bool read_exact(std::size_t n, std::string& out) {
        out.clear();
        char buf[4096];
        while (out.size() < n) {
            // A stream may deliver less than asked for, hence the loop. The cap at the bytes still
            // wanted keeps the next message's bytes unread.
            const ssize_t r = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
            if (r <= 0) return false;
            out.append(buf, static_cast<std::size_t>(r));
        }
        return true;
    }
    int fd_;
};

class TwsPeer {
public:
    explicit TwsPeer(std::function<void(PeerIo&)> script) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname below reads back
        // which.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            pollfd p{listen_fd_, POLLIN, 0};
            // The 10-second limit lets the destructor's join finish when a test never connects.
            if (::poll(&p, 1, 10000) <= 0) return;
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd < 0) return;
            PeerIo io(fd);
            script(io);
            ::close(fd);
        });
    }
    ~TwsPeer() {
        // Joined before the listening socket is closed, because the thread polls and accepts on
        // it.
        thread_.join();
        ::close(listen_fd_);
    }
    int port() const { return port_; }

private:
    int listen_fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace velmora::test
