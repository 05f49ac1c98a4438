// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which market data a scan asks TWS for. TWS sends live data where the account has it; the
// other settings let it fall back to the last recorded values of a closed market (frozen), to
// data 15 to 20 minutes old where no subscription exists (delayed), or to either (best
// available). The values are TWS's own market data type numbers.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/message.h"

namespace velmora {

enum class MarketDataSetting { Live = 1, Frozen = 2, Delayed = 3, DelayedFrozen = 4 };

inline constexpr std::array<MarketDataSetting, 4> MARKET_DATA_SETTINGS = {
    MarketDataSetting::Live, MarketDataSetting::Frozen, MarketDataSetting::Delayed, MarketDataSetting::DelayedFrozen};

// The name used in the stored settings and on the command line: "live", "frozen", "delayed",
// "delayed-frozen".
std::string market_data_setting_name(MarketDataSetting setting);
// The setting of a name, with "_" read as "-" and case ignored; absent for anything else.
std::optional<MarketDataSetting> parse_market_data_setting(std::string_view name);
// The description in the scan report and log, e.g. "Live, sonst verzögert (TWS-Marktdatentyp 3)".
Message market_data_setting_report(MarketDataSetting setting);

inline int tws_market_data_type(MarketDataSetting setting) { return static_cast<int>(setting); }

}  // namespace velmora
