#include <iostream>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_portfolio_output.h"
#include "cli/cli_scan.h"
#include "core/model/data_provider.h"
#include "core/io/portfolio_json.h"
#include "core/portfolio/quick_optimization.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora::cli {

namespace {

// The quick page's capital field takes up to this amount.
constexpr double MAX_QUICK_CAPITAL = 10000000.0;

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
    const double capital = args.number("capital", 0.0, 0.0, MAX_QUICK_CAPITAL);
    if (!(capital > 0.0)) throw UsageError("--capital must be greater than 0");
    const TopsisWeights weights = weights_option(args);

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
