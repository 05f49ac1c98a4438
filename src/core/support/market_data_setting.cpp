// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/market_data_setting.h"

#include <cctype>

namespace velmora {

namespace {

struct Entry {
    MarketDataSetting setting;
    const char* name;
    const char* report_text;
};

constexpr std::array<Entry, 4> ENTRIES = {{
    {MarketDataSetting::Live, "live", "Nur live"},
    {MarketDataSetting::Frozen, "frozen", "Live, sonst letzter Schlusskurs"},
    {MarketDataSetting::Delayed, "delayed", "Live, sonst verzögert"},
    {MarketDataSetting::DelayedFrozen, "delayed-frozen", "Beste verfügbare Daten"},
}};

const Entry& entry(MarketDataSetting s) {
    for (const Entry& e : ENTRIES)
        if (e.setting == s) return e;
    return ENTRIES.front();
}

}  // namespace

std::string market_data_setting_name(MarketDataSetting setting) { return entry(setting).name; }

std::optional<MarketDataSetting> parse_market_data_setting(std::string_view name) {
    std::string normal;
    for (char c : name) normal += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Entry& e : ENTRIES)
        if (normal == e.name) return e.setting;
    return std::nullopt;
}

std::string market_data_setting_report_text(MarketDataSetting setting) {
    return std::string(entry(setting).report_text) + " (TWS-Marktdatentyp " +
           std::to_string(tws_market_data_type(setting)) + ")";
}

}  // namespace velmora
