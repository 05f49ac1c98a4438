// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_scan.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/cli_commands.h"
#include "cli/cli_session.h"
#include "core/io/option_json.h"
#include "core/support/message_value.h"
#include "core/model/optimizer.h"
#include "core/scanner/scan_report.h"
#include "core/scanner/ticker_list.h"
#include "core/session/scan_summary_json.h"
#include "core/scanner/tws/tws_client.h"
#include "core/support/message_text.h"

namespace velmora::cli {

namespace {

// Scans the given tickers through TWS and prints the options found with a summary; the option
// readers and the progress printer also serve the positions and quick commands. run_scan reads its
// options first, then scans, computes the Pareto front and writes the JSON to standard output,
// while log and progress go to standard error. A scan that reports an error still gets its JSON,
// but ends with exit code 1 and writes no session file.
constexpr long long MAX_CLIENT_ID_OPTION = 2147483647;

// The window's state after this scan: the options with a delta as the working set, the summary
// and the result log, and the scanner inputs as the scan used them.
Session scan_session(const Args& args, const ScanParameters& p, const Portfolio& scanned, const ScanSummary& summary) {
    Session s;
    s.scan_time = session_now();
    s.working_set = working_set_of(scanned);
    s.scan_summary = summary;
    s.scan_report = build_scan_report(scanned, summary, SCAN_REPORT_SOURCE_IB).toStdString();
    // Gets the ticker text as it was given, next to the parsed parameters.
    s.scanner = session_scanner(args.text("tickers", ""), p);
    return s;
}

}  // namespace

// Built on first use and then kept. Each call returns the same set, so begin() and end() taken
// from two calls form a valid range. Names are stored with underscores: --client-id is client_id
// here.
const std::set<std::string>& scan_connection_options() {
    static const std::set<std::string> names = {"tickers", "host", "port", "client_id", "market_data"};
    return names;
}

// run_scan adds these names to the ones it accepts, so a threshold read in read_scan_parameters
// but absent here would be refused before it is read.
const std::set<std::string>& scan_threshold_options() {
    static const std::set<std::string> names = {
        "min_days",    "max_days",   "lower_moneyness", "upper_moneyness",   "max_strikes_per_exp",
        "max_bid_ask_spread", "min_return", "min_open_interest", "min_premium", "min_strike",
        "max_strike",  "max_contracts", "min_iv_rank"};
    return names;
}

ScanParameters read_scan_parameters(const Args& args) {
    ScanParameters p;
    const auto tickers = args.text("tickers");
    if (!tickers) throw UsageError("--tickers is required, e.g. --tickers KO,T");
    p.tickers = parse_tickers(QString::fromStdString(*tickers));
    // Told apart from the missing option above: a text can be given and still hold no ticker.
    if (p.tickers.empty()) throw UsageError("--tickers names no ticker");

    using namespace setting;
    p.min_days = static_cast<int>(args.setting(MIN_DAYS, DEFAULT_MIN_DAYS));
    p.max_days = static_cast<int>(args.setting(MAX_DAYS, DEFAULT_MAX_DAYS));
    p.lower_moneyness = args.setting(LOWER_MONEYNESS, DEFAULT_LOWER_MONEYNESS);
    p.upper_moneyness = args.setting(UPPER_MONEYNESS, DEFAULT_UPPER_MONEYNESS);
    p.max_strikes_per_exp = static_cast<int>(args.setting(MAX_STRIKES_PER_EXP, DEFAULT_MAX_STRIKES_PER_EXP));
    p.max_bid_ask_spread = args.setting(MAX_BID_ASK_SPREAD, DEFAULT_MAX_BID_ASK_SPREAD);
    p.min_return = args.setting(MIN_RETURN, DEFAULT_MIN_RETURN);
    p.min_open_interest = static_cast<int>(args.setting(MIN_OPEN_INTEREST, DEFAULT_MIN_OPEN_INTEREST));
    p.min_premium = args.setting(MIN_PREMIUM, DEFAULT_MIN_PREMIUM);
    p.min_strike = args.setting(MIN_STRIKE, DEFAULT_MIN_STRIKE);
    p.max_strike = args.setting(MAX_STRIKE, DEFAULT_MAX_STRIKE);
    p.max_contracts = static_cast<int>(args.setting(MAX_CONTRACTS, DEFAULT_MAX_CONTRACTS));
    p.min_iv_rank = args.setting(MIN_IV_RANK, DEFAULT_MIN_IV_RANK);
    // Runs after all thresholds are read, because a rule over a pair, such as the minimum and
    // maximum days, needs both values, including defaults.
    check_settings(check_scan_thresholds(p));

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
    // An empty --host counts as not given.
    c.host = host.empty() ? DEFAULT_IB_HOST : host;
    c.port = static_cast<int>(args.whole("port", DEFAULT_IB_PORT, TWS_MIN_PORT, TWS_MAX_PORT));
    // 0 means automatic, as in the window's TWS settings.
    const long long client_id = args.whole("client_id", 0, 0, MAX_CLIENT_ID_OPTION);
    // Zero leaves the optional empty. The upper limit is the largest 32-bit int, so the cast keeps
    // the value.
    if (client_id != 0) c.client_id = static_cast<int>(client_id);
    if (const auto market_data = args.text("market_data")) {
        const auto setting = parse_market_data_setting(*market_data);
        // An unknown word ends the command instead of quietly leaving the setting at Live.
        if (!setting)
            throw UsageError("--market-data must be one of live, frozen, delayed, delayed-frozen (got '" +
                             shown_value(*market_data) + "')");
        c.market_data = *setting;
    }
    return c;
}

ProgressCallback stderr_progress() {
    return [](const Message& message, int percent) {
        // Room for the longest 32-bit int: "[" is 1 character, -2147483648 is 11 and "%] " is 3,
        // which makes 15 and the closing null 16. The usual "[ 35%] " takes 8 with its null.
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
    // Read before the client is made, so a usage error ends the command without a scan.
    const std::optional<QString> session_path = session_path_option(args);

    ScanSummary summary;
    tws::TwsClient client;
    // Standard output carries the JSON only; the scan's "[IB-Scan]" log goes with the progress.
    const ScanResult result = scan_ib(params, client, today_local(), std::cerr, stderr_progress(), &summary);
    // Goes before the loop below, which prints is_pareto for each option.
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
    // The member exists only after a failed scan, so its presence alone tells the reader.
    if (result.error) out.member("error", render_message(*result.error));
    out.end_object();
    std::cout << out.str() << "\n";

    if (result.error) {
        std::cerr << "velmora-cli scan: " << *result.error << "\n";
        return 1;
    }
    // Just a notice on standard error: the exit code stays 0 and the session is still saved.
    if (const auto beyond = beyond_cap_message(summary)) std::cerr << "velmora-cli scan: " << *beyond << "\n";
    if (session_path) save_session_file(scan_session(args, params, *result.portfolio, summary), *session_path);
    return 0;
}

}  // namespace velmora::cli
