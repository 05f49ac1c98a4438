// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_filters.h"

#include "core/support/number_format.h"

namespace velmora {

namespace {

// Sends options through a fixed chain of tests and reports the first one each dropped option
// failed. first_failed_test holds the rules and their order; apply_filters turns its verdict into
// a count and a detail line, while reaches_open_interest_test uses it to see how far an option
// gets. The order matters: later tests dereference values that earlier ones have checked, and the
// comparison with OpenInterestTooLow needs the enum to list the tests in the order they run.
bool absent_or_zero(const std::optional<double>& v) { return !v || *v == 0.0; }

}  // namespace

std::string _opt_label(const Option& o) {
    return (o.ticker.empty() ? std::string("?") : o.ticker) + " Strike " + format_short(o.strike) + " Exp " +
           format_date(o.expiry);
}

// Lines past the cap are discarded; the count in FilterOutcome::reasons goes on, so 25 drops show
// as 25 with 20 lines.
void _add_detail(FilterDetails& details, const Message& reason, Message line) {
    auto& lines = details[reason];
    if (static_cast<int>(lines.size()) < max_details_per_reason) lines.push_back(std::move(line));
}

std::optional<FilterTest> first_failed_test(Option& o, const FilterThresholds& t) {
    // A missing bid alone does not fail here: a premium above 0 lets the option go on.
    if (!o.bid && !(o.premium > 0.0)) return FilterTest::NoBid;
    // A zero or negative ask counts as missing too. With a bid of 1.20 and no ask, the ask becomes
    // 1.20 and the spread 0.
    if (!o.ask || !(*o.ask > 0.0)) o.ask = o.bid ? *o.bid : o.premium;
    if ((o.bid ? *o.bid : o.premium) < t.min_premium) return FilterTest::BelowMinPremium;
    // An option priced by its premium alone ends here at the latest, for want of a bid. Past this
    // line bid and ask are both present, which the spread test relies on.
    if (absent_or_zero(o.bid) || absent_or_zero(o.ask)) return FilterTest::NoSpread;
    // The limit itself passes: bid 1.00 and ask 1.25 are accepted with a maximum of 0.25.
    if (*o.ask - *o.bid > t.max_bid_ask_spread) return FilterTest::SpreadTooWide;
    if (!o.annualized_return || *o.annualized_return < t.min_return) return FilterTest::ReturnTooLow;
    if (!o.delta) return FilterTest::NoDelta;
    // A missing figure counts as 0, so it passes only if the minimum is 0 or less.
    if (o.open_interest.value_or(0) < t.min_open_interest) return FilterTest::OpenInterestTooLow;
    if (o.strike < t.min_strike || o.strike > t.max_strike) return FilterTest::StrikeOutOfRange;
    if (t.min_iv_rank > 0.0 && (!o.iv_rank || *o.iv_rank < t.min_iv_rank)) return FilterTest::IvRankTooLow;
    return std::nullopt;
}

// Takes the option by value, so the ask filled in by the test does not reach the caller's option.
bool reaches_open_interest_test(Option option, const FilterThresholds& t) {
    const std::optional<FilterTest> failed = first_failed_test(option, t);
    // Failing on open interest itself counts as reaching the test, which is the usual result while
    // the figure has not been fetched.
    return !failed || *failed >= FilterTest::OpenInterestTooLow;
}

FilterOutcome apply_filters(const std::vector<OptionPtr>& options, const FilterThresholds& t) {
    FilterOutcome out;
    const auto drop = [&](const Message& reason, Message line) {
        ++out.reasons[reason];
        _add_detail(out.details, reason, std::move(line));
    };
    for (const OptionPtr& ptr : options) {
        Option& o = *ptr;
        const std::optional<FilterTest> failed = first_failed_test(o, t);
        if (!failed) {
            out.passed.push_back(ptr);
            continue;
        }
        const std::string label = _opt_label(o);
        switch (*failed) {
            case FilterTest::NoBid:
                drop(REASON_NO_BID, {MessageCode::DetailLabel, {{"label", label}}});
                break;
            case FilterTest::BelowMinPremium:
                drop(REASON_BELOW_MIN_PREMIUM,
                     {MessageCode::DetailBelowMinPremium,
                      {{"label", label}, {"bid", o.bid ? *o.bid : o.premium}, {"min_premium", t.min_premium}}});
                break;
            case FilterTest::NoSpread:
                drop(REASON_NO_SPREAD, {MessageCode::DetailNoSpread, {{"label", label}}});
                break;
            case FilterTest::SpreadTooWide:
                // Both prices can be dereferenced: this verdict comes only after the NoSpread test
                // has found them present.
                drop(REASON_SPREAD_TOO_WIDE, {MessageCode::DetailSpreadTooWide,
                                              {{"label", label}, {"spread", *o.ask - *o.bid}, {"max", t.max_bid_ask_spread}}});
                break;
            case FilterTest::ReturnTooLow: {
                // The test also fails without a return, so the detail then shows "None" instead of
                // a number.
                const MessageArg ret = o.annualized_return ? MessageArg(*o.annualized_return) : MessageArg("None");
                drop(REASON_RETURN_TOO_LOW,
                     {MessageCode::DetailReturnTooLow, {{"label", label}, {"return", ret}, {"min", t.min_return}}});
                break;
            }
            case FilterTest::NoDelta:
                drop(REASON_NO_DELTA, {MessageCode::DetailLabel, {{"label", label}}});
                break;
            case FilterTest::OpenInterestTooLow:
                drop(REASON_OPEN_INTEREST_TOO_LOW,
                     {MessageCode::DetailOpenInterestTooLow,
                      {{"label", label}, {"oi", o.open_interest.value_or(0)}, {"min", t.min_open_interest}}});
                break;
            case FilterTest::StrikeOutOfRange:
                drop(REASON_STRIKE_OUT_OF_RANGE,
                     {MessageCode::DetailStrikeOutOfRange,
                      {{"label", label}, {"strike", o.strike}, {"min", t.min_strike}, {"max", t.max_strike}}});
                break;
            case FilterTest::IvRankTooLow: {
                const MessageArg rank = o.iv_rank ? MessageArg(*o.iv_rank) : MessageArg("None");
                drop(REASON_IV_RANK_TOO_LOW,
                     {MessageCode::DetailIvRankTooLow, {{"label", label}, {"rank", rank}, {"min", t.min_iv_rank}}});
                break;
            }
        }
    }
    return out;
}

}  // namespace velmora
