// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/market_data_setting.h"

#include <cctype>

namespace velmora {

namespace {

// Turns a market data setting into its name, a name back into the setting, and a setting into its
// report message, all through one table, so that a name written by one function is read by the
// other.
struct Entry {
    MarketDataSetting setting;
    const char* name;
    MessageCode description;
};

constexpr std::array<Entry, 4> ENTRIES = {{
    {MarketDataSetting::Live, "live", MessageCode::MarketDataLive},
    {MarketDataSetting::Frozen, "frozen", MessageCode::MarketDataFrozen},
    {MarketDataSetting::Delayed, "delayed", MessageCode::MarketDataDelayed},
    {MarketDataSetting::DelayedFrozen, "delayed-frozen", MessageCode::MarketDataDelayedFrozen},
}};

const Entry& entry(MarketDataSetting s) {
    for (const Entry& e : ENTRIES)
        if (e.setting == s) return e;
    // Reached only by a value outside the table; it then counts as Live.
    return ENTRIES.front();
}

}  // namespace

std::string market_data_setting_name(MarketDataSetting setting) { return entry(setting).name; }

std::optional<MarketDataSetting> parse_market_data_setting(std::string_view name) {
    std::string normal;
    // "Delayed_Frozen" becomes "delayed-frozen"; the cast matters because std::tolower is
    // undefined for negative values other than EOF.
    for (char c : name) normal += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Entry& e : ENTRIES)
        if (normal == e.name) return e.setting;
    return std::nullopt;
}

Message market_data_setting_report(MarketDataSetting setting) {
    return {MessageCode::MarketDataReport,
            {{"setting", Message{entry(setting).description}}, {"type", tws_market_data_type(setting)}}};
}

}  // namespace velmora
