// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_scan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "cli/cli_commands.h"
#include "cli/cli_session.h"
#include "core/io/option_json.h"
#include "core/model/optimizer.h"
#include "core/scanner/scan_report.h"
#include "core/session/scan_summary_json.h"
#include "core/scanner/tws/tws_client.h"
#include "core/support/message_text.h"

namespace velmora::cli {

namespace {

constexpr long long MAX_DAYS_AHEAD = 3650;
constexpr long long MAX_PORT = 65535;
constexpr long long MAX_CLIENT_ID_OPTION = 2147483647;
constexpr double MAX_MONEYNESS = 10.0;
constexpr double MAX_PRICE = 1.0e7;
constexpr long long MAX_OPEN_INTEREST = 100000000;
constexpr long long MAX_CONTRACTS_OPTION = 100000;

// The window's state after this scan: the options with a delta as the working set, the summary
// and the result log, and the scanner inputs as the scan used them.
Session scan_session(const Args& args, const ScanParameters& p, const Portfolio& scanned, const ScanSummary& summary) {
    Session s;
    s.scan_time = session_now();
    s.working_set = working_set_of(scanned);
    s.scan_summary = summary;
    s.scan_report = build_scan_report(scanned, summary, SCAN_REPORT_SOURCE_IB).toStdString();
    s.scanner = SessionScanner{args.text("tickers", ""), p.min_days, p.max_days, p.lower_moneyness,
                               p.upper_moneyness, p.min_return, p.min_open_interest, p.min_premium,
                               p.min_strike, p.max_strike, p.max_bid_ask_spread};
    return s;
}

}  // namespace

const std::set<std::string>& scan_connection_options() {
    static const std::set<std::string> names = {"tickers", "host", "port", "client_id", "market_data"};
    return names;
}

const std::set<std::string>& scan_threshold_options() {
    static const std::set<std::string> names = {
        "min_days",    "max_days",   "lower_moneyness", "upper_moneyness",   "max_strikes_per_exp",
        "max_bid_ask_spread", "min_return", "min_open_interest", "min_premium", "min_strike",
        "max_strike",  "max_contracts"};
    return names;
}

std::vector<std::string> parse_tickers(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    const auto flush = [&] {
        const auto first = item.find_first_not_of(" \t");
        const auto last = item.find_last_not_of(" \t");
        if (first != std::string::npos) {
            std::string t = item.substr(first, last - first + 1);
            for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out.push_back(t);
        }
        item.clear();
    };
    for (char c : text) {
        if (c == ',') flush();
        else item += c;
    }
    flush();
    return out;
}

ScanParameters read_scan_parameters(const Args& args) {
    ScanParameters p;
    const auto tickers = args.text("tickers");
    if (!tickers) throw UsageError("--tickers is required, e.g. --tickers KO,T");
    p.tickers = parse_tickers(*tickers);
    if (p.tickers.empty()) throw UsageError("--tickers names no ticker");

    p.min_days = static_cast<int>(args.whole("min_days", DEFAULT_MIN_DAYS, 0, MAX_DAYS_AHEAD));
    p.max_days = static_cast<int>(args.whole("max_days", DEFAULT_MAX_DAYS, 0, MAX_DAYS_AHEAD));
    if (p.min_days > p.max_days) throw UsageError("--min-days must not be greater than --max-days");
    p.lower_moneyness = args.number("lower_moneyness", DEFAULT_LOWER_MONEYNESS, 0.0, MAX_MONEYNESS);
    p.upper_moneyness = args.number("upper_moneyness", DEFAULT_UPPER_MONEYNESS, 0.0, MAX_MONEYNESS);
    if (p.lower_moneyness > p.upper_moneyness)
        throw UsageError("--lower-moneyness must not be greater than --upper-moneyness");
    p.max_strikes_per_exp = static_cast<int>(
        args.whole("max_strikes_per_exp", DEFAULT_MAX_STRIKES_PER_EXP, 1, MAX_STRIKES_PER_EXP_CAP * 100));
    p.max_bid_ask_spread = args.number("max_bid_ask_spread", DEFAULT_MAX_BID_ASK_SPREAD, 0.0, MAX_PRICE);
    p.min_return = args.number("min_return", DEFAULT_MIN_RETURN, 0.0, MAX_PRICE);
    p.min_open_interest = static_cast<int>(args.whole("min_open_interest", DEFAULT_MIN_OPEN_INTEREST, 0, MAX_OPEN_INTEREST));
    p.min_premium = args.number("min_premium", DEFAULT_MIN_PREMIUM, 0.0, MAX_PRICE);
    p.min_strike = args.number("min_strike", DEFAULT_MIN_STRIKE, 0.0, MAX_PRICE);
    p.max_strike = args.number("max_strike", DEFAULT_MAX_STRIKE, 0.0, MAX_PRICE);
    if (p.min_strike > p.max_strike) throw UsageError("--min-strike must not be greater than --max-strike");
    p.max_contracts = static_cast<int>(args.whole("max_contracts", DEFAULT_MAX_CONTRACTS, 1, MAX_CONTRACTS_OPTION));

    const ConnectionOptions connection = read_connection_options(args);
    p.host = connection.host;
    p.port = connection.port;
    p.client_id = connection.client_id;
    p.market_data = connection.market_data;
    return p;
}

ConnectionOptions read_connection_options(const Args& args) {
    ConnectionOptions c;
    const std::string host = args.text("host", DEFAULT_IB_HOST);
    c.host = host.empty() ? DEFAULT_IB_HOST : host;
    c.port = static_cast<int>(args.whole("port", DEFAULT_IB_PORT, 1, MAX_PORT));
    // 0 means automatic, as in the window's TWS settings.
    const long long client_id = args.whole("client_id", 0, 0, MAX_CLIENT_ID_OPTION);
    if (client_id != 0) c.client_id = static_cast<int>(client_id);
    if (const auto market_data = args.text("market_data")) {
        const auto setting = parse_market_data_setting(*market_data);
        if (!setting)
            throw UsageError("--market-data must be one of live, frozen, delayed, delayed-frozen (got '" + *market_data +
                             "')");
        c.market_data = *setting;
    }
    return c;
}

ProgressCallback stderr_progress() {
    return [](const Message& message, int percent) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "[%3d%%] ", percent);
        std::cerr << prefix << message << std::endl;
    };
}

