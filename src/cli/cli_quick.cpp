#include <iostream>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_portfolio_output.h"
#include "cli/cli_scan.h"
#include "core/model/data_provider.h"
#include "core/io/portfolio_json.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/quick_optimization.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora::cli {

namespace {

const std::string ACCEPTED_CAPITAL =
    "an amount above 0 and at most 10,000,000 dollars, e.g. 25000, 25,000 or 25000.50";

// The quick page's rules, in English notation: "," groups thousands, "." is the decimal point.
double capital_option(const Args& args) {
    const std::string text = *args.text("capital");
    const CapitalReading reading = read_quick_capital(QString::fromStdString(text), NumberConvention::English);
    if (reading.capital) return *reading.capital;
    switch (*reading.problem) {
        case CapitalProblem::NotPositive: throw UsageError("--capital must be greater than 0, got '" + text + "'");
        case CapitalProblem::AboveMaximum:
            throw UsageError("--capital: " + text + " is above the largest capital; give " + ACCEPTED_CAPITAL);
        case CapitalProblem::Empty:
        case CapitalProblem::NotANumber: break;
    }
    throw UsageError("--capital: '" + text + "' is not a number; give " + ACCEPTED_CAPITAL);
}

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

}  // namespace

int run_quick(const CommandArgs& argv) {
    Args args(argv, {"test"});
    std::set<std::string> known = {"test", "capital", "weights"};
    known.insert(scan_connection_options().begin(), scan_connection_options().end());
    args.reject_unknown(known);
    const bool test = args.flag("test");
    if (test == args.has("tickers")) throw UsageError("give either --test or --tickers");
    if (test && (args.has("host") || args.has("port") || args.has("client_id") || args.has("market_data")))
        throw UsageError("--host, --port, --client-id and --market-data belong to a live run (--tickers)");
    if (!args.has("capital")) throw UsageError("--capital is required");
    const double capital = capital_option(args);
    // Without --weights: one third each, where the quick page's triangle starts.
    const TopsisWeights weights = weights_option(args, QUICK_DEFAULT_WEIGHTS);

    Portfolio options;
    std::optional<ScanSummary> summary;
    std::optional<std::string> scan_error;
    if (test) {
        for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    } else {
        // The quick optimization scans with every threshold at its default; only the tickers
        // and the connection come from the user.
        const ScanParameters params = read_scan_parameters(args);
        summary.emplace();
        tws::TwsClient client;
        const ScanResult scan = scan_ib(params, client, today_local(), std::cerr, stderr_progress(), &*summary);
        if (scan.error) scan_error = scan.error;
        else options = *scan.portfolio;
    }
    const QuickOptimizationResult result =
        scan_error ? QuickOptimizationResult{} : run_quick_optimization(options, capital, weights);
    std::optional<std::string> error = scan_error ? scan_error : result.error;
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
    if (error) std::cerr << "velmora-cli quick: " << *error << "\n";
    return error ? 1 : 0;
}

}  // namespace velmora::cli
