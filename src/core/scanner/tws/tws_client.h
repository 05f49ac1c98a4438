// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read-only TWS API client over a TCP socket. It speaks server versions 157 to 178,
// paces every outgoing message (at most 45 a second), keeps the open market-data lines within
// a budget (snapshots wait in a queue until a line is free; the budget shrinks when TWS has
// fewer lines to give) and turns TWS's error messages into the end of the request they name.
// It notices a TWS that has gone silent (an unanswered REQ_CURRENT_TIME) and waits out a short
// outage between TWS and IB's servers. Its time base is a Clock, whose scale factor lets tests
// run the product's real-second waits fast. One thread at a time, except interrupt().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/scanner/ib_client.h"
#include "core/scanner/tws/clock.h"
#include "core/scanner/tws/line_budget.h"
#include "core/scanner/tws/liveness.h"
#include "core/scanner/tws/pacer.h"
#include "core/scanner/tws/socket.h"
#include "core/scanner/tws/wire.h"

namespace velmora::tws {

inline constexpr double CONNECT_TIMEOUT_SECONDS = 5.0;
// Until TWS has confirmed the session (NEXT_VALID_ID and MANAGED_ACCTS). TWS may first ask its
// user to accept the connection, so this is longer than the TCP connect.
inline constexpr double HANDSHAKE_TIMEOUT_SECONDS = 10.0;
// Contract details and option-chain requests, each counted from its sending.
inline constexpr double REQUEST_TIMEOUT_SECONDS = 20.0;
// The longest message a read-only client needs is an option chain of a few thousand strikes
// (some 50 kB); TWS's own limit of 16 MB would let a broken gateway fill the memory.
inline constexpr std::uint32_t MAX_MESSAGE_BYTES = 1u << 20;
// All the answers to one request together: the puts of one expiry or the chains of one stock
// come to well under a megabyte.
inline constexpr std::size_t MAX_ANSWER_BYTES = 8u << 20;
// An option chain with more expiries or strikes than these is broken (the largest real ones
// list a few hundred expiries and a few thousand strikes).
inline constexpr std::size_t MAX_CHAIN_EXPIRIES = 1000;
inline constexpr std::size_t MAX_CHAIN_STRIKES = 10000;
// A historical request that is still unanswered after this is cancelled.
inline constexpr double HISTORICAL_TIMEOUT_SECONDS = 60.0;
// TWS takes an identical historical request within this time as a pacing violation.
inline constexpr double HISTORICAL_IDENTICAL_SECONDS = 15.0;
// One snapshot, counted from its first request; TWS ends snapshots after about 11 seconds.
inline constexpr double SNAPSHOT_TIMEOUT_SECONDS = 30.0;
// The error of a scan stopped by interrupt().
inline const Message INTERRUPTED{MessageCode::TwsInterrupted};

struct TwsClientOptions {
    double clock_scale = 1.0;
    double connect_timeout = CONNECT_TIMEOUT_SECONDS;
    double handshake_timeout = HANDSHAKE_TIMEOUT_SECONDS;
    double request_timeout = REQUEST_TIMEOUT_SECONDS;
    double snapshot_timeout = SNAPSHOT_TIMEOUT_SECONDS;
    double history_timeout = HISTORICAL_TIMEOUT_SECONDS;
    int line_budget = DEFAULT_LINE_BUDGET;
    double messages_per_second = MAX_MESSAGES_PER_SECOND;
    LivenessLimits liveness{};
};

class TwsClient final : public IbClient {
public:
    explicit TwsClient(TwsClientOptions options = {});
    ~TwsClient() override;

    void connect(const std::string& host, int port, int client_id) override;
    void req_market_data_type(int market_data_type) override;
    std::shared_ptr<const ContractAnswer> req_contract_details(const Contract& contract) override;
    std::shared_ptr<const ChainAnswer> req_sec_def_opt_params(const std::string& underlying_symbol,
                                                              const std::string& fut_fop_exchange,
                                                              const std::string& underlying_sec_type,
                                                              long long underlying_con_id) override;
    QuoteStream req_mkt_data(const Contract& contract, const std::string& generic_tick_list, bool snapshot) override;
    void cancel_mkt_data(const QuoteStream& stream) override;
    void wait_for_news(double seconds) override;
    double now() const override { return active_now(); }
    double send_delay() const override;
    std::vector<HistoricalBar> req_historical_data(const Contract& stock, const HistoricalRequest& request) override;
    std::vector<PositionData> req_positions() override;
    std::vector<AccountSummaryRow> req_account_summary(const std::string& group,
                                                       const std::vector<std::string>& tags) override;
    int free_market_data_lines() const override { return lines_.free(); }
    void disconnect() noexcept override;

    // Lets `seconds` pass while incoming messages keep being processed.
    void wait(double seconds);

