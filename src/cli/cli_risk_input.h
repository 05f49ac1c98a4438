// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the risk command takes its portfolio from: a file of positions, or a portfolio of the
// optimization of the synthetic options with the default settings.

#include <QByteArray>

#include <string>
#include <vector>

#include "option_ev/portfolio_risk.h"

namespace velmora::cli {

// Longest list accepted: far more positions than any account holds, few enough to run.
inline constexpr int MAX_RISK_POSITIONS = 1000;
inline constexpr int MAX_RISK_CONTRACTS = 100000;

// A JSON list of positions, or an object with a "positions" list. Each position is an option in
// the form `velmora-cli testdata` prints with a whole "contracts" from 1 up (1 when missing).
// Throws UsageError naming the position and the field for anything else.
std::vector<ev::RiskPosition> risk_positions_from_json(const QByteArray& text, const std::string& flag);

// The portfolio `name` ("Front 1 - 1") of the optimization of the synthetic options with the
// default settings, or its recommendation (default weights) for an empty name. Throws
// UsageError listing the names there are when there is no such portfolio.
struct NamedPositions {
    std::string name;
    std::vector<ev::RiskPosition> positions;
};
NamedPositions test_portfolio(const std::string& name);

}  // namespace velmora::cli
