// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the option scan and the reading of the account need from a TWS API client. The scan is written against this
// interface only, so it runs unchanged over the real socket client (tws/tws_client.h) and over
// a scripted fake in tests. Calls are made from one thread; quote objects are filled in while
// the client processes messages, i.e. during any of its calls.

#include <functional>
#include <memory>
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

// A streaming market-data subscription.
struct QuoteStream {
    int req_id = 0;
    QuotePtr quote;
};

class IbClient {
public:
    virtual ~IbClient() = default;

    // Throws IbConnectionError with a description of why the connection failed.
    virtual void connect(const std::string& host, int port, int client_id) = 0;

    // Asks TWS for the details of every contract at once and completes those it knows (conId,
    // currency, trading class, multiplier, expiry). Unknown or ambiguous contracts keep conId 0.
    // Throws IbError when a request of the batch failed otherwise.
    virtual void qualify(std::vector<tws::Contract>& contracts) = 0;

    // Which market data the requests from now on get: tws::market_data::LIVE, FROZEN, DELAYED or
    // DELAYED_FROZEN. Without this call TWS sends live data only.
    virtual void req_market_data_type(int market_data_type) = 0;

    // Starts a streaming quote (snapshot off) with the given generic tick list.
    virtual QuoteStream req_mkt_data(const tws::Contract& contract, const std::string& generic_tick_list) = 0;

    // One snapshot quote per contract, in the order of the contracts, returned once every
    // snapshot has ended.
    virtual std::vector<QuotePtr> snapshot_quotes(const std::vector<tws::Contract>& contracts) = 0;

    // Ends a streaming quote.
    virtual void cancel_mkt_data(const QuoteStream& stream) = 0;

    // The option chains of an underlying, one per exchange and trading class, in the order TWS
    // sent them; empty when TWS knows none.
    virtual std::vector<tws::OptionChain> req_sec_def_opt_params(const std::string& underlying_symbol,
                                                                 const std::string& fut_fop_exchange,
                                                                 const std::string& underlying_sec_type,
                                                                 long long underlying_con_id) = 0;

    // One daily series of a stock (request.what_to_show), oldest bar first, from the single
    // answer that also ends the request. Empty when TWS has no data in the window. Throws
    // IbHistoryError when TWS refuses or does not answer in time, IbConnectionError when the
    // connection is gone. An identical request within a short time is answered from the
    // previous answer instead of being sent again (TWS counts repeats as a pacing violation).
    virtual std::vector<tws::HistoricalBar> req_historical_data(const tws::Contract& stock,
                                                                const tws::HistoricalRequest& request) = 0;

    // Lets `seconds` pass while incoming messages keep being processed.
    virtual void wait(double seconds) = 0;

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

    // Snapshots of this connection that gave no end within the client's time limit; their
    // quotes hold only what arrived until then.
    virtual int timed_out_snapshots() const = 0;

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
