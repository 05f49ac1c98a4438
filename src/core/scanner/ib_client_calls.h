// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocking forms of the client's requests, for readers that ask for one thing after another (the
// account's positions and their roll candidates): each call sends its requests, processes
// messages until every answer is in, and returns them.

#include <string>
#include <vector>

#include "core/scanner/ib_client.h"

namespace velmora {

// Completes every contract TWS knows exactly once (conId, currency, trading class, multiplier,
// expiry; the exchange asked for stays); unknown or ambiguous ones keep conId 0. Throws IbError
// when a request was refused or unanswered, after the others have been completed.
void qualify(IbClient& client, std::vector<tws::Contract>& contracts);

// One snapshot per contract, in their order, within the client's free lines; a snapshot refused
// for want of a line is asked for again, one that never ends comes back with Quote::timed_out.
std::vector<QuotePtr> snapshot_quotes(IbClient& client, const std::vector<tws::Contract>& contracts);

// The option chains of an underlying. Throws IbError when the request failed.
std::vector<tws::OptionChain> option_chains(IbClient& client, const std::string& underlying_symbol,
                                            const std::string& fut_fop_exchange, const std::string& underlying_sec_type,
                                            long long underlying_con_id);

}  // namespace velmora
