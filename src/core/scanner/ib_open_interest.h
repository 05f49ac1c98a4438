// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open-interest step of the scan. Open interest comes only on streaming quotes with
// generic tick "101", and TWS refuses more concurrent lines than its limit (error 101), so
// the subscriptions are opened in windows that fit the client's free lines: each window is
// opened in chunks of OI_CHUNK with a pause after each chunk, polled until enough open
// interest has arrived, read and cancelled before the next window opens. A subscription that
// TWS refused for want of a line (other windows may use some) goes into the next window.

#include <vector>

#include "core/scanner/ib_client.h"
#include "core/model/models.h"

namespace velmora {

inline constexpr int OI_CHUNK = 40;
inline constexpr double OI_CHUNK_PAUSE_SECONDS = 0.4;
inline constexpr int OI_MAX_POLLS = 24;
// Polls before which the polling never stops early (3.5 s of 0.5 s polls).
inline constexpr int OI_MIN_POLLS = 7;
inline constexpr double OI_POLL_SECONDS = 0.5;
// Windows in which one contract may ask for its open interest before it goes without.
inline constexpr int OI_MAX_ATTEMPTS = 3;

// Sets the open interest of options[i] from a "101" stream on contracts[i]. A refused
// cancel is ignored; a lost connection and other failures propagate.
void load_open_interest(IbClient& client, const std::vector<tws::Contract>& contracts,
                        const std::vector<OptionPtr>& options);

}  // namespace velmora
