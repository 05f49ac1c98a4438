// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_portfolio_output.h"
#include "cli/cli_session.h"
#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "core/io/portfolio_json.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/topsis.h"
#include "core/support/message_text.h"

namespace velmora::cli {

namespace {

// Input limits of the settings; wide enough for any sensible run, narrow enough to keep a typo
// from starting a run that never ends.
constexpr double MAX_DOLLARS = 1e9;
constexpr double MAX_FEE = 1e4;
constexpr long long MAX_CONTRACT_MINIMUM = 10000;
constexpr long long MAX_POP_SIZE = 10000;
constexpr long long MAX_GENERATIONS = 100000;
constexpr long long MAX_SEED = 9007199254740992LL;  // 2^53, the largest whole number a double holds exactly

OptimizationSettings settings_options(const Args& args) {
    const OptimizationSettings d;
    OptimizationSettings s;
    s.margin = args.number("margin", d.margin, 0.0, MAX_DOLLARS);
    s.min_capital = args.number("min_capital", d.min_capital, 0.0, MAX_DOLLARS);
    s.fee_per_contract = args.number("fee", d.fee_per_contract, 0.0, MAX_FEE);
    s.delta_min = args.number("delta_min", d.delta_min, -1.0, 0.0);
    s.delta_max = args.number("delta_max", d.delta_max, -1.0, 0.0);
    s.min_contracts = static_cast<int>(args.whole("min_contracts", d.min_contracts, 1, MAX_CONTRACT_MINIMUM));
    s.min_underlyings = static_cast<int>(args.whole("min_underlyings", d.min_underlyings, 1, MAX_CONTRACT_MINIMUM));
    s.max_invest_per_underlying = args.number("max_invest", d.max_invest_per_underlying, 0.0, MAX_DOLLARS);
    s.pop_size = static_cast<int>(args.whole("pop_size", d.pop_size, 1, MAX_POP_SIZE));
    s.n_gen = static_cast<int>(args.whole("n_gen", d.n_gen, 1, MAX_GENERATIONS));
    s.seed = static_cast<std::uint64_t>(args.whole("seed", static_cast<long long>(d.seed), 0, MAX_SEED));
    if (!(s.margin > 0.0)) throw UsageError("--margin must be greater than 0");
    return s;
}

InputOptions input_options(const Args& args) {
    const bool test = args.flag("test");
    const auto path = args.text("options");
    if (test == path.has_value()) throw UsageError("give either --options FILE (or - for standard input) or --test");
    if (path) return read_input_options(*path, "options");
    InputOptions in;
    for (auto& o : get_pareto_test_options()) in.options.positions.push_back(make_position(std::move(o), 1));
    return in;
}

// The window's state after optimizing these options: a session read from --options goes on with
// its scan, manual portfolio and quick page; other options become a new working set.
Session result_session(InputOptions& in, bool test, const OptimizationSettings& settings,
                       const TopsisWeights& weights, const std::vector<OptimizedPortfolioPtr>& portfolios,
                       const std::optional<Recommendation>& recommendation) {
    Session s;
    if (in.session) {
        s = *in.session;
    } else {
        compute_pareto_front(in.options);
        s.working_set = working_set_of(in.options);
        if (test) s.scan_time = session_now();
    }
    s.portfolios = portfolios;
    s.recommended = recommendation ? recommendation->portfolio : nullptr;
    s.selected = PortfolioSelection{CustomPortfolioChoice{}};
    s.optimization = SessionOptimization{settings, weights};
    return s;
}

}  // namespace

int run_optimize(const CommandArgs& argv) {
    Args args(argv, {"test"});
    args.reject_unknown({"options", "test", "margin", "min_capital", "fee", "delta_min", "delta_max", "min_contracts",
                         "min_underlyings", "max_invest", "pop_size", "n_gen", "seed", "weights", "session"});
    const OptimizationSettings settings = settings_options(args);
    const TopsisWeights weights = weights_option(args);
    const std::optional<QString> session_path = session_path_option(args);
    InputOptions input = input_options(args);
    const Portfolio& options = input.options;

    const OptimizationResult result = optimize_portfolio(options, settings);
    // An empty list without a text is still a run that found nothing to show.
    const std::optional<std::string> error =
        result.error ? std::optional(render_message(*result.error))
                     : result.portfolios.empty() ? std::optional(no_portfolios_text(options, settings)) : std::nullopt;
    const std::optional<Recommendation> recommendation = recommend_front_one(result.portfolios, weights);

    JsonWriter out;
    out.begin_object();
    out.key("settings");
    write_settings(out, settings);
    write_weights_member(out, weights);
    out.member("error", error);
    write_portfolio_members(out, result.portfolios, recommendation);
    out.end_object();
    std::cout << out.str() << "\n";
    if (error) {
        std::cerr << "velmora-cli optimize: " << *error << "\n";
        return 1;
    }
    if (session_path)
        save_session_file(result_session(input, args.flag("test"), settings, weights, result.portfolios, recommendation),
                          *session_path);
    return 0;
}

}  // namespace velmora::cli
