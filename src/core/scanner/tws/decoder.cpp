// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/decoder.h"

#include <cfloat>
#include <cmath>

#include "core/scanner/tws/account_decoder.h"
#include "core/scanner/tws/fields.h"
#include "core/scanner/tws/wire.h"

namespace velmora::tws {

namespace {

// "Not computed" markers of TICK_OPTION_COMPUTATION.
constexpr double NOT_COMPUTED_PRICE = -1.0;
// Greeks need a marker other than -1 because a put's delta can really be -1. With this marker a
// delta of -1 is kept, while the same number in a price field is dropped.
constexpr double NOT_COMPUTED_GREEK = -2.0;

// FieldReader::read_double passes IB's unset double through as DBL_MAX and returns infinity for a
// number too large, so both are filtered here along with the marker. The marker must match
// exactly: -1.5 with a marker of -2 is kept. An empty field has already become 0 and counts as a
// computed value.
std::optional<double> computed(double value, double marker) {
    if (!std::isfinite(value) || value >= DBL_MAX || value == marker) return std::nullopt;
    return value;
}

// IB's clients and Python's ibapi treat any negative implied volatility as not computed.
std::optional<double> computed_iv(double value) {
    // Zero passes. The test is for a whole range, not one marker: -0.5 is dropped here, though
    // computed() would keep it as a Greek.
    if (!std::isfinite(value) || value >= DBL_MAX || value < 0.0) return std::nullopt;
    return value;
}

// Fields carry no names on the wire, so the order of the reads below is the layout itself. Every
// field has to be consumed even when its value is not kept, or all later members would receive
// their neighbour's text.
ContractData read_contract_data(FieldReader& r, int sv) {
    ContractData m;
    if (sv < SV_SIZE_RULES) r.skip();  // version
    m.req_id = r.read_int();
    ContractDetails& d = m.details;
    Contract& c = d.contract;
    c.symbol = r.read_string();
    c.sec_type = r.read_string();
    // "YYYYMMDD" or "YYYYMMDD HH:MM TZ" (or with '-'): the date, then the last trade time.
    const std::string expiry = r.read_string();
    // "20250117 16:00 EST" has no '-', so the cut falls on the space at index 8 and leaves
    // "20250117" and "16:00 EST". If a '-' occurs anywhere, the first one is the cut. A bare
    // "20250117" gives npos, and substr then returns the whole text.
    const std::size_t cut = expiry.find(expiry.find('-') != std::string::npos ? '-' : ' ');
    c.last_trade_date_or_contract_month = expiry.substr(0, cut);
    if (cut != std::string::npos) {
        const std::string rest = expiry.substr(cut + 1);
        // Drops the time zone: "16:00 EST" becomes "16:00". With no further space, find returns
        // npos and the whole rest is kept.
        d.last_trade_time = rest.substr(0, rest.find(' '));
    }
    c.strike = r.read_double();
    c.right = r.read_string();
    c.exchange = r.read_string();
    c.currency = r.read_string();
    c.local_symbol = r.read_string();
    d.market_name = r.read_string();
    c.trading_class = r.read_string();
    c.con_id = r.read_long();
    d.min_tick = r.read_double();
    // Has to use the same version limit as the leading version field. Skipping it for a newer
    // server would swallow the multiplier.
    if (sv < SV_SIZE_RULES) r.skip();  // mdSizeMultiplier
    c.multiplier = r.read_string();
    d.order_types = r.read_string();
    d.valid_exchanges = r.read_string();
    d.price_magnifier = r.read_int();
    d.under_con_id = r.read_long();
    d.long_name = r.read_escaped_string();
    c.primary_exchange = r.read_string();
    d.contract_month = r.read_string();
    d.industry = r.read_string();
    d.category = r.read_string();
    d.subcategory = r.read_string();
    d.time_zone_id = r.read_string();
    d.trading_hours = r.read_string();
    d.liquid_hours = r.read_string();
    r.skip();  // evRule
    // The value is dropped but still parsed, so text that is not a number fails here, unlike in
    // the skipped field before it.
    r.read_double();  // evMultiplier
    // Each item takes two fields, so a count of 3 needs at least 6 fields left. Checking this up
    // front rejects a bad count before any item is read.
    const std::size_t sec_ids = r.read_count(2);
    for (std::size_t i = 0; i < sec_ids; ++i) {
        std::string tag = r.read_string();
        // The tag is read in a statement of its own because C++ does not fix the order in which
        // function arguments are evaluated. Two reads inside this call could swap tag and value.
        d.sec_ids.emplace_back(std::move(tag), r.read_string());
    }
    d.agg_group = r.read_int();
    d.under_symbol = r.read_string();
    d.under_sec_type = r.read_string();
    d.market_rule_ids = r.read_string();
    d.real_expiration_date = r.read_string();
    d.stock_type = r.read_string();
    // Tests for equality because from SV_SIZE_RULES on, the three size fields below are sent
    // instead. The value is read only to move past it.
    if (sv == SV_FRACTIONAL_SIZE_SUPPORT) r.read_decimal();  // sizeMinTick
    if (sv >= SV_SIZE_RULES) {
        d.min_size = r.read_decimal();
        d.size_increment = r.read_decimal();
        d.suggested_size_increment = r.read_decimal();
    }
    return m;
}

// Takes no server version: the layout is the same for every version handled and has no version
// field, so the request id comes first. The two lists follow each other, each behind its own
// count, so the strike count can be found only after all expirations are consumed.
SecDefOptParams read_sec_def(FieldReader& r) {
    SecDefOptParams m;
    m.req_id = r.read_int();
    OptionChain& c = m.chain;
    c.exchange = r.read_string();
    c.underlying_con_id = r.read_long();
    c.trading_class = r.read_string();
    c.multiplier = r.read_string();
    const std::size_t n = r.read_count(1);
    // The count has already been checked against the fields left, so a corrupt value such as
    // 2000000000 throws before it can ask for that much memory.
    c.expirations.reserve(n);
    for (std::size_t i = 0; i < n; ++i) c.expirations.push_back(r.read_string());
    const std::size_t k = r.read_count(1);
    c.strikes.reserve(k);
    for (std::size_t i = 0; i < k; ++i) c.strikes.push_back(r.read_double());
    return m;
}

// No version field precedes the request id. The marker has to fit the kind of number: "-1" as
// delta is a value, but as opt_price, pv_dividend or und_price it means nothing was computed.
TickOptionComputation read_option_computation(FieldReader& r) {
    TickOptionComputation m;
    m.req_id = r.read_int();
    m.tick_type = r.read_int();
    m.tick_attrib = r.read_int();
    OptionComputation& v = m.values;
    v.implied_vol = computed_iv(r.read_double());
    v.delta = computed(r.read_double(), NOT_COMPUTED_GREEK);
    v.opt_price = computed(r.read_double(), NOT_COMPUTED_PRICE);
    v.pv_dividend = computed(r.read_double(), NOT_COMPUTED_PRICE);
    v.gamma = computed(r.read_double(), NOT_COMPUTED_GREEK);
    v.vega = computed(r.read_double(), NOT_COMPUTED_GREEK);
    v.theta = computed(r.read_double(), NOT_COMPUTED_GREEK);
    v.und_price = computed(r.read_double(), NOT_COMPUTED_PRICE);
    return m;
}

// Expects the reader to stand just after the message id. Cases that begin with a skip drop the
// message's own version field; the others have none or leave it to their helper. Fields left over
// at the end are not checked, so a message with extra trailing fields still decodes.
Incoming read_message(int id, FieldReader& r, int sv) {
    switch (id) {
        case in::TICK_PRICE: {
            r.skip();  // version
            TickPrice m;
            m.req_id = r.read_int();
            m.tick_type = r.read_int();
            m.price = r.read_double();
            // An empty or unset size gives no value, whereas an empty price in the line before
            // reads as 0.
            m.size = r.read_decimal();
            m.attr_mask = r.read_int();
            return m;
        }
        case in::TICK_SIZE: {
            r.skip();
            TickSize m;
            m.req_id = r.read_int();
            m.tick_type = r.read_int();
            m.size = r.read_decimal();
            return m;
        }
        case in::ERR_MSG: {
            r.skip();
            ErrorMessage m;
            m.id = r.read_int();
            m.code = r.read_int();
            m.text = r.read_escaped_string();
            // skip() throws when there is no field left, so without the version test the shorter
            // message of an older server would be rejected.
            if (sv >= SV_ADVANCED_ORDER_REJECT) r.skip();  // advancedOrderRejectJson
            return m;
        }
        case in::NEXT_VALID_ID: {
            r.skip();
            return NextValidId{r.read_long()};
        }
        case in::MANAGED_ACCTS: {
            r.skip(2);  // version, accounts
            // The account names are dropped, so the result tells only that the message arrived.
            return ManagedAccounts{};
        }
        case in::CONTRACT_DATA:
            return read_contract_data(r, sv);
        case in::TICK_OPTION_COMPUTATION:
            return read_option_computation(r);
        case in::TICK_GENERIC: {
            r.skip();
            TickGeneric m;
            m.req_id = r.read_int();
            m.tick_type = r.read_int();
            m.value = r.read_double();
            return m;
        }
        case in::TICK_STRING: {
            r.skip();
            TickString m;
            m.req_id = r.read_int();
            m.tick_type = r.read_int();
            m.value = r.read_string();
            return m;
        }
        case in::CURRENT_TIME: {
            r.skip();
            return CurrentTime{r.read_long()};
        }
        case in::CONTRACT_DATA_END: {
            r.skip();
            return ContractDataEnd{r.read_int()};
        }
        case in::TICK_SNAPSHOT_END: {
            r.skip();
            return TickSnapshotEnd{r.read_int()};
        }
        case in::MARKET_DATA_TYPE: {
            r.skip();
            MarketDataType m;
            m.req_id = r.read_int();
            m.market_data_type = r.read_int();
            return m;
        }
        case in::SECURITY_DEFINITION_OPTION_PARAMETER:
            return read_sec_def(r);
        case in::HISTORICAL_DATA:
            return read_historical_data(r);
        case in::SECURITY_DEFINITION_OPTION_PARAMETER_END:
            return SecDefOptParamsEnd{r.read_int()};
        case in::TICK_REQ_PARAMS: {
            TickReqParams m;
            m.req_id = r.read_int();
            m.min_tick = r.read_double();
            m.bbo_exchange = r.read_string();
            m.snapshot_permissions = r.read_int();
            return m;
        }
        default:
            // Account messages are tried last, with the reader still just after the id. When that
            // yields nothing, the id is passed on in UnknownMessage instead of raising an error.
            if (auto account = read_account_message(id, r)) return *account;
            return UnknownMessage{id};
    }
}

}  // namespace

// This answer has no message id: the first field is already the server version. Splitting happens
// inside the try block, so a ProtocolError from there also gets the prefix that names the
// connection step.
ServerHello decode_server_hello(std::string_view payload) {
    try {
        FieldReader r(split_fields(payload));
        ServerHello hello;
        hello.server_version = r.read_int();
        // Older servers may omit the time; it is informational only.
        if (r.remaining() > 0) hello.connection_time = r.read_string();
        return hello;
    } catch (const ProtocolError& e) {
        throw ProtocolError(std::string("Antwort auf die Verbindungsanfrage: ") + e.what());
    }
}

// Two try blocks are needed because the id can be put into an error text only once it has been
// read. An empty first field does not throw but gives id 0, which goes through the normal
// dispatch.
Incoming decode_message(std::string_view payload, int server_version) {
    FieldReader r(split_fields(payload));
    int id = 0;
    try {
        id = r.read_int();
    } catch (const ProtocolError& e) {
        throw ProtocolError(std::string("Nachrichtenkennung: ") + e.what());
    }
    try {
        return read_message(id, r, server_version);
    } catch (const ProtocolError& e) {
        // The field number in the inner text counts the id as field 1. A bad tick type in a
        // TICK_SIZE message is therefore reported as field 4, after id, version and request id.
        throw ProtocolError("Nachricht " + std::to_string(id) + ": " + e.what());
    }
}

}  // namespace velmora::tws