    // May be called from any thread: the call in progress, and every later one, ends with
    // IbConnectionError(INTERRUPTED) and the socket is closed by the client's own thread.
    void interrupt() noexcept { socket_.interrupt(); }

    int server_version() const { return server_version_; }
    // How often TWS sent each error code during this connection (diagnostics and tests).
    const std::map<int, int>& error_counts() const { return error_counts_; }
    int line_budget() const { return lines_.budget(); }
    // Snapshots of this connection that gave no end within the snapshot time limit.
    int timed_out_snapshots() const { return timed_out_snapshots_; }

private:
    // Every request keeps the clock time it was sent at, to tell whether anything at all
    // arrived after it, and the active time at which it gives up.
    struct DetailsRequest {
        std::shared_ptr<ContractAnswer> answer;
        std::string what;  // the contract, for the failure texts
        std::string exchange;
        double sent_at = 0.0;
        double deadline = 0.0;
        std::size_t bytes = 0;  // of the answers so far
    };
    struct ChainRequest {
        std::shared_ptr<ChainAnswer> answer;
        std::string symbol;
        double sent_at = 0.0;
        double deadline = 0.0;
        std::size_t bytes = 0;
    };
    struct HistoryRequest {
        std::optional<HistoricalData> data;
        std::optional<ErrorMessage> error;
        double sent_at = 0.0;
    };
    struct CachedHistory {
        double received_at = 0.0;
        std::vector<HistoricalBar> bars;
    };
    struct MarketData {
        std::shared_ptr<Quote> quote;
        bool snapshot = false;
        double sent_at = 0.0;
        double deadline = 0.0;  // snapshots only
    };
    // One per connection: REQ_POSITIONS has no request id.
    struct PositionsRequest {
        std::vector<PositionData> rows;
        bool active = false;
        bool done = false;
        std::optional<ErrorMessage> error;
        double sent_at = 0.0;
    };
    struct SummaryRequest {
        std::vector<AccountSummaryRow> rows;
        bool done = false;
        std::optional<ErrorMessage> error;
        double sent_at = 0.0;
    };

    void send(const std::string& payload);
    void send_bytes(const std::string& bytes);
    // Processes incoming messages until `done` holds (true) or the session's active time (see
    // Liveness::active) reaches `deadline` (false). Ends the session when TWS falls silent.
    bool pump_until(double deadline, const std::function<bool()>& done);
    double active_now() const { return live_.active(clock_.now()); }
    void watch_liveness();
    void send_probe();
    // Ends the requests whose time is up. One that saw nothing at all arrive since it was sent
    // waits for the answer to a probe first: a silent TWS ends the session instead.
    void expire_requests();
    bool may_expire(double sent_at) const;
    std::optional<double> next_deadline() const;
    // A blocking request ended unanswered: unless something arrived after `sent_at`, TWS must
    // answer a probe or the session ends.
    void confirm_alive_since(double sent_at);
    void lines_refused(const ErrorMessage& e);
    void process(const std::string& payload);
    void handle(const Incoming& message);
    void handle_error(const ErrorMessage& e);
    // The account messages and errors (tws_client_account.cpp); an error that ends an account
    // request returns true.
    void handle_account(const PositionData& m);
    void handle_account(const PositionEnd& m);
    void handle_account(const AccountSummaryRow& m);
    void handle_account(const AccountSummaryEnd& m);
    bool handle_account_error(const ErrorMessage& e);
    void end_market_data(int req_id);
    void mark_fatal(const Message& text);
    [[noreturn]] void fail(const Message& text);
    void fail_if_stuck();
    void require_ready() const;
    Message closed_text() const;

    TwsClientOptions options_;
    Clock clock_;
    TcpSocket socket_;
    FrameReader reader_;
    Pacer pacer_;
    LineBudget lines_;
    Liveness live_;
    bool lines_notice_given_ = false;

    int client_id_ = 0;
    int server_version_ = 0;
    bool awaiting_hello_ = false;
    bool got_next_valid_id_ = false;
    bool got_managed_accounts_ = false;
    bool ready_ = false;
    std::optional<Message> fatal_;
    int next_req_id_ = 1;
    int timed_out_snapshots_ = 0;
    int requested_type_ = market_data::LIVE;  // REQ_MARKET_DATA_TYPE; live until asked otherwise
    long long news_ = 0;
    std::size_t payload_bytes_ = 0;  // of the message being handled
    bool expiring_ = false;  // messages processed and requests expired so far

    std::map<int, DetailsRequest> details_;
    std::map<int, ChainRequest> chains_;
    std::map<int, MarketData> market_data_;
    std::map<int, HistoryRequest> history_;
    std::map<std::string, CachedHistory> history_cache_;  // by request, answers of the last seconds
    PositionsRequest positions_;
    std::map<int, SummaryRequest> summaries_;
    std::map<int, int> error_counts_;
};

}  // namespace velmora::tws
