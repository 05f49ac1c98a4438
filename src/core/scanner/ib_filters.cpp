// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_filters.h"

#include "core/support/number_format.h"

namespace velmora {

namespace {

constexpr int VALUE_DECIMALS = 3;
constexpr int RETURN_DECIMALS = 4;
constexpr int RANK_DECIMALS = 1;

bool absent_or_zero(const std::optional<double>& v) { return !v || *v == 0.0; }

}  // namespace

std::string _opt_label(const Option& o) {
    return (o.ticker.empty() ? std::string("?") : o.ticker) + " Strike " + format_short(o.strike) + " Exp " +
           format_date(o.expiry);
}

void _add_detail(FilterDetails& details, const std::string& reason, std::string line) {
    auto& lines = details[reason];
    if (static_cast<int>(lines.size()) < max_details_per_reason) lines.push_back(std::move(line));
}

FilterOutcome apply_filters(const std::vector<OptionPtr>& options, const FilterThresholds& t) {
    FilterOutcome out;
    const auto drop = [&](const std::string& reason, std::string line) {
        ++out.reasons[reason];
        _add_detail(out.details, reason, std::move(line));
    };
    for (const OptionPtr& ptr : options) {
        Option& o = *ptr;
        const std::string label = _opt_label(o);
        if (!o.bid && !(o.premium > 0.0)) {
            drop(REASON_NO_BID, label);
            continue;
        }
        if (!o.ask || !(*o.ask > 0.0)) o.ask = o.bid ? *o.bid : o.premium;

        const double bid_or_premium = o.bid ? *o.bid : o.premium;
        if (bid_or_premium < t.min_premium) {
            drop(REASON_BELOW_MIN_PREMIUM, label + ": Bid=" + format_fixed(bid_or_premium, VALUE_DECIMALS) +
                                               ", Vorgabe min_premium=" + format_short(t.min_premium));
            continue;
        }
        if (absent_or_zero(o.bid) || absent_or_zero(o.ask)) {
            drop(REASON_NO_SPREAD, label + ": Bid/Ask nicht beide verfügbar – kann nicht gegen Max-Spread prüfen");
            continue;
        }
        const double spread = *o.ask - *o.bid;
        if (spread > t.max_bid_ask_spread) {
            drop(REASON_SPREAD_TOO_WIDE, label + ": Spread=" + format_fixed(spread, VALUE_DECIMALS) +
                                             ", Vorgabe max=" + format_short(t.max_bid_ask_spread));
            continue;
        }
        if (!o.annualized_return || *o.annualized_return < t.min_return) {
            const std::string ret =
                o.annualized_return ? format_fixed(*o.annualized_return, RETURN_DECIMALS) : std::string("None");
            drop(REASON_RETURN_TOO_LOW,
                 label + ": annualized_return=" + ret + ", Vorgabe min=" + format_short(t.min_return));
            continue;
        }
        if (!o.delta) {
            drop(REASON_NO_DELTA, label);
            continue;
        }
        const long long oi = o.open_interest.value_or(0);
        if (oi < t.min_open_interest) {
            drop(REASON_OPEN_INTEREST_TOO_LOW,
                 label + ": OI=" + std::to_string(oi) + ", Vorgabe min=" + std::to_string(t.min_open_interest));
            continue;
        }
        if (o.strike < t.min_strike || o.strike > t.max_strike) {
            drop(REASON_STRIKE_OUT_OF_RANGE, label + ": strike=" + format_short(o.strike) + ", Vorgabe [" +
                                                 format_short(t.min_strike) + ", " + format_short(t.max_strike) + "]");
            continue;
        }
        if (t.min_iv_rank > 0.0 && (!o.iv_rank || *o.iv_rank < t.min_iv_rank)) {
            const std::string rank = o.iv_rank ? format_fixed(*o.iv_rank, RANK_DECIMALS) : std::string("None");
            drop(REASON_IV_RANK_TOO_LOW,
                 label + ": iv_rank=" + rank + ", Vorgabe min=" + format_short(t.min_iv_rank));
            continue;
        }
        out.passed.push_back(ptr);
    }
    return out;
}

}  // namespace velmora
