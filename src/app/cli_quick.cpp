/*
 * Runs the quick optimization on the synthetic test options and prints the outcome as one JSON
 * object on standard output. The options are checked first, and each violation found here throws
 * UsageError before anything is computed or printed. The capital and weights then go into the
 * optimization together with a portfolio built from the test options, and the result is written in
 * a fixed member order.
 */
#include <iostream>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "app/cli_portfolio_output.h"
#include "core/data_provider.h"
#include "core/portfolio_json.h"
#include "core/quick_optimization.h"

namespace velmora::cli {

namespace {

// The quick page's capital field takes up to this amount.
constexpr double MAX_QUICK_CAPITAL = 10000000.0;

// p.portfolio is dereferenced for the name, so it must point to a live portfolio.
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
    args.reject_unknown({"test", "tickers", "capital", "weights"});
    // Tested ahead of --test so that a live request gets the message about the scanner instead of
    // being told that --test is required.
    if (args.has("tickers"))
        throw UsageError("live quick optimization (--tickers) needs the option scanner, which this build does not "
                         "include yet; use --test for the synthetic options");
    if (!args.flag("test")) throw UsageError("--test is required (live quick optimization needs the scanner)");
    if (!args.has("capital")) throw UsageError("--capital is required");
    const double capital = args.number("capital", 0.0, 0.0, MAX_QUICK_CAPITAL);
    // The range check in number() includes its lower bound, so a capital of 0 gets past it and has
    // to be refused here.
    if (!(capital > 0.0)) throw UsageError("--capital must be greater than 0");
    const TopsisWeights weights = weights_option(args);

    Portfolio options;
    for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    const QuickOptimizationResult result = run_quick_optimization(options, capital, weights);

    JsonWriter out;
    out.begin_object();
    out.member("capital", capital);
    out.key("settings");
    write_settings(out, quick_optimization_settings(capital));
    write_weights_member(out, weights);
    out.member("error", result.error);
    write_portfolio_members(out, result.portfolios, result.recommendation);
    out.key("best").begin_array();
    // Places count from 1 in the order of result.best, so index 0 is written as place 1.
    for (std::size_t i = 0; i < result.best.size(); ++i) write_place(out, i + 1, result.best[i]);
    out.end_array();
    out.end_object();
    std::cout << out.str() << "\n";
    // A failed optimization still prints the full JSON with its error member; only the exit code
    // tells a script about it without parsing.
    return result.error ? 1 : 0;
}

}  // namespace velmora::cli
