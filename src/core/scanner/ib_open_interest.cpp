#include "core/scanner/ib_open_interest.h"

#include <algorithm>

#include "core/scanner/ib_valuation.h"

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
    std::size_t start = 0;
    while (start < contracts.size()) {
        const std::size_t window = static_cast<std::size_t>(std::max(1, client.free_market_data_lines()));
        const std::size_t end = std::min(contracts.size(), start + window);

        std::vector<QuoteStream> streams;
        streams.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            streams.push_back(client.req_mkt_data(contracts[i], tws::GENERIC_TICKS_OPEN_INTEREST));
            if (streams.size() % OI_CHUNK == 0 || i + 1 == end) client.wait(OI_CHUNK_PAUSE_SECONDS);
        }
        poll(client, streams);

        for (std::size_t j = 0; j < streams.size(); ++j) {
            const std::size_t i = start + j;
            if (i < options.size()) set_open_interest(*options[i], *streams[j].quote);
            // A subscription that cannot be cancelled ends with the connection.
            ignoring_refusal([&] { client.cancel_mkt_data(streams[j]); });
        }
        start = end;
    }
}

}  // namespace velmora
