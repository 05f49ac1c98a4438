// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What was read of the account before any figure is computed: the positions with their quotes,
// the summed summary values, the underlyings' prices and the puts a short put may be rolled
// into. Read from TWS (account_reader.h) or made up in test mode (synthetic_book.h); the
// figures (book_figures.h) are computed from it alike.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/models.h"
#include "core/positions/account_book.h"
#include "core/scanner/tws/contract.h"

namespace velmora {

struct HeldPosition {
    tws::Contract contract;  // as TWS described it; no account
    double quantity = 0.0;   // never 0: flat positions are left out
    double avg_cost = 0.0;
    // Its quote: prices that are usable (above 0) or absent, and for options the delta and the
    // implied volatility TWS computed.
    std::optional<double> bid;
    std::optional<double> ask;
    std::optional<double> delta;
    std::optional<double> implied_volatility;

    bool operator==(const HeldPosition&) const = default;
};

struct AccountReading {
    std::vector<HeldPosition> positions;
    AccountFigures summary;               // the summed values; capital and free cash come later
    std::map<std::string, double> spots;  // the underlyings' prices by ticker
    // By ticker: quoted puts a short put on it may be rolled into (premium = bid, spot set).
    std::map<std::string, std::vector<OptionPtr>> roll_candidates;
    std::vector<std::string> notes;
};

}  // namespace velmora
