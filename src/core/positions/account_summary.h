// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The account-summary tags the book reads, and their rows summed over the accounts of the login.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/positions/account_book.h"
#include "core/scanner/tws/account_messages.h"

namespace velmora {

struct SummaryTag {
    const char* tag;  // TWS's name
    const char* key;  // the name in the program's JSON
    std::optional<double> AccountFigures::*member;
    bool money;       // in the account's currency (Cushion is a ratio)
};

inline constexpr const char* CUSHION_TAG = "Cushion";

inline constexpr std::array<SummaryTag, 7> ACCOUNT_SUMMARY_TAGS = {{
    {"NetLiquidation", "net_liquidation", &AccountFigures::net_liquidation, true},
    {"TotalCashValue", "total_cash_value", &AccountFigures::total_cash_value, true},
    {"AvailableFunds", "available_funds", &AccountFigures::available_funds, true},
    {"BuyingPower", "buying_power", &AccountFigures::buying_power, true},
    {"ExcessLiquidity", "excess_liquidity", &AccountFigures::excess_liquidity, true},
    {"FullMaintMarginReq", "full_maint_margin_req", &AccountFigures::full_maint_margin_req, true},
    {CUSHION_TAG, "cushion", &AccountFigures::cushion, false},
}};

// The currency of the options the program values; free cash is formed only in it.
inline constexpr const char* BOOK_CURRENCY = "USD";

std::vector<std::string> account_summary_tag_names();

// Sums each money tag over the accounts (one row per account and tag; rows of other tags and
// values that are no number are passed over). A money tag whose rows come in different currencies
// has no sum. Cushion is a ratio: with several accounts it is formed from the summed excess
// liquidity and net liquidation rather than added up. Capital and free cash stay empty.
AccountFigures sum_account_summary(const std::vector<tws::AccountSummaryRow>& rows);

}  // namespace velmora
