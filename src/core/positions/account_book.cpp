// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/account_book.h"

#include <algorithm>

namespace velmora {

namespace {

// Compares the records of the account book by content and converts advice to and from its text
// name. Options and positions are held by shared pointer, so equality first accepts the same
// object or two nulls, then compares what the pointers refer to; a null never equals a record.
bool same_option(const OptionPtr& a, const OptionPtr& b) { return a == b || (a && b && *a == *b); }

}  // namespace

// Hold leaves the switch for the final return, which also serves a value outside the enum.
const char* advice_name(PositionAdvice advice) {
    switch (advice) {
        case PositionAdvice::Close: return "close";
        case PositionAdvice::Roll: return "roll";
        case PositionAdvice::Hold: break;
    }
    return "hold";
}

// Matches against advice_name, so both directions share one spelling; a new advice must also join
// this list.
std::optional<PositionAdvice> parse_advice(std::string_view name) {
    for (PositionAdvice a : {PositionAdvice::Hold, PositionAdvice::Close, PositionAdvice::Roll})
        if (name == advice_name(a)) return a;
    return std::nullopt;
}

bool RollCandidate::operator==(const RollCandidate& o) const {
    return same_option(option, o.option) && credit == o.credit && ev_roll == o.ev_roll && ev_gain == o.ev_gain;
}

bool BookPosition::is_short_put() const { return type == "option" && right == "put" && quantity < 0.0; }

// Written out by hand because of the option pointer: a new field must be added here or its changes
// go unnoticed.
bool BookPosition::operator==(const BookPosition& o) const {
    return ticker == o.ticker && type == o.type && right == o.right && strike == o.strike && expiry == o.expiry &&
           quantity == o.quantity && avg_cost == o.avg_cost && multiplier == o.multiplier &&
           open_premium == o.open_premium && bid == o.bid && ask == o.ask && mid == o.mid &&
           unrealized_pnl == o.unrealized_pnl && dte == o.dte && delta == o.delta && spot == o.spot &&
           implied_volatility == o.implied_volatility && capital == o.capital && same_option(option, o.option) &&
           ev_hold == o.ev_hold && ev_close == o.ev_close && rolls == o.rolls && advice == o.advice &&
           ev_error == o.ev_error;
}

// The four-iterator form of std::equal also reports lists of different length as unequal.
bool AccountBook::operator==(const AccountBook& o) const {
    return source == o.source && settings == o.settings && account == o.account && notes == o.notes &&
           std::equal(positions.begin(), positions.end(), o.positions.begin(), o.positions.end(),
                      [](const BookPositionPtr& a, const BookPositionPtr& b) { return a == b || (a && b && *a == *b); });
}

}  // namespace velmora
