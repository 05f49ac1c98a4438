// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A blocking TCP connection with time-outs, on plain POSIX sockets. One thread uses it;
// interrupt() is the one call another thread may make, to end every wait at once.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace velmora::tws {

class TcpSocket {
public:
    enum class ConnectResult { Connected, Refused, TimedOut, HostNotFound, Failed };
    enum class ReadResult { Data, TimedOut, Closed };

    TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket();

    // On Failed, error_text() tells the system's reason.
    ConnectResult connect(const std::string& host, int port, std::chrono::nanoseconds timeout);
    // Writes everything; false when the peer is gone or nothing could be written in time.
    bool send_all(std::string_view bytes, std::chrono::nanoseconds timeout);
    // Appends what arrives within `timeout` (at least one byte) to `out`.
    ReadResult receive(std::string& out, std::chrono::nanoseconds timeout);
    void close() noexcept;
    bool is_open() const { return fd_ >= 0; }
    const std::string& error_text() const { return error_; }

    // Thread-safe and final: the current wait and every later connect, send and receive end at
    // once (Failed, false, Closed), so a scan on another thread can be stopped within moments.
    void interrupt() noexcept;
    bool interrupted() const { return interrupted_.load(); }

private:
    int fd_ = -1;
    int wake_fd_ = -1;  // an eventfd, readable once interrupt() ran
    std::atomic<bool> interrupted_{false};
    std::string error_;
};

}  // namespace velmora::tws
