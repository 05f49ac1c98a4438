// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/historical_data.h"

#include "core/scanner/tws/encoder.h"
#include "core/scanner/tws/fields.h"

namespace velmora::tws {

namespace {
// Turns historical-bar requests and cancels into message payloads and decodes the answer into a
// HistoricalData. Both directions are purely positional, so the order of the add() and read calls
// is the wire format itself. Nothing is kept between calls; the request id alone ties an answer to
// its request.
constexpr int CANCEL_HISTORICAL_DATA_VERSION = 1;
// Must match the reads per bar in read_historical_data(): date, four prices, volume, WAP and bar
// count make 8.
constexpr std::size_t FIELDS_PER_BAR = 8;
}  // namespace

std::string encode_req_historical_data(int req_id, const Contract& c, const HistoricalRequest& q) {
    MessageBuilder m;
    // No version field from server version 124 on.
    m.add(out::REQ_HISTORICAL_DATA).add(req_id);
    add_contract(m, c);
    m.add(false)  // includeExpired
        .add(q.end_date_time)
        .add(q.bar_size)  // the bar size goes before the duration on the wire
        .add(q.duration)
        .add(q.use_rth ? 1 : 0)
        .add(q.what_to_show)
        .add(q.format_date)
        .add(false)  // keepUpToDate
        .add("");    // chartOptions
    return m.payload();
}

std::string encode_cancel_historical_data(int req_id) {
    MessageBuilder m;
    m.add(out::CANCEL_HISTORICAL_DATA).add(CANCEL_HISTORICAL_DATA_VERSION).add(req_id);
    return m.payload();
}

HistoricalData read_historical_data(FieldReader& r) {
    HistoricalData m;
    m.req_id = r.read_int();
    m.start_date = r.read_string();
    m.end_date = r.read_string();
    const std::size_t n = r.read_count(FIELDS_PER_BAR);
    m.bars.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        HistoricalBar b;
        b.date = r.read_string();
        b.open = r.read_double();
        b.high = r.read_double();
        b.low = r.read_double();
        b.close = r.read_double();
        b.volume = r.read_decimal();
        b.wap = r.read_decimal();
        b.bar_count = r.read_int();
        // b is built afresh on each pass, so its date string can be moved out instead of copied.
        m.bars.push_back(std::move(b));
    }
    return m;
}

}  // namespace velmora::tws
