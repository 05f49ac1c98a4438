// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_filters.h"

#include "core/support/number_format.h"

namespace velmora {

namespace {

bool absent_or_zero(const std::optional<double>& v) { return !v || *v == 0.0; }

}  // namespace

std::string _opt_label(const Option& o) {
    return (o.ticker.empty() ? std::string("?") : o.ticker) + " Strike " + format_short(o.strike) + " Exp " +
           format_date(o.expiry);
}

void _add_detail(FilterDetails& details, const Message& reason, Message line) {
    auto& lines = details[reason];
    if (static_cast<int>(lines.size()) < max_details_per_reason) lines.push_back(std::move(line));
}

FilterOutcome apply_filters(const std::vector<OptionPtr>& options, const FilterThresholds& t) {
    FilterOutcome out;
    const auto drop = [&](const Message& reason, Message line) {
        ++out.reasons[reason];
        _add_detail(out.details, reason, std::move(line));
    };
    for (const OptionPtr& ptr : options) {
        Option& o = *ptr;
        const std::string label = _opt_label(o);
        if (!o.bid && !(o.premium > 0.0)) {
            drop(REASON_NO_BID, {MessageCode::DetailLabel, {{"label", label}}});
            continue;
        }
        if (!o.ask || !(*o.ask > 0.0)) o.ask = o.bid ? *o.bid : o.premium;

        const double bid_or_premium = o.bid ? *o.bid : o.premium;
        if (bid_or_premium < t.min_premium) {
            drop(REASON_BELOW_MIN_PREMIUM,
                 {MessageCode::DetailBelowMinPremium,
                  {{"label", label}, {"bid", bid_or_premium}, {"min_premium", t.min_premium}}});
            continue;
        }
        if (absent_or_zero(o.bid) || absent_or_zero(o.ask)) {
            drop(REASON_NO_SPREAD, {MessageCode::DetailNoSpread, {{"label", label}}});
            continue;
        }
        const double spread = *o.ask - *o.bid;
        if (spread > t.max_bid_ask_spread) {
            drop(REASON_SPREAD_TOO_WIDE, {MessageCode::DetailSpreadTooWide,
                                          {{"label", label}, {"spread", spread}, {"max", t.max_bid_ask_spread}}});
            continue;
        }
        if (!o.annualized_return || *o.annualized_return < t.min_return) {
            const MessageArg ret = o.annualized_return ? MessageArg(*o.annualized_return) : MessageArg("None");
            drop(REASON_RETURN_TOO_LOW,
                 {MessageCode::DetailReturnTooLow, {{"label", label}, {"return", ret}, {"min", t.min_return}}});
            continue;
        }
        if (!o.delta) {
            drop(REASON_NO_DELTA, {MessageCode::DetailLabel, {{"label", label}}});
            continue;
        }
        const long long oi = o.open_interest.value_or(0);
        if (oi < t.min_open_interest) {
            drop(REASON_OPEN_INTEREST_TOO_LOW,
                 {MessageCode::DetailOpenInterestTooLow, {{"label", label}, {"oi", oi}, {"min", t.min_open_interest}}});
            continue;
        }
        if (o.strike < t.min_strike || o.strike > t.max_strike) {
            drop(REASON_STRIKE_OUT_OF_RANGE,
                 {MessageCode::DetailStrikeOutOfRange,
                  {{"label", label}, {"strike", o.strike}, {"min", t.min_strike}, {"max", t.max_strike}}});
            continue;
        }
        if (t.min_iv_rank > 0.0 && (!o.iv_rank || *o.iv_rank < t.min_iv_rank)) {
            const MessageArg rank = o.iv_rank ? MessageArg(*o.iv_rank) : MessageArg("None");
            drop(REASON_IV_RANK_TOO_LOW,
                 {MessageCode::DetailIvRankTooLow, {{"label", label}, {"rank", rank}, {"min", t.min_iv_rank}}});
            continue;
        }
        out.passed.push_back(ptr);
    }
    return out;
}

}  // namespace velmora
