// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_open_interest.h"

#include <algorithm>
#include <deque>

#include "core/scanner/ib_valuation.h"
#include "core/scanner/tws/error_codes.h"

namespace velmora {

namespace {

void poll(IbClient& client, const std::vector<QuoteStream>& streams) {
    const int enough = std::max(1, static_cast<int>(streams.size()) / 2);
    for (int k = 1; k <= OI_MAX_POLLS; ++k) {
        client.wait(OI_POLL_SECONDS);
        const auto arrived = std::count_if(streams.begin(), streams.end(),
                                           [](const QuoteStream& s) { return has_open_interest(*s.quote); });
        if (k >= OI_MIN_POLLS && arrived >= enough) return;
    }
}

}  // namespace

void load_open_interest(IbClient& client, const std::vector<tws::Contract>& contracts,
                        const std::vector<OptionPtr>& options) {
    std::deque<std::size_t> pending;
    for (std::size_t i = 0; i < contracts.size(); ++i) pending.push_back(i);
    std::vector<int> attempts(contracts.size(), 0);
    while (!pending.empty()) {
        const std::size_t window = static_cast<std::size_t>(std::max(1, client.free_market_data_lines()));
        std::vector<std::size_t> members;
        while (!pending.empty() && members.size() < window) {
            members.push_back(pending.front());
            pending.pop_front();
        }

        std::vector<QuoteStream> streams;
        streams.reserve(members.size());
        for (std::size_t i : members) {
            streams.push_back(client.req_mkt_data(contracts[i], tws::GENERIC_TICKS_OPEN_INTEREST));
            ++attempts[i];
            if (streams.size() % OI_CHUNK == 0 || streams.size() == members.size()) client.wait(OI_CHUNK_PAUSE_SECONDS);
        }
        poll(client, streams);

        std::vector<std::size_t> again;
        for (std::size_t j = 0; j < streams.size(); ++j) {
            const std::size_t i = members[j];
            const tws::Quote& q = *streams[j].quote;
            if (q.error_code == tws::code::MAX_TICKERS_REACHED && attempts[i] < OI_MAX_ATTEMPTS)
                again.push_back(i);
            else if (i < options.size())
                set_open_interest(*options[i], q);
            // A subscription that cannot be cancelled ends with the connection.
            ignoring_refusal([&] { client.cancel_mkt_data(streams[j]); });
        }
        pending.insert(pending.begin(), again.begin(), again.end());
    }
}

}  // namespace velmora
