// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The book's short puts as positions of the portfolio risk run ("Risk of my book"): each put as
// its expected value sees it, with |quantity| contracts.

#include <vector>

#include "core/positions/account_book.h"
#include "option_ev/portfolio_risk.h"

namespace velmora {

// Short puts without expected values (no price of the underlying, odd multiplier) are left out.
std::vector<ev::RiskPosition> book_risk_positions(const AccountBook& book);

}  // namespace velmora
