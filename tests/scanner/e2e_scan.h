// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the product's scan through the real socket client against a velmora-tws-sim process and
// keeps what the tests look at: result, summary, log, progress, the quotes the scan asked for,
// the simulator's own log and the scan's length in clock seconds.

#include <QRegularExpression>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/tws_client.h"
#include "sim_process.h"

namespace velmora::test {

// Forwards to the real client and keeps the quotes the scan asked for.
class RecordingClient : public IbClient {
public:
    // Keeps a reference and does not own the client, so the wrapped client must outlive this
    // object.
    explicit RecordingClient(IbClient& inner) : inner_(inner) {}
    // Entry i here and entry i of snapshot_contracts belong to the same request, since both are
    // appended together. The open interest pair below follows the same rule.
    std::vector<QuotePtr> snapshots;
    std::vector<tws::Contract> snapshot_contracts;
    std::vector<QuotePtr> open_interest_streams;
    std::vector<tws::Contract> open_interest_contracts;

    void connect(const std::string& h, int p, int id) override { inner_.connect(h, p, id); }
    void req_market_data_type(int type) override { inner_.req_market_data_type(type); }
    std::shared_ptr<const ContractAnswer> req_contract_details(const tws::Contract& c) override {
        return inner_.req_contract_details(c);
    }
    std::shared_ptr<const ChainAnswer> req_sec_def_opt_params(const std::string& a, const std::string& b,
                                                              const std::string& c, long long d) override {
        return inner_.req_sec_def_opt_params(a, b, c, d);
    }
    QuoteStream req_mkt_data(const tws::Contract& c, const std::string& g, bool snapshot) override {
        // The request is forwarded before anything is recorded, so one that throws leaves no entry
        // behind.
        QuoteStream s = inner_.req_mkt_data(c, g, snapshot);
        // The snapshot flag is tested first: a snapshot is filed here whatever generic ticks it
        // names. Streams whose tick list is not exactly the open interest one, such as plain price
        // streams, pass through unrecorded.
        if (snapshot) {
            snapshots.push_back(s.quote);
            snapshot_contracts.push_back(c);
        } else if (g == tws::GENERIC_TICKS_OPEN_INTEREST) {
            open_interest_streams.push_back(s.quote);
            open_interest_contracts.push_back(c);
        }
        return s;
    }
    void cancel_mkt_data(const QuoteStream& s) override { inner_.cancel_mkt_data(s); }
    void wait_for_news(double s) override { inner_.wait_for_news(s); }
    double now() const override { return inner_.now(); }
    double send_delay() const override { return inner_.send_delay(); }
    std::vector<tws::HistoricalBar> req_historical_data(const tws::Contract& c,
                                                        const tws::HistoricalRequest& r) override {
        return inner_.req_historical_data(c, r);
    }
    std::vector<tws::PositionData> req_positions() override { return inner_.req_positions(); }
    std::vector<tws::AccountSummaryRow> req_account_summary(const std::string& g,
                                                            const std::vector<std::string>& t) override {
        return inner_.req_account_summary(g, t);
    }
    int free_market_data_lines() const override { return inner_.free_market_data_lines(); }
    void disconnect() noexcept override { inner_.disconnect(); }
    // The handler goes straight to the inner client, so notices reach the scan without passing
    // through this class.
    void set_notice_handler(NoticeHandler h) override { inner_.set_notice_handler(std::move(h)); }

private:
    IbClient& inner_;
};

struct E2E {
    ScanResult result;
    ScanSummary summary;
    std::string log;
    std::vector<std::pair<std::string, int>> progress;
    std::string sim_log;
    std::map<int, int> errors;
    int line_budget = 0;
    double clock_seconds = 0.0;  // length of the scan in the product's seconds
    std::vector<QuotePtr> snapshots;
    std::vector<tws::Contract> snapshot_contracts;
    std::vector<QuotePtr> open_interest_streams;
    std::vector<tws::Contract> open_interest_contracts;
};

// The parameters are taken by value, so setting the port below does not change the caller's copy.
inline E2E scan_against(SimProcess& sim, ScanParameters p, double scale, Date today = today_local()) {
    tws::TwsClientOptions options;
    // The same scale must be used here and in the division after the scan, or clock_seconds would
    // not match the client's clock.
    options.clock_scale = scale;
    tws::TwsClient client(options);
    RecordingClient recording(client);
    p.port = sim.port();
    E2E out;
    std::ostringstream log;
    // A steady clock keeps the measured length right even if the system time is adjusted during
    // the scan.
    const auto start = std::chrono::steady_clock::now();
    out.result = scan_ib(
        p, recording, today, log,
        [&out](const Message& m, int pct) { out.progress.emplace_back(render_message(m), pct); }, &out.summary);
    // Real seconds divided by the scale: with a scale of 0.1, a scan of 3 real seconds counts as
    // 30. It is read before the copying and before the simulator is stopped, so neither adds to
    // the length.
    out.clock_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / scale;
    out.log = log.str();
    out.errors = client.error_counts();
    // Read after the scan, so this is the budget the client ended with, which may differ from the
    // one it started with.
    out.line_budget = client.line_budget();
    // Copies the pointers, not the quotes. The result shares ownership, so the quotes stay valid
    // once the two local clients are gone on return.
    out.snapshots = recording.snapshots;
    out.snapshot_contracts = recording.snapshot_contracts;
    out.open_interest_streams = recording.open_interest_streams;
    out.open_interest_contracts = recording.open_interest_contracts;
    // Done last, when everything needed from the client has already been copied into the result.
    out.sim_log = sim.stop_after_sessions(1);
    return out;
}

// The message ids the simulator received, from its session lines.
inline std::set<int> message_ids_sent(const std::string& sim_log) {
    // A set, so an id repeated within a session line or across several lines is kept once.
    std::set<int> ids;
    // The capture takes digits, commas and x up to the closing parenthesis. From "ids 3x2,71)" it
    // takes "3x2,71", which yields the ids 3 and 71.
    const QRegularExpression re("ids ([0-9x,]+)\\)");
    auto it = re.globalMatch(QString::fromStdString(sim_log));
    while (it.hasNext())
        for (const QString& item : it.next().captured(1).split(','))
            ids.insert(item.section('x', 0, 0).toInt());
    return ids;
}

}  // namespace velmora::test
