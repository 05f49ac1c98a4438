// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored TWS connection (user settings group "tws"): host, port, client id and the market
// data a scan asks for. Reading never
// fails: a missing or unusable value falls back to its default, so a hand-edited or damaged
// settings file cannot stop a scan or the settings dialog.

#include <QString>

#include <optional>

#include "core/support/market_data_setting.h"

namespace velmora {

inline constexpr const char* TWS_SETTINGS_GROUP = "tws";
inline constexpr const char* TWS_MARKET_DATA_KEY = "market_data";
inline constexpr const char* TWS_DEFAULT_HOST = "127.0.0.1";
inline constexpr int TWS_DEFAULT_PORT = 7496;
inline constexpr int TWS_MIN_PORT = 1;
inline constexpr int TWS_MAX_PORT = 65535;
inline constexpr int TWS_AUTOMATIC_CLIENT_ID = 0;
inline constexpr int TWS_MAX_CLIENT_ID = 9999;

struct TwsSettings {
    QString host = TWS_DEFAULT_HOST;
    int port = TWS_DEFAULT_PORT;
    std::optional<int> client_id;  // absent: automatic (a random id per scan)
    MarketDataSetting market_data = MarketDataSetting::Live;

    bool operator==(const TwsSettings&) const = default;
};

// Host trimmed (empty → default); port a whole number in 1..65535 (else default); client id a
// whole number in 1..9999, where 0 and anything unusable mean automatic; market data one of the
// setting names ("live", "frozen", "delayed", "delayed-frozen"), anything else live.
TwsSettings _get_tws_settings();

// Stores the values as the dialog passes them: host trimmed (empty → default), port and client
// id clamped into their ranges, an absent client id stored as 0, the market data by its name.
void store_tws_settings(const TwsSettings& settings);

}  // namespace velmora
