// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_portfolio_output.h"
#include "cli/cli_scan.h"
#include "cli/cli_session.h"
#include "core/model/data_provider.h"
#include "core/io/portfolio_json.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/support/message_text.h"
#include "core/portfolio/quick_optimization.h"
#include "core/scanner/scan_report.h"
#include "core/session/scan_summary_json.h"
#include "core/scanner/tws/tws_client.h"
#include "core/support/message_value.h"

namespace velmora::cli {

namespace {

// Runs the quick optimization from the command line: one capital amount and three weights, applied
// to options from the test data, a file or a live scan. run_quick settles which source is meant,
// gathers the options into one portfolio, optimizes it and prints a JSON object, even when the
// scan or the optimization reported an error. A run without error can then save a session, which
// result_session builds on the one read from the input file, if there was one.
const std::string ACCEPTED_CAPITAL =
    "an amount above 0 and at most 10,000,000 dollars, e.g. 25000, 25,000 or 25000.50";

// The quick page's rules, in English notation: "," groups thousands, "." is the decimal point.
double capital_option(const Args& args) {
    // Dereferenced without a test because run_quick makes sure that --capital is given before it
    // calls this.
    const std::string text = *args.text("capital");
    const CapitalReading reading = read_quick_capital(QString::fromStdString(text), NumberConvention::English);
    if (reading.capital) return *reading.capital;
    // A reading without a capital has to carry a problem. Empty and NotANumber leave the switch
    // and share the message below it, so the function either returns a capital or throws.
    switch (*reading.problem) {
        case CapitalProblem::NotPositive: throw UsageError("--capital must be greater than 0, got '" + shown_value(text) + "'");
        case CapitalProblem::AboveMaximum:
            throw UsageError("--capital: " + shown_value(text) + " is above the largest capital; give " + ACCEPTED_CAPITAL);
        case CapitalProblem::Empty:
        case CapitalProblem::NotANumber: break;
    }
    throw UsageError("--capital: '" + shown_value(text) + "' is not a number; give " + ACCEPTED_CAPITAL);
}

// Places count from 1: the caller passes i + 1, so best[0] is written as place 1.
void write_place(JsonWriter& out, std::size_t place, const QuickPlace& p) {
    out.begin_object()
        .member("place", static_cast<long long>(place))
        .member("name", p.portfolio->name)
        .member("score", p.score)
        .member("normalized_return", p.normalized_return)
        .member("normalized_profit_probability", p.normalized_profit_probability)
        .member("normalized_diversification", p.normalized_diversification)
        .member("profit_probability", p.profit_probability)
        .member("enu", p.enu)
        .end_object();
}

// The window's state after a quick run: the options the portfolios use as the working set, the
// results on both pages; a session read from --options goes on with its scan and page inputs.
Session result_session(const std::optional<Session>& input, const std::string& tickers, double capital,
                       const TopsisWeights& weights, const QuickOptimizationResult& result) {
    // Starts from a copy of the session that was read, so fields not set below, such as its scan
    // time, survive. Without one they have their defaults.
    Session s = input.value_or(Session{});
    s.working_set = quick_working_set(result.portfolios);
    s.manual_portfolio.clear();
    s.active_position = nullptr;
    s.portfolios = result.portfolios;
    // Null when the optimization recommended nothing.
    s.recommended = result.recommendation ? result.recommendation->portfolio : nullptr;
    s.selected = PortfolioSelection{CustomPortfolioChoice{}};
    s.quick = SessionQuick{tickers, capital, weights, result.portfolios, weights};
    return s;
}

}  // namespace

int run_quick(const CommandArgs& argv) {
    Args args(argv, {"test"});
    std::set<std::string> known = {"test", "capital", "weights", "options", "session", "max_contracts"};
    // Both calls return the same static set, so begin and end belong to one container.
    known.insert(scan_connection_options().begin(), scan_connection_options().end());
    args.reject_unknown(known);
    const bool test = args.flag("test");
    const auto options_path = args.text("options");
    // Each source counts as 0 or 1 and the sum must be 1: --test with --tickers gives 2, no source
    // at all gives 0, and both are refused.
    if (int(test) + int(args.has("tickers")) + int(options_path.has_value()) != 1)
        throw UsageError("give either --test or --tickers, or --options FILE");
    if (!args.has("tickers") && (args.has("host") || args.has("port") || args.has("client_id") ||
                                 args.has("market_data") || args.has("max_contracts") || args.has("db")))
        throw UsageError(
            "--host, --port, --client-id, --market-data, --max-contracts and --db belong to a live run (--tickers)");
    if (!args.has("capital")) throw UsageError("--capital is required");
    const double capital = capital_option(args);
    // Without --weights: one third each, where the quick page's triangle starts.
    const TopsisWeights weights = weights_option(args, QUICK_DEFAULT_WEIGHTS);
    const std::optional<QString> session_path = session_path_option(args);

    Portfolio options;
    std::optional<Session> input_session;
    std::optional<ScanSummary> summary;
    std::optional<Message> scan_error;
    // Stays at the default unless a live scan reads another cap; the value ends up in the saved
    // session.
    int max_contracts = DEFAULT_MAX_CONTRACTS;
    if (test) {
        // Each test option enters as a position of one contract.
        for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    } else if (options_path) {
        InputOptions in = read_input_options(*options_path, "options");
        options = std::move(in.options);
        input_session = std::move(in.session);
    } else {
        // The quick optimization scans with every threshold at its default; only the tickers,
        // the connection and the cap on quoted contracts come from the user.
        const ScanParameters params = read_scan_parameters(args);
        max_contracts = params.max_contracts;
        // Filled in this branch alone, so a set summary is what marks a live run in the steps
        // below.
        summary.emplace();
        tws::TwsClient client;
        const ScanResult scan = scan_ib(params, client, today_local(), std::cerr, stderr_progress(), &*summary);
        // On a scan error the portfolio of the result is not used: options stays empty and the
        // optimizer is skipped.
        if (scan.error) scan_error = scan.error;
        else options = *scan.portfolio;
    }
    const QuickOptimizationResult result =
        scan_error ? QuickOptimizationResult{} : run_quick_optimization(options, capital, weights);
    // The two errors cannot meet, since a failed scan leaves result at its defaults.
    const std::optional<Message> failure = scan_error ? scan_error : result.error;
    std::optional<std::string> error = failure ? std::optional(render_message(*failure)) : std::nullopt;
    // An empty result without an error still counts as a failure: it gets a text of its own and
    // ends with exit code 1.
    if (!error && result.portfolios.empty()) error = no_portfolios_text(options, quick_optimization_settings(capital));

    JsonWriter out;
    out.begin_object();
    out.member("capital", capital);
    out.key("settings");
    write_settings(out, quick_optimization_settings(capital));
    write_weights_member(out, weights);
    if (summary) {
        out.key("scan_summary");
        write_scan_summary(out, *summary);
    }
    out.member("error", error);
    write_portfolio_members(out, result.portfolios, result.recommendation);
    out.key("best").begin_array();
    for (std::size_t i = 0; i < result.best.size(); ++i) write_place(out, i + 1, result.best[i]);
    out.end_array();
    out.end_object();
    std::cout << out.str() << "\n";
    // The JSON is already out, so a failed run gives both the object and this line. Returning here
    // keeps a failed run from writing the session file.
    if (error) {
        std::cerr << "velmora-cli quick: " << *error << "\n";
        return 1;
    }
    if (session_path) {
        Session s = result_session(input_session, args.text("tickers", ""), capital, weights, result);
        s.quick->max_contracts = max_contracts;
        // A run on --options keeps the scan time of the session it read, because its options were
        // not fetched now.
        if (test || summary) s.scan_time = session_now();
        if (summary) {
            s.scan_summary = summary;
            // Built from the options as scanned, not from the session's working set, which
            // result_session took from the portfolios.
            s.scan_report = build_scan_report(options, summary, SCAN_REPORT_SOURCE_QUICK).toStdString();
        }
        save_session_file(s, *session_path);
    }
    return 0;
}

}  // namespace velmora::cli
