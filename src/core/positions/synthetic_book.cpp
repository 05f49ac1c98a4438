// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/synthetic_book.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/model/data_provider.h"
#include "core/positions/account_summary.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

// Builds an account reading from the test options, with no connection involved. Each entry of the
// short put table is matched to a test option, which becomes the held put, while the others of its
// ticker may become roll candidates. One stock position and fixed summary figures complete the
// account. The result has the type a live reading has, so the same evaluation handles both.
struct SyntheticShortPut {
    std::string_view ticker;
    int contracts;
    double sold_at;  // the premium it was sold at, as a multiple of today's bid
    bool rollable;   // the other test options of its ticker are offered to roll into
};

// The first test option of each ticker that expires within this many days: later expiries of
// the window remain to roll into.
constexpr int LATEST_HELD_DTE = 35;
// A sold_at above 1 puts the sale price above today's bid, and one below 1 puts it under the bid,
// so the table yields both gains and losses.
constexpr std::array<SyntheticShortPut, 5> SHORT_PUTS = {{
    {"INTC", 2, 1.6, true},
    {"MSFT", 1, 0.7, true},  // the put has risen since it was sold
    {"KO", 3, 1.25, true},
    {"T", 2, 2.2, true},
    {"MO", 1, 0.9, false},   // nothing to roll into: hold or close
}};
constexpr std::string_view STOCK_TICKER = "JNJ";
constexpr double STOCK_SHARES = 100.0;
constexpr double STOCK_AVG_COST = 150.0;
constexpr double STOCK_HALF_SPREAD = 0.02;
constexpr long long FIRST_CON_ID = 7000001;
constexpr int PRICE_DECIMALS = 2;

constexpr double NET_LIQUIDATION = 250000.0;
constexpr double TOTAL_CASH_VALUE = 200000.0;
constexpr double AVAILABLE_FUNDS = 140000.0;
constexpr double BUYING_POWER = 560000.0;
constexpr double EXCESS_LIQUIDITY = 150000.0;
constexpr double FULL_MAINT_MARGIN_REQ = 85000.0;

// Multiplier and currency matter beyond display: the evaluation needs 100 shares per contract for
// expected values, and dollars for free cash.
tws::Contract put_contract(const Option& o, long long con_id) {
    tws::Contract c;
    c.con_id = con_id;
    c.symbol = o.ticker;
    c.sec_type = tws::SEC_TYPE_OPTION;
    c.last_trade_date_or_contract_month = format_compact_date(o.expiry);
    c.strike = o.strike;
    c.right = tws::RIGHT_PUT;
    c.multiplier = "100";
    c.currency = tws::CURRENCY_USD;
    c.trading_class = o.ticker;
    return c;
}

}  // namespace

AccountReading synthetic_account_reading(Date today) {
    const std::vector<OptionPtr> options = get_pareto_test_options(today);
    AccountReading r;
    long long con_id = FIRST_CON_ID;
    for (const SyntheticShortPut& s : SHORT_PUTS) {
        const auto held = std::find_if(options.begin(), options.end(), [&](const OptionPtr& o) {
            // The first match in list order is held; an option without dte is passed over.
            return o->ticker == s.ticker && o->dte && *o->dte <= LATEST_HELD_DTE;
        });
        // A ticker without a match is left out entirely, with no position, spot or candidates.
        if (held == options.end()) continue;
        const Option& o = **held;
        HeldPosition h;
        h.contract = put_contract(o, con_id++);
        h.quantity = -s.contracts;
        // The average cost is for a whole contract, as position_figures expects: a bid of 1.25
        // sold at 1.6 times, with 100 shares, gives 200.00, which it divides back to 2.00 per
        // share.
        h.avg_cost = round_half_even(*o.bid * s.sold_at * SHARES_PER_CONTRACT, PRICE_DECIMALS);
        h.bid = o.bid;
        h.ask = o.ask;
        h.delta = o.delta;
        h.implied_volatility = o.implied_volatility;
        r.positions.push_back(std::move(h));
        const double spot = *o.spot_price;
        r.spots[o.ticker] = spot;
        for (const OptionPtr& c : options) {
            // Comparing pointers leaves out just the held option itself. Earlier expiries and
            // higher strikes may still get in here; select_roll_candidates drops them later.
            if (!s.rollable || c->ticker != o.ticker || c == *held) continue;
            // The candidate is a copy because its premium and spot are overwritten, and the shared
            // test option must stay as it is.
            auto candidate = std::make_shared<Option>(*c);
            candidate->premium = *candidate->bid;
            candidate->spot_price = spot;
            r.roll_candidates[o.ticker].push_back(std::move(candidate));
        }
    }

    // The stock borrows its spot from the first test option of its ticker. Quotes of 0.02 to
    // either side, such as 159.98 and 160.02 around 160, bring the computed mid back to about that
    // spot.
    const auto stock = std::find_if(options.begin(), options.end(), [](const OptionPtr& o) { return o->ticker == STOCK_TICKER; });
    if (stock != options.end()) {
        const double spot = *(*stock)->spot_price;
        HeldPosition h;
        h.contract.con_id = con_id++;
        h.contract.symbol = std::string(STOCK_TICKER);
        h.contract.sec_type = tws::SEC_TYPE_STOCK;
        h.contract.currency = tws::CURRENCY_USD;
        h.quantity = STOCK_SHARES;
        h.avg_cost = STOCK_AVG_COST;
        h.bid = round_half_even(spot - STOCK_HALF_SPREAD, PRICE_DECIMALS);
        h.ask = round_half_even(spot + STOCK_HALF_SPREAD, PRICE_DECIMALS);
        r.positions.push_back(std::move(h));
        r.spots[std::string(STOCK_TICKER)] = spot;
    }

    AccountFigures& a = r.summary;
    a.accounts = 1;
    // Free cash is formed only when this equals BOOK_CURRENCY, so the test account uses that
    // constant itself.
    a.currency = BOOK_CURRENCY;
    a.net_liquidation = NET_LIQUIDATION;
    a.total_cash_value = TOTAL_CASH_VALUE;
    a.available_funds = AVAILABLE_FUNDS;
    a.buying_power = BUYING_POWER;
    a.excess_liquidity = EXCESS_LIQUIDITY;
    a.full_maint_margin_req = FULL_MAINT_MARGIN_REQ;
    // This is 150000 / 250000 = 0.6, the same ratio sum_account_summary forms for several
    // accounts.
    a.cushion = EXCESS_LIQUIDITY / NET_LIQUIDATION;
    return r;
}

}  // namespace velmora
