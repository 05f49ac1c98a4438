// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/account_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace velmora {

namespace {

// Turns the text rows of an account summary into one set of figures. Usable rows are first tallied
// per tag, with a sum, a row count and, for money tags, the currencies seen; a second pass over
// the tag table then stores the sums through the member pointers the table holds. Cushion is
// settled last because it may need the excess liquidity and net liquidation stored by that pass.
std::optional<double> number(const std::string& text) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

struct Tally {
    double sum = 0.0;
    int rows = 0;
    std::set<std::string> currencies;
};

}  // namespace

std::vector<std::string> account_summary_tag_names() {
    std::vector<std::string> out;
    for (const SummaryTag& t : ACCOUNT_SUMMARY_TAGS) out.emplace_back(t.tag);
    return out;
}

AccountFigures sum_account_summary(const std::vector<tws::AccountSummaryRow>& rows) {
    std::map<std::string, Tally> tallies;
    for (const tws::AccountSummaryRow& row : rows) {
        const auto tag = std::find_if(ACCOUNT_SUMMARY_TAGS.begin(), ACCOUNT_SUMMARY_TAGS.end(),
                                      [&](const SummaryTag& t) { return row.tag == t.tag; });
        const std::optional<double> v = number(row.value);
        // Skipping here, before tallies[row.tag] can create an entry, keeps a tag without usable
        // rows absent, so its figure stays empty instead of becoming 0.
        if (tag == ACCOUNT_SUMMARY_TAGS.end() || !v) continue;
        Tally& t = tallies[row.tag];
        t.sum += *v;
        ++t.rows;
        if (tag->money) t.currencies.insert(row.currency);
    }

    AccountFigures f;
    std::set<std::string> money_currencies;
    for (const SummaryTag& tag : ACCOUNT_SUMMARY_TAGS) {
        const auto it = tallies.find(tag.tag);
        if (it == tallies.end()) continue;
        const Tally& t = it->second;
        // The largest row count of any tag stands for the number of accounts, so a value missing
        // for one account does not lower it.
        f.accounts = std::max(f.accounts, t.rows);
        if (!tag.money) continue;
        money_currencies.insert(t.currencies.begin(), t.currencies.end());
        if (t.currencies.size() == 1) f.*tag.member = t.sum;
    }
    if (money_currencies.size() == 1 && !money_currencies.begin()->empty()) f.currency = *money_currencies.begin();

    if (const auto it = tallies.find(CUSHION_TAG); it != tallies.end()) {
        // A lone Cushion row is taken as it came. For two accounts with excess liquidity 50 and
        // 100 and net liquidation 200 and 300, the ratio is 150 / 500 = 0.3.
        if (it->second.rows == 1 && f.accounts <= 1) {
            f.cushion = it->second.sum;
        } else if (f.excess_liquidity && f.net_liquidation && *f.net_liquidation > 0.0) {
            f.cushion = *f.excess_liquidity / *f.net_liquidation;
        }
    }
    return f;
}

}  // namespace velmora
