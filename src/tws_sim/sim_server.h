// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulator's listening socket and its loop over the connected sessions.

#include <memory>
#include <string>
#include <vector>

#include "core/scanner/tws/clock.h"
#include "tws_sim/sim_market.h"
#include "tws_sim/sim_session.h"

namespace velmora::sim {

class Server {
public:
    Server(Market market, double time_scale);
    ~Server();

    // Binds 127.0.0.1:port (0 picks a free port). False with error_text() on failure.
    bool listen(int port);
    int port() const { return port_; }
    const std::string& error_text() const { return error_; }
    // Serves until the process is stopped.
    void run();

private:
    void accept_one();
    void close_session(std::size_t index);

    Market market_;
    tws::Clock clock_;
    HistoryPacing pacing_;
    int listen_fd_ = -1;
    int port_ = 0;
    int sessions_started_ = 0;
    std::string error_;
    std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace velmora::sim
