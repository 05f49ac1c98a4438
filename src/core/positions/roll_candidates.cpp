// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/roll_candidates.h"

#include <algorithm>
#include <map>
#include <set>


namespace velmora {

namespace {

// Applies one rolling rule at two points: roll_contracts lists the contracts worth asking for from
// a chain, and select_roll_candidates picks among options already at hand. Both take the same
// window, its two ends included, and count the same number of strikes per expiry downwards from
// the current one.
bool in_window(Date today, Date expiry, const RollWindow& w) {
    const int days = days_between(today, expiry);
    return days >= w.min_days && days <= w.max_days;
}

}  // namespace

bool is_roll_candidate(const Option& current, const Option& c, Date today, const RollWindow& window) {
    return c.ticker == current.ticker && c.option_type == "put" && c.expiry > current.expiry &&
           in_window(today, c.expiry, window) && c.strike <= current.strike;
}

std::vector<OptionPtr> select_roll_candidates(const Option& current, const std::vector<OptionPtr>& candidates,
                                              Date today, const RollWindow& window) {
    // Per expiry, the strikes that are kept: the highest ones at or below the current strike.
    std::map<Date, std::vector<double>> strikes;
    for (const OptionPtr& c : candidates)
        if (is_roll_candidate(current, *c, today, window)) strikes[c->expiry].push_back(c->strike);
    for (auto& [expiry, list] : strikes) {
        // Duplicates must go before the cut, or they would use up places. For a current strike of
        // 50, the strikes 50, 50, 47.5, 45, 42.5 and 40 leave 50, 47.5, 45 and 42.5.
        std::sort(list.begin(), list.end(), std::greater<>());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        if (list.size() > static_cast<std::size_t>(ROLL_STRIKES_PER_EXPIRY)) list.resize(ROLL_STRIKES_PER_EXPIRY);
    }
    std::vector<OptionPtr> out;
    // A second pass over the input keeps its order. Comparing strikes for exact equality works
    // because the kept values were copied from these same options.
    for (const OptionPtr& c : candidates) {
        if (!is_roll_candidate(current, *c, today, window)) continue;
        const auto& kept = strikes[c->expiry];
        if (std::find(kept.begin(), kept.end(), c->strike) != kept.end()) out.push_back(c);
    }
    return out;
}

std::vector<tws::Contract> roll_contracts(const std::string& symbol, const tws::OptionChain& chain,
                                          const std::vector<RollFrom>& short_puts, Date today, const RollWindow& window) {
    std::vector<Date> expiries;
    for (const std::string& text : chain.expirations)
        if (const auto d = parse_date(text); d && in_window(today, *d, window)) expiries.push_back(*d);
    // std::unique removes only neighbouring duplicates, so the sort has to come first; the
    // ascending order also decides which expiries survive the overall cap.
    std::sort(expiries.begin(), expiries.end());
    expiries.erase(std::unique(expiries.begin(), expiries.end()), expiries.end());
    std::vector<double> strikes = chain.strikes;
    std::sort(strikes.begin(), strikes.end(), std::greater<>());
    strikes.erase(std::unique(strikes.begin(), strikes.end()), strikes.end());

    std::vector<tws::Contract> out;
    std::set<std::pair<Date, double>> taken;
    for (const Date expiry : expiries) {
        for (const RollFrom& from : short_puts) {
            if (!(expiry > from.expiry)) continue;
            int n = 0;
            for (double s : strikes) {
                if (s > from.strike) continue;
                // The place is counted before the check for duplicates, so a strike already taken
                // for another put still uses one up. With strikes 2.5 apart, a put at 50 takes 50
                // to 42.5, and one at 47.5 then adds just 40.
                if (n++ >= ROLL_STRIKES_PER_EXPIRY) break;
                if (!taken.insert({expiry, s}).second) continue;
                // Since expiries ascend, reaching the cap drops the latest ones.
                if (static_cast<int>(out.size()) >= ROLL_MAX_CONTRACTS_PER_TICKER) return out;
                tws::Contract c;
                c.symbol = symbol;
                c.sec_type = tws::SEC_TYPE_OPTION;
                c.last_trade_date_or_contract_month = format_compact_date(expiry);
                c.strike = s;
                c.right = tws::RIGHT_PUT;
                c.exchange = tws::EXCHANGE_SMART;
                out.push_back(std::move(c));
            }
        }
    }
    return out;
}

}  // namespace velmora
