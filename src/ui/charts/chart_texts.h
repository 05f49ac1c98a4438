// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the charts write at points and into the info box. Hover texts are read at each
// move, so they follow a language switch.

#include <QString>

#include "core/model/models.h"

namespace velmora {

// "KO 2025-01-17 60.0": ticker, expiry and strike of a front option's label.
QString option_label_text(const Option& option);

// Three lines: contract, signed delta, annualized return. The words "Delta:" and "Rendite:"
// stay as they are in both languages unless the one-language option is on. Needs the option's
// delta and return.
QString option_info_text(const Option& option);

// Five lines: name and front (or "Custom Portfolio"), return on capital, |Δ| sum, capital and
// contracts. An optimized portfolio's capital also shows its share of the maximum margin.
QString portfolio_info_text(const OptimizedPortfolio& portfolio, bool custom);

}  // namespace velmora
