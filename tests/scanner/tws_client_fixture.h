// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of the socket client share: short time limits and no pacing, so that a
// scripted TWS answers in milliseconds, and the stock contract the scan would send.

#include <string>

#include "core/scanner/tws/tws_client.h"

namespace velmora::test {

inline constexpr const char* HOST = "127.0.0.1";

inline tws::TwsClientOptions quick() {
    tws::TwsClientOptions o;
    o.handshake_timeout = 2.0;
    o.request_timeout = 2.0;
    o.snapshot_timeout = 2.0;
    o.history_timeout = 1.0;
    o.messages_per_second = 1000.0;
    o.liveness = {3.0, 0.5, 1.0};
    return o;
}

inline tws::Contract stock(const std::string& symbol) {
    tws::Contract c;
    c.symbol = symbol;
    c.sec_type = "STK";
    c.exchange = "SMART";
    c.currency = "USD";
    return c;
}

}  // namespace velmora::test
