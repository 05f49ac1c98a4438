// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One API connection to the simulator: the handshake, the requests of a read-only client and
// TWS's answers, including its limits (more than 50 messages in a second: error 100; more
// open market-data lines than the market allows, 100 by default: error 101) and the failures a
// market file asks for (silence, connectivity blips, broken data).

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>

#include "core/scanner/tws/clock.h"
#include "core/scanner/tws/contract.h"
#include "core/scanner/tws/fields.h"
#include "core/scanner/tws/wire.h"
#include "tws_sim/sim_history.h"
#include "tws_sim/sim_market.h"

namespace velmora::sim {

inline constexpr int SIM_MAX_MESSAGES_PER_SECOND = 50;

class Session {
public:
    // `client_id_taken` tells whether another session already uses a client id; `pacing` is the
    // whole simulated TWS's memory of historical requests.
    Session(int fd, int number, const Market& market, const tws::Clock& clock,
            std::function<bool(int)> client_id_taken, HistoryPacing& pacing);

    void on_bytes(std::string_view bytes);
    // Sends the delayed answers that are due.
    void send_due();
    // Sends what the session has written since the last call.
    void flush();
    std::optional<double> next_due() const;

    int fd() const { return fd_; }
    bool closing() const { return closing_; }
    std::optional<int> client_id() const { return client_id_; }
    // One line about what happened on this connection, for the log.
    std::string summary() const;

private:
    struct Instrument {
        const Ticker* ticker = nullptr;
        bool option = false;
        std::string expiry;
        double strike = 0.0;
        std::string right;
    };
    struct Delayed {
        int req_id;
        std::string payload;
        bool ends_line;
    };

    void on_hello(const std::string& payload);
    void on_message(const std::string& payload);
    void dispatch(int id, tws::FieldReader& r);
    void start_api(tws::FieldReader& r);
    void contract_data(tws::FieldReader& r);
    // An option request without strike, right or expiry: every listed contract it matches.
    void option_chain_details(int req, const tws::Contract& c);
    void market_data(tws::FieldReader& r);
    void cancel_market_data(tws::FieldReader& r);
    void option_chain(tws::FieldReader& r);
    void market_data_type(tws::FieldReader& r);
    void historical_data(tws::FieldReader& r);
    void cancel_historical_data(tws::FieldReader& r);
    void current_time();
    // The account (sim_session_account.cpp).
    void positions();
    void account_summary(tws::FieldReader& r);
    // Whether this message goes unanswered because the market asks for silence.
    bool falls_silent(int id);
    void begin_blip();
    void end_blip();
    void send_quote(int req_id, const Instrument& inst, bool with_open_interest, bool with_implied_vol, bool snapshot,
                    const Serving& how);

    std::optional<Instrument> resolve(const tws::Contract& c) const;
    std::string contract_payload(int req, const Instrument& inst) const;
    // Sends, holds during a blip, or drops once silent.
    void send(const std::string& payload);
    void send_now(const std::string& payload);
    void send_raw(std::string_view bytes);
    void error(int id, int code, const std::string& text);
    void later(double delay, int req_id, std::string payload, bool ends_line);

    int fd_;
    int number_;
    const Market& market_;
    const tws::Clock& clock_;
    std::function<bool(int)> client_id_taken_;
    HistoryPacing& pacing_;

    std::string greeting_;
    std::string out_;  // written, not yet sent
    bool send_failed_ = false;
    bool greeted_ = false;
    bool hello_done_ = false;
    int server_version_ = 0;
    std::optional<int> client_id_;
    bool closing_ = false;
    tws::FrameReader reader_;
    std::deque<double> recent_;  // receive times within the last second
    std::map<int, bool> lines_;  // open market-data requests -> is snapshot
    std::set<int> history_pending_;  // historical requests whose answer is still to come
    std::multimap<double, Delayed> delayed_;
    bool silent_ = false;
    bool blip_done_ = false;
    bool holding_ = false;
    std::optional<double> restore_at_;
    std::optional<double> flap_at_;  // next change of a flapping connection
    bool flap_down_ = false;
    std::vector<std::string> held_;

    std::map<int, int> received_;  // message id -> count
    int rate_violations_ = 0;
    int unanswered_ = 0;
    int line_refusals_ = 0;
    int duplicate_ids_ = 0;
    int max_per_second_ = 0;   // most messages received within one second
    int throttled_requests_ = 0;
    double throttle_free_at_ = 0.0;  // when the throttled answers queued so far have all left
    int subscription_refusals_ = 0;
    int history_requests_ = 0;
    int history_refusals_ = 0;
    int requested_market_data_type_ = 1;  // REQ_MARKET_DATA_TYPE; live until the client asks
    int max_lines_ = 0;
};

}  // namespace velmora::sim
