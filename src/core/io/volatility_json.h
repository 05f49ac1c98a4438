// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON forms of a ticker's volatility figures and of its stored days, as the scan summary,
// session files and `velmora-cli history` write them: members by their field names, absent
// values as null, dates as "YYYY-MM-DD".

#include <vector>

#include "core/io/json_writer.h"
#include "core/model/volatility.h"

namespace velmora {

void write_ticker_volatility(JsonWriter& out, const TickerVolatility& volatility);
void write_history_days(JsonWriter& out, const std::vector<HistoryDay>& days);

}  // namespace velmora
