// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_portfolio_output.h"

#include <cmath>

#include "core/io/portfolio_json.h"
#include "core/support/number_format.h"
#include "core/portfolio/optimization_checks.h"
#include "core/portfolio/portfolio_optimizer.h"

namespace velmora::cli {

namespace {
// Reads the three TOPSIS weights from the command line and writes result members that portfolio
// commands have in common. weights_option turns the text into checked numbers before a run; the
// two writers later add members to a JSON object that the caller has opened and must close itself.
// Nothing is kept between calls.
constexpr std::size_t WEIGHT_COUNT = 3;
}  // namespace

TopsisWeights weights_option(const Args& args, const TopsisWeights& defaults) {
    const std::vector<double> w = args.numbers(
        "weights", {defaults.return_weight, defaults.profit_probability_weight, defaults.diversification_weight});
    // The count is settled before w is indexed: --weights 0.5,0.5 gives two numbers and ends here.
    if (w.size() != WEIGHT_COUNT)
        throw UsageError("--weights needs three numbers R,P,D (return, profit probability, diversification)");
    const TopsisWeights weights{w[0], w[1], w[2]};
    // A range fault concerns a single weight, any other fault the three together, so the wording
    // follows the rule.
    if (const auto fault = check_topsis_weights(weights))
        throw UsageError("--weights " + format_short(w[0]) + "," + format_short(w[1]) + "," + format_short(w[2]) +
                         (fault->rule == SettingFault::Rule::range ? ": each weight " : ": the weights ") +
                         setting_fault_problem(*fault, SettingNames::flags).toStdString());
    return weights;
}

void write_weights_member(JsonWriter& out, const TopsisWeights& w) {
    out.key("weights");
    write_weights(out, w);
}

void write_portfolio_members(JsonWriter& out, const std::vector<OptimizedPortfolioPtr>& portfolios,
                             const std::optional<Recommendation>& recommendation) {
    out.key("portfolios").begin_array();
    for (const auto& p : portfolios) write_optimized_portfolio(out, *p);
    out.end_array();
    out.key("recommendation");
    // The key is already written, so a value must follow it even when there is no recommendation.
    if (!recommendation) {
        out.null();
        return;
    }
    out.begin_object()
        .member("name", recommendation->portfolio->name)
        .member("score", recommendation->score)
        .end_object();
}

}  // namespace velmora::cli
