// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the option scan and the reading of the account need from a TWS API client. The scan is written against this
// interface only, so it runs unchanged over the real socket client (tws/tws_client.h) and over
// a scripted fake in tests. Requests return at once with an answer object that the client fills
// in while it processes messages, i.e. during any of its calls; so the scan can keep many
// requests of different tickers under way at once. Calls are made from one thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/scanner/tws/account_requests.h"
#include "core/scanner/tws/contract.h"
#include "core/scanner/tws/historical_data.h"
#include "core/scanner/tws/messages.h"
#include "core/scanner/tws/quote.h"
#include "core/support/message.h"

namespace velmora {

// A request failed (TWS refused it, or no answer came in time). The connection is still usable.
struct IbError : MessageError {
    using MessageError::MessageError;
    // A failure described by a text from outside, such as a test's scripted client.
    explicit IbError(const std::string& text) : MessageError(text_message(text)) {}
};

// The connection failed or is gone (closed by TWS, connectivity to IB lost, broken data).
// Nothing more can be asked on it.
struct IbConnectionError : IbError {
    using IbError::IbError;
};

// Why a historical-data request gave no bars; the message (MessageCode::TwsHistory...) says it
// for the scan report.
enum class HistoryFailure {
    NoPermission,  // the account may not see this history (TWS error 162 and kin)
    Pacing,        // TWS's limit on historical requests: the next scan may try again
    TimedOut,      // no answer within the client's time limit; the request was cancelled
    Refused,       // TWS refused the request otherwise
};

struct IbHistoryError : IbError {
    IbHistoryError(HistoryFailure f, int tws_code, Message message)
        : IbError(std::move(message)), failure(f), code(tws_code) {}
    HistoryFailure failure;
    int code;  // the TWS error code, 0 when none came
};

// Runs `request` and tells whether it succeeded. A refused or timed-out request (IbError) is
// ignored; a lost connection and every other failure propagate, so no step goes on talking to
// a connection that is gone.
template <typename Request>
bool ignoring_refusal(Request&& request) {
    try {
        request();
        return true;
    } catch (const IbConnectionError&) {
        throw;
    } catch (const IbError&) {
        return false;
    }
}

using QuotePtr = std::shared_ptr<const tws::Quote>;

// A market-data request: a streaming quote or a snapshot.
struct QuoteStream {
    int req_id = 0;
    QuotePtr quote;
};

// The answer to one contract-details request. `done` once TWS ended it (CONTRACT_DATA_END, or
// "no security definition", which leaves `contracts` empty), or once it failed: refused
// otherwise or unanswered within the client's time limit, with the reason in `failure`.
struct ContractAnswer {
    bool done = false;
    std::vector<tws::Contract> contracts;  // completed, with the exchange that was asked for
    std::optional<Message> failure;
};

// The answer to one option-chain request: one chain per exchange and trading class, in the
// order TWS sent them.
struct ChainAnswer {
    bool done = false;
    std::vector<tws::OptionChain> chains;
    std::optional<Message> failure;
};

class IbClient {
public:
    virtual ~IbClient() = default;

    // Throws IbConnectionError with a description of why the connection failed.
    virtual void connect(const std::string& host, int port, int client_id) = 0;

    // Which market data the requests from now on get: tws::market_data::LIVE, FROZEN, DELAYED or
    // DELAYED_FROZEN. Without this call TWS sends live data only.
    virtual void req_market_data_type(int market_data_type) = 0;

    // Every contract matching the description. An option without a strike stands for every
    // strike of its expiry (TWS throttles such requests).
    virtual std::shared_ptr<const ContractAnswer> req_contract_details(const tws::Contract& contract) = 0;

    // The option chains of an underlying.
    virtual std::shared_ptr<const ChainAnswer> req_sec_def_opt_params(const std::string& underlying_symbol,
                                                                      const std::string& fut_fop_exchange,
                                                                      const std::string& underlying_sec_type,
                                                                      long long underlying_con_id) = 0;

    // A streaming quote with the given generic tick list, or a snapshot (no generic ticks) that
    // ends by itself. Takes one market-data line until it ends or is cancelled. A snapshot that
    // gives no end within the client's time limit is ended with Quote::timed_out.
    virtual QuoteStream req_mkt_data(const tws::Contract& contract, const std::string& generic_tick_list,
                                     bool snapshot) = 0;

    // Ends a streaming quote; nothing happens for one that has ended already.
    virtual void cancel_mkt_data(const QuoteStream& stream) = 0;

    // Processes incoming messages for at most `seconds`, returning as soon as any arrived.
    virtual void wait_for_news(double seconds) = 0;

    // The client's clock in seconds: the time that counts against time limits.
    virtual double now() const = 0;

    // Seconds until the next request may leave without going over TWS's message rate (0: now).
    // A request sent earlier waits for its slot inside the call.
    virtual double send_delay() const = 0;

    // One daily series of a stock (request.what_to_show), oldest bar first, from the single
    // answer that also ends the request. Empty when TWS has no data in the window. Throws
    // IbHistoryError when TWS refuses or does not answer in time, IbConnectionError when the
    // connection is gone. An identical request within a short time is answered from the
    // previous answer instead of being sent again (TWS counts repeats as a pacing violation).
    virtual std::vector<tws::HistoricalBar> req_historical_data(const tws::Contract& stock,
                                                                const tws::HistoricalRequest& request) = 0;

    // Every position of every account the login sees, read to the end of the list, after which
    // the subscription is cancelled. The rows carry no account. Throws IbError when the list
    // does not end within the client's time limit or TWS cannot give it now.
    virtual std::vector<tws::PositionData> req_positions() = 0;

    // The summary rows of `group` (tws::ACCOUNT_GROUP_ALL: every account, one set of rows each)
    // for `tags`, read to the end of the first answer, after which the subscription is
    // cancelled. Throws IbError when TWS refuses it or it does not end in time.
    virtual std::vector<tws::AccountSummaryRow> req_account_summary(const std::string& group,
                                                                    const std::vector<std::string>& tags) = 0;

    // How many more market-data lines may be opened now without going over the client's budget.
    virtual int free_market_data_lines() const = 0;

    // Closes the connection; never throws.
    virtual void disconnect() noexcept = 0;

    // Receives one message for each event the user should hear about although the scan goes on
    // (a connectivity blip ridden out, fewer market-data lines than planned). Called on the
    // scanning thread, during any call of the client.
    using NoticeHandler = std::function<void(const Message&)>;
    virtual void set_notice_handler(NoticeHandler handler) { notice_handler_ = std::move(handler); }

protected:
    void notice(const Message& message) const {
        if (notice_handler_) notice_handler_(message);
    }

private:
    NoticeHandler notice_handler_;
};

}  // namespace velmora
