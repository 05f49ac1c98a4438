// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for everything the client does with bytes from TWS: framing, the server's
// hello, message decoding at every server version of the range, and the quote bookkeeping.
// The first input byte picks the server version; the rest is the received byte stream.
// Any crash, hang or sanitizer report is a bug; a ProtocolError is the expected way out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/scanner/tws/decoder.h"
#include "core/scanner/tws/quote.h"
#include "core/scanner/tws/wire.h"

using namespace velmora::tws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int server_version = MIN_SERVER_VERSION + data[0] % (MAX_SERVER_VERSION - MIN_SERVER_VERSION + 1);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    Quote quote;
    FrameReader reader;
    try {
        reader.append(bytes);
        std::string payload;
        bool first = true;
        while (reader.next(payload)) {
            if (first) {
                first = false;
                try {
                    decode_server_hello(payload);
                } catch (const ProtocolError&) {
                }
            }
            try {
                std::visit(
                    [&](const auto& m) {
                        using T = std::decay_t<decltype(m)>;
                        if constexpr (std::is_same_v<T, TickPrice> || std::is_same_v<T, TickSize> ||
                                      std::is_same_v<T, TickGeneric> || std::is_same_v<T, TickOptionComputation>)
                            quote.apply(m);
                    },
                    decode_message(payload, server_version));
            } catch (const ProtocolError&) {
            }
        }
    } catch (const ProtocolError&) {
    }
    (void)quote.market_price();
    return 0;
}
