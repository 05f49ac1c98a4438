// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_risk_input.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "cli/cli_args.h"
#include "cli/cli_option_checks.h"
#include "core/io/option_json.h"
#include "core/support/json_reader.h"
#include "core/model/data_provider.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/topsis.h"
#include "core/support/message_text.h"
#include "core/support/message_value.h"

namespace velmora::cli {

namespace {

// Supplies the risk calculation with positions, either parsed from JSON text or taken from a
// portfolio that an optimization of the test data makes. JSON text passes checks of its shape and
// size, then of its items one by one, then one check over all options together. A fault throws at
// once, so the caller gets a full list or nothing.
int contracts_of(const QJsonObject& object, const std::string& where) {
    const QJsonValue v = object.value("contracts");
    if (v.isUndefined() || v.isNull()) return 1;
    // 2.5 fails the comparison with its floor, 0 the lower bound, and a string such as "2" is no
    // number in JSON. The range is tested before the cast because converting a double that int
    // cannot hold is undefined.
    const double d = v.toDouble(-1.0);
    if (!v.isDouble() || d != std::floor(d) || d < 1 || d > MAX_RISK_CONTRACTS)
        throw UsageError(where + ": field 'contracts' must be a whole number from 1 to " +
                         std::to_string(MAX_RISK_CONTRACTS));
    return static_cast<int>(d);
}

}  // namespace

std::vector<ev::RiskPosition> risk_positions_from_json(const QByteArray& text, const std::string& flag) {
    const std::string prefix = flag_text(flag);
    const JsonRead json = read_json(text);
    if (!json.document) throw UsageError(prefix + ": " + json_fault_text(json.fault).toStdString());
    const QJsonDocument& doc = *json.document;
    QJsonArray items;
    if (doc.isArray()) items = doc.array();
    else if (doc.isObject() && doc.object().value("positions").isArray()) items = doc.object().value("positions").toArray();
    else throw UsageError(prefix + ": expected a list of positions, or an object with a \"positions\" list");
    if (items.isEmpty()) throw UsageError(prefix + ": the list holds no position");
    if (items.size() > MAX_RISK_POSITIONS)
        throw UsageError(prefix + ": at most " + std::to_string(MAX_RISK_POSITIONS) + " positions, got " +
                         std::to_string(items.size()));

    std::vector<ev::RiskPosition> out;
    std::vector<OptionPtr> options;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Messages count from 0, so the first item is position 0.
        const std::string where = prefix + ": position " + std::to_string(i);
        if (!items[i].isObject()) throw UsageError(where + " is not an object");
        QString error;
        auto option = option_from_json(items[i].toObject(), &error);
        if (!option) throw UsageError(where + ": " + error.toStdString());
        // Copies the option, while the next statement moves from it; swapping the two would store
        // an emptied option in out.
        out.push_back({*option, contracts_of(items[i].toObject(), where)});
        options.push_back(std::make_shared<Option>(std::move(*option)));
    }
    // Has to wait for the full list, since two positions on the same contract show up only by
    // comparison.
    check_input_options(options, flag, "position");
    return out;
}

NamedPositions test_portfolio(const std::string& name) {
    Portfolio options;
    for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    const OptimizationResult result = optimize_portfolio(options, OptimizationSettings{});
    if (result.error)
        throw std::runtime_error("the optimization of the test data failed: " + render_message(*result.error));

    OptimizedPortfolioPtr chosen;
    if (name.empty()) {
        // May find nothing; chosen then stays null and ends in the same error as an unknown name.
        if (const auto best = recommend_front_one(result.portfolios, TopsisWeights{})) chosen = best->portfolio;
    } else {
        for (const auto& p : result.portfolios)
            if (p->name == name) chosen = p;
    }
    if (!chosen) {
        std::string names;
        // Unnamed portfolios are left out because they cannot be asked for: an empty name selects
        // the recommendation.
        for (const auto& p : result.portfolios)
            if (!p->name.empty()) names += (names.empty() ? "" : ", ") + p->name;
        throw UsageError("--portfolio: the optimization of the test data made no portfolio named '" + shown_value(name) +
                         "'; it made " + names);
    }
    return {chosen->name, ev::risk_positions(chosen->positions)};
}

}  // namespace velmora::cli
