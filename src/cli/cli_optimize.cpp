// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_portfolio_output.h"
#include "cli/cli_session.h"
#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "core/io/portfolio_json.h"
#include "core/portfolio/optimization_checks.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/topsis.h"
#include "core/support/message_text.h"

namespace velmora::cli {

namespace {

// Runs the portfolio optimizer on the test options or on options read from a file, recommends one
// portfolio and prints the outcome as JSON. run_optimize parses the settings and weights before it
// reads the options, so a bad value there is reported without touching the input. The JSON is
// printed even when the run fails or finds nothing; only a run without an error goes on to
// result_session, which builds the state that --session saves.
OptimizationSettings settings_options(const Args& args) {
    using namespace setting;
    const OptimizationSettings d;
    OptimizationSettings s;
    s.margin = args.setting(MARGIN, d.margin);
    s.min_capital = args.setting(MIN_CAPITAL, d.min_capital);
    s.fee_per_contract = args.setting(FEE, d.fee_per_contract);
    s.delta_min = args.setting(DELTA_MIN, d.delta_min);
    s.delta_max = args.setting(DELTA_MAX, d.delta_max);
    // Args::setting returns a double for every setting, so counts are cast back, which would cut
    // off a fraction rather than round it.
    s.min_contracts = static_cast<int>(args.setting(MIN_CONTRACTS, d.min_contracts));
    s.min_underlyings = static_cast<int>(args.setting(MIN_UNDERLYINGS, d.min_underlyings));
    s.max_invest_per_underlying = args.setting(MAX_INVEST, d.max_invest_per_underlying);
    s.pop_size = static_cast<int>(args.setting(POP_SIZE, d.pop_size));
    s.n_gen = static_cast<int>(args.setting(N_GEN, d.n_gen));
    s.seed = static_cast<std::uint64_t>(args.setting(SEED, static_cast<double>(d.seed)));
    // Comes after all fields are filled because the check is given the whole set. A fault turns
    // into UsageError, so main prints the usage and returns 2.
    check_settings(check_optimization_settings(s));
    return s;
}

InputOptions input_options(const Args& args) {
    const bool test = args.flag("test");
    const auto path = args.text("options");
    // Equal means that both sources were given or neither was.
    if (test == path.has_value()) throw UsageError("give either --options FILE (or - for standard input) or --test");
    if (path) return read_input_options(*path, "options");
    InputOptions in;
    // Each test option enters as a position of one contract. No session is set on this path, so
    // result_session builds a new working set.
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
        // Works on in.options itself, which is why the parameter is not const, and runs first so
        // that the working set is built from its result.
        compute_pareto_front(in.options);
        s.working_set = working_set_of(in.options);
        if (test) s.scan_time = session_now();
    }
    // Set on both paths, so the portfolios, recommendation and selection of a session that was
    // read in give way to those of this run. Without a recommendation the pointer is null.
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
    // The JSON is already out at this point, so a failed run still shows its settings and error on
    // standard output. Returning here also means that no session is saved.
    if (error) {
        std::cerr << "velmora-cli optimize: " << *error << "\n";
        return 1;
    }
    // result_session may change input.options, which the name options refers to, so this step
    // follows the last use of options.
    if (session_path)
        save_session_file(result_session(input, args.flag("test"), settings, weights, result.portfolios, recommendation),
                          *session_path);
    return 0;
}

}  // namespace velmora::cli