int run_scan(const CommandArgs& argv) {
    Args args(argv, {});
    std::set<std::string> known = scan_connection_options();
    known.insert(scan_threshold_options().begin(), scan_threshold_options().end());
    known.insert("session");
    args.reject_unknown(known);
    const ScanParameters params = read_scan_parameters(args);
    const std::optional<QString> session_path = session_path_option(args);

    ScanSummary summary;
    tws::TwsClient client;
    // Standard output carries the JSON only; the scan's "[IB-Scan]" log goes with the progress.
    const ScanResult result = scan_ib(params, client, today_local(), std::cerr, stderr_progress(), &summary);
    compute_pareto_front(*result.portfolio);

    JsonWriter out;
    out.begin_object().key("options").begin_array();
    for (const auto& pos : result.portfolio->positions) {
        out.begin_object();
        write_option_members(out, *pos->option);
        out.member("is_pareto", pos->is_pareto);
        out.end_object();
    }
    out.end_array();
    out.key("summary");
    write_scan_summary(out, summary);
    if (result.error) out.member("error", render_message(*result.error));
    out.end_object();
    std::cout << out.str() << "\n";

    if (result.error) {
        std::cerr << "velmora-cli scan: " << *result.error << "\n";
        return 1;
    }
    if (session_path) save_session_file(scan_session(args, params, *result.portfolio, summary), *session_path);
    return 0;
}

}  // namespace velmora::cli
