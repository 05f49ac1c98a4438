// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>

#include "core/scanner/tws/decoder.h"
#include "core/scanner/tws/fields.h"
#include "core/scanner/tws/quote.h"
#include "core/scanner/tws/wire.h"
#include "fixture.h"

using namespace velmora::tws;
using velmora::test::Fixture;
using velmora::test::load_fixture;
using velmora::test::nul_notation_to_bytes;
using velmora::test::sha256_hex;

namespace {

// Loads a capture and compares its length and SHA-256 with the recorded ones, so a damaged fixture
// shows up as such and not as a decoder fault. The checks do not stop the test; the fixture is
// returned either way.
Fixture checked(const char* name) {
    Fixture fx = load_fixture(name);
    EXPECT_FALSE(fx.payload.empty()) << name << ": fixture missing";
    EXPECT_EQ(fx.payload.size(), fx.length) << name;
    EXPECT_EQ(sha256_hex(fx.payload), fx.sha256) << name << ": bytes differ from the capture";
    return fx;
}

// Decodes a capture under the server version stored with it. If another alternative comes out, the
// failure is recorded and a default T returned, so the caller's comparisons still run; a
// ProtocolError is not caught here and ends the test.
template <typename T>
T decoded(const char* name) {
    const Fixture fx = checked(name);
    const Incoming m = decode_message(fx.payload, fx.server_version);
    EXPECT_TRUE(std::holds_alternative<T>(m)) << name << " decoded as variant " << m.index();
    return std::holds_alternative<T>(m) ? std::get<T>(m) : T{};
}

}  // namespace

TEST(TwsDecoderCaptures, HandshakeReplies) {
    const ServerHello a = decode_server_hello(checked("handshake_reply_sv178").payload);
    EXPECT_EQ(a.server_version, 178);
    EXPECT_EQ(a.connection_time, "20250425 15:23:54 EST");
    const ServerHello b = decode_server_hello(checked("handshake_reply_sv173").payload);
    EXPECT_EQ(b.server_version, 173);
    // The time is kept as the text TWS sent, including a zone name that itself contains spaces.
    EXPECT_EQ(b.connection_time, "20250415 19:38:30 British Summer Time");
}

TEST(TwsDecoderCaptures, SessionStartMessages) {
    // Only the message type is checked here; the account list itself is not compared.
    decoded<ManagedAccounts>("managed_accts");
    EXPECT_EQ(decoded<NextValidId>("next_valid_id").order_id, 1);
    const ErrorMessage e = decoded<ErrorMessage>("err_msg_notice_sv173");
    // Id -1 marks a notice that belongs to no request; it must survive as a negative number.
    EXPECT_EQ(e.id, -1);
    EXPECT_EQ(e.code, 2158);
    EXPECT_EQ(e.text, "Sec-def data farm connection is OK:secdefil");
    EXPECT_EQ(decoded<CurrentTime>("current_time").time, 1781163646);
}

TEST(TwsDecoderCaptures, ErrorLayoutOfLaterServersIsRefused) {
    const Fixture fx = checked("err_msg_sv200_negative");
    // Decoded as 178 on purpose: fields of the later layout must lead to a refusal, not be read
    // from the wrong places and pass as values.
    EXPECT_THROW(decode_message(fx.payload, 178), ProtocolError);
}

TEST(TwsDecoderCaptures, StockContractDetails) {
    const ContractData m = decoded<ContractData>("contract_data_stock_aapl_sv173");
    const ContractDetails& d = m.details;
    EXPECT_EQ(m.req_id, 9000);
    EXPECT_EQ(d.contract.symbol, "AAPL");
    EXPECT_EQ(d.contract.sec_type, "STK");
    EXPECT_EQ(d.contract.strike, 0.0);
    EXPECT_EQ(d.contract.exchange, "SMART");
    EXPECT_EQ(d.contract.currency, "USD");
    EXPECT_EQ(d.contract.local_symbol, "AAPL");
    EXPECT_EQ(d.contract.trading_class, "NMS");
    EXPECT_EQ(d.contract.con_id, 265598);
    EXPECT_EQ(d.min_tick, 0.01);
    EXPECT_EQ(d.contract.multiplier, "");
    // Zero stands for no underlying. The option capture in the next test names this stock's own
    // id, 265598, in the same field.
    EXPECT_EQ(d.under_con_id, 0);
    EXPECT_EQ(d.long_name, "APPLE INC");
    EXPECT_EQ(d.contract.primary_exchange, "NASDAQ");
    EXPECT_EQ(d.industry, "Technology");
    EXPECT_EQ(d.time_zone_id, "US/Eastern");
    // Stops the test on an empty list, because sec_ids[0] is read next.
    ASSERT_EQ(d.sec_ids.size(), 1u);
    EXPECT_EQ(d.sec_ids[0], (std::pair<std::string, std::string>{"ISIN", "US0378331005"}));
    EXPECT_EQ(d.agg_group, 1);
    EXPECT_EQ(d.stock_type, "COMMON");
    // These three sizes close the frame, so exact values here also show that no earlier field was
    // skipped or read twice.
    EXPECT_EQ(d.min_size, 0.0001);
    EXPECT_EQ(d.size_increment, 0.0001);
    EXPECT_EQ(d.suggested_size_increment, 100.0);
}

TEST(TwsDecoderCaptures, OptionContractDetails) {
    const ContractData m = decoded<ContractData>("contract_data_option_aapl_sv178");
    const ContractDetails& d = m.details;
    EXPECT_EQ(m.req_id, 1001);
    EXPECT_EQ(d.contract.sec_type, "OPT");
    EXPECT_EQ(d.contract.last_trade_date_or_contract_month, "20260618");
    EXPECT_EQ(d.contract.strike, 100.0);
    EXPECT_EQ(d.contract.right, "C");
    // The symbol is padded to six characters, followed by the expiry 260618, C for call and the
    // strike in thousandths over eight digits: 100.0 becomes 00100000.
    EXPECT_EQ(d.contract.local_symbol, "AAPL  260618C00100000");
    EXPECT_EQ(d.contract.trading_class, "AAPL");
    EXPECT_EQ(d.contract.con_id, 675811965);
    EXPECT_EQ(d.contract.multiplier, "100");
    EXPECT_EQ(d.under_con_id, 265598);
    EXPECT_EQ(d.contract_month, "202606");
    EXPECT_EQ(d.agg_group, 2);
    EXPECT_EQ(d.under_symbol, "AAPL");
    EXPECT_EQ(d.under_sec_type, "STK");
    EXPECT_EQ(d.real_expiration_date, "20260618");
    EXPECT_EQ(d.stock_type, "");
    EXPECT_EQ(d.min_size, 1.0);
    EXPECT_EQ(d.suggested_size_increment, 1.0);
    // The end marker carries the id of the request it closes, 1001 in both captures.
    EXPECT_EQ(decoded<ContractDataEnd>("contract_data_end").req_id, 1001);
}

// Server versions 157-163 carry a version field and mdSizeMultiplier; 163 alone adds
// sizeMinTick, and none of them has the three size-rule fields.
TEST(TwsDecoderCaptures, OlderContractDataLayouts) {
    // The fixture is a temporary, so its payload is held in a named string that outlives the
    // fields split from it.
    const std::string v173 = checked("contract_data_stock_aapl_sv173").payload;
    const auto fields = split_fields(v173);
    // Rewrites the 173 frame into the layout of server sv. The order of the inserts matters: index
    // 14 is counted without the version field, so inserting the version first would put the
    // multiplier in front of minTick.
    const auto build = [&](int sv) {
        std::vector<std::string> f(fields.begin(), fields.end());
        f.resize(f.size() - 3);                 // minSize, sizeIncrement, suggestedSizeIncrement
        if (sv == 163) f.push_back("0.0001");   // sizeMinTick
        f.insert(f.begin() + 14, "1");          // mdSizeMultiplier after minTick
        f.insert(f.begin() + 1, "8");           // version
        std::string p;
        // Each field ends in a NUL, the last one included. The NUL is built as a string of length
        // one because appending the literal "\0" would add nothing.
        for (const auto& x : f) p += x + std::string(1, '\0');
        return p;
    };
    // Both ends of the range that has a version field; 163 is also the one with sizeMinTick.
    for (int sv : {157, 163}) {
        const Incoming m = decode_message(build(sv), sv);
        ASSERT_TRUE(std::holds_alternative<ContractData>(m)) << sv;
        const ContractDetails& d = std::get<ContractData>(m).details;
        EXPECT_EQ(std::get<ContractData>(m).req_id, 9000) << sv;
        EXPECT_EQ(d.contract.con_id, 265598) << sv;
        EXPECT_EQ(d.contract.primary_exchange, "NASDAQ") << sv;
        EXPECT_EQ(d.stock_type, "COMMON") << sv;
        // Absent, not zero. At 163 this also shows that the appended 0.0001 is not mistaken for
        // the minimum size.
        EXPECT_FALSE(d.min_size) << sv;
    }
}

TEST(TwsDecoderCaptures, OptionChainParameters) {
    const SecDefOptParams m = decoded<SecDefOptParams>("sec_def_opt_params_aapl_cboe");
    EXPECT_EQ(m.req_id, 3);
    EXPECT_EQ(m.chain.exchange, "CBOE");
    EXPECT_EQ(m.chain.underlying_con_id, 265598);
    EXPECT_EQ(m.chain.trading_class, "AAPL");
    EXPECT_EQ(m.chain.multiplier, "100");
    // front() and back() need a filled list, so a wrong count stops the test before they are
    // called.
    ASSERT_EQ(m.chain.expirations.size(), 26u);
    EXPECT_EQ(m.chain.expirations.front(), "20260612");
    EXPECT_EQ(m.chain.expirations.back(), "20281215");
    ASSERT_EQ(m.chain.strikes.size(), 123u);
    EXPECT_EQ(m.chain.strikes.front(), 5.0);
    // A fractional strike has to be kept and to appear only once; 257.5 has an exact binary form,
    // so the comparison by equality finds it.
    EXPECT_EQ(std::count(m.chain.strikes.begin(), m.chain.strikes.end(), 257.5), 1);
    EXPECT_EQ(m.chain.strikes.back(), 600.0);
    EXPECT_EQ(decoded<SecDefOptParamsEnd>("sec_def_opt_params_end").req_id, 3);
}

TEST(TwsDecoderCaptures, OptionComputations) {
    const TickOptionComputation none = decoded<TickOptionComputation>("tick_option_computation_not_computed");
    EXPECT_EQ(none.req_id, 5);
    EXPECT_EQ(none.tick_type, 10);
    // A default OptionComputation has no value set, so with the next line the comparison demands
    // that everything except pv_dividend is absent.
    OptionComputation expected_none;
    expected_none.pv_dividend = 0.0;  // a real computed zero
    EXPECT_EQ(none.values, expected_none);

    const TickOptionComputation c = decoded<TickOptionComputation>("tick_option_computation_computed");
    EXPECT_EQ(c.tick_type, 53);
    EXPECT_EQ(c.values.implied_vol, 0.3);
    // Compared exactly, to the last digit: the decoder must turn the decimal text into the same
    // double as the compiler does with the literal.
    EXPECT_EQ(c.values.delta, 0.5579497967180902);
    EXPECT_EQ(c.values.opt_price, 2.6596901785543805);
    // Here the dividend is the missing value, the reverse of the capture above.
    EXPECT_FALSE(c.values.pv_dividend);
    EXPECT_EQ(c.values.gamma, 0.0700889483259586);
    EXPECT_EQ(c.values.vega, 0.07475592510994344);
    EXPECT_EQ(c.values.theta, -0.7568548883674484);
    EXPECT_EQ(c.values.und_price, 293.23);
}

TEST(TwsDecoderCaptures, QuoteMessages) {
    const TickPrice last = decoded<TickPrice>("tick_price_last_sv173");
    EXPECT_EQ(last.req_id, 9000);
    EXPECT_EQ(last.tick_type, 4);
    EXPECT_EQ(last.price, 202.55);
    // The price message brings its own size along, so one frame yields both.
    EXPECT_EQ(last.size, 2.0);
    EXPECT_EQ(last.attr_mask, 0);
    const TickSize volume = decoded<TickSize>("tick_size_volume_sv173");
    EXPECT_EQ(volume.tick_type, 8);
    EXPECT_EQ(volume.size, 323886.0);
    const TickGeneric halted = decoded<TickGeneric>("tick_generic_halted_sv173");
    EXPECT_EQ(halted.tick_type, 49);
    EXPECT_EQ(halted.value, 0.0);
    const TickString ts = decoded<TickString>("tick_string_last_timestamp_sv173");
    EXPECT_EQ(ts.tick_type, 45);
    // Stays text: string ticks are not converted to numbers by the decoder.
    EXPECT_EQ(ts.value, "1744742857");
    const TickReqParams params = decoded<TickReqParams>("tick_req_params_sv173");
    EXPECT_EQ(params.min_tick, 0.01);
    EXPECT_EQ(params.bbo_exchange, "9c0001");
    EXPECT_EQ(params.snapshot_permissions, 3);
    EXPECT_EQ(decoded<MarketDataType>("market_data_type_live_sv173").market_data_type, 1);

    EXPECT_EQ(decoded<MarketDataType>("market_data_type_delayed").market_data_type, 3);
    const TickPrice delayed = decoded<TickPrice>("tick_price_delayed_last");
    // 68 is the delayed counterpart of the last price, id 4 above. The decoder keeps the id as
    // sent; filling the matching live field is the work of Quote.
    EXPECT_EQ(delayed.tick_type, 68);
    EXPECT_EQ(delayed.price, 255.45);
    EXPECT_EQ(delayed.size, 200.0);
    EXPECT_EQ(decoded<TickSize>("tick_size_delayed_volume").size, 312894.0);
    EXPECT_EQ(decoded<TickSnapshotEnd>("tick_snapshot_end").req_id, 1001);
    EXPECT_EQ(decoded<TickReqParams>("tick_req_params").snapshot_permissions, 4);
    EXPECT_EQ(decoded<TickGeneric>("tick_generic_shortable").value, 3.0);
    EXPECT_EQ(decoded<TickString>("tick_string_delayed_timestamp").tick_type, 88);
}

// One HISTORICAL_DATA holds every bar of a request; at 157-178 it has the start and end texts
// that later servers dropped, so their layout must not pass for ours.
TEST(TwsDecoderCaptures, HistoricalBars) {
    const HistoricalData trades = decoded<HistoricalData>("historical_data_trades_tsla_sv165");
    EXPECT_EQ(trades.req_id, 9000);
    EXPECT_EQ(trades.start_date, "20230413  16:31:22");
    EXPECT_EQ(trades.end_date, "20230415  16:31:22");
    ASSERT_EQ(trades.bars.size(), 2u);
    // Comparing the whole bar catches neighbouring fields that changed places, which the single
    // checks below would miss.
    EXPECT_EQ(trades.bars[0], (HistoricalBar{"20230413", 182.94, 186.50, 180.94, 185.90, 948837.22, 184.869, 324891}));
    EXPECT_EQ(trades.bars[1].date, "20230414");
    EXPECT_EQ(trades.bars[1].close, 185.0);

    const HistoricalData iv = decoded<HistoricalData>("historical_data_iv_spx_reconstructed");
    ASSERT_EQ(iv.bars.size(), 2u);
    EXPECT_EQ(iv.bars[0].close, 0.09358);
    EXPECT_EQ(iv.bars[1].close, 0.086659);
    EXPECT_EQ(iv.bars[1].bar_count, 0);
    const HistoricalData hv = decoded<HistoricalData>("historical_data_hv_aapl_reconstructed");
    ASSERT_EQ(hv.bars.size(), 2u);
    EXPECT_EQ(hv.bars[0].close, 0.2586909801906515);

    const Fixture later = checked("historical_data_sv200_negative");
    // Even under the highest version the client supports, the missing date texts must lead to a
    // refusal instead of shifted bars.
    EXPECT_THROW(decode_message(later.payload, MAX_SERVER_VERSION), ProtocolError);

    // Tick 24, the stock's implied volatility, reaches the quote.
    Quote q;
    q.apply(decoded<TickGeneric>("tick_generic_implied_vol_reconstructed"));
    EXPECT_EQ(q.implied_volatility, 0.2853);
}

// The account's number arrives in every position and summary row; the decoded records have no
// place for it, so every other field must still land where it belongs.
TEST(TwsDecoderCaptures, PositionsAndAccountSummary) {
    const PositionData stock = decoded<PositionData>("position_data_stock_amzn");
    EXPECT_EQ(stock.contract.con_id, 3691937);
    EXPECT_EQ(stock.contract.symbol, "AMZN");
    EXPECT_EQ(stock.contract.sec_type, "STK");
    EXPECT_EQ(stock.contract.last_trade_date_or_contract_month, "");
    EXPECT_EQ(stock.contract.exchange, "NASDAQ");
    EXPECT_EQ(stock.contract.currency, "USD");
    EXPECT_EQ(stock.contract.local_symbol, "AMZN");
    EXPECT_EQ(stock.contract.trading_class, "NMS");
    EXPECT_EQ(stock.position, 15.0);
    EXPECT_EQ(stock.avg_cost, 200.25);

    const PositionData put = decoded<PositionData>("position_data_short_put_qqq");
    EXPECT_EQ(put.contract.con_id, 728937835);
    EXPECT_EQ(put.contract.symbol, "QQQ");
    EXPECT_EQ(put.contract.sec_type, "OPT");
    EXPECT_EQ(put.contract.last_trade_date_or_contract_month, "20270115");
    EXPECT_EQ(put.contract.strike, 500.0);
    EXPECT_EQ(put.contract.right, "P");
    EXPECT_EQ(put.contract.multiplier, "100");
    // An empty exchange must still use up its field; otherwise the local symbol and the fields
    // after it would move by one.
    EXPECT_EQ(put.contract.exchange, "");
    EXPECT_EQ(put.contract.local_symbol, "QQQ   270115P00500000");
    EXPECT_EQ(put.contract.trading_class, "QQQ");
    // The sign is the direction: -3 means three contracts sold short.
    EXPECT_EQ(put.position, -3.0);
    EXPECT_EQ(put.avg_cost, 2100.6321);
    decoded<PositionEnd>("position_end");

    const AccountSummaryRow buying_power = decoded<AccountSummaryRow>("account_summary_buying_power");
    // The amount stays the text TWS sent, so 300000.00 keeps its two zeros and nothing is rounded.
    EXPECT_EQ(buying_power, (AccountSummaryRow{1001, "BuyingPower", "300000.00", "EUR"}));
    const AccountSummaryRow cushion = decoded<AccountSummaryRow>("account_summary_cushion");
    // A ratio has no currency; the empty last field has to decode as an empty string and not as an
    // error.
    EXPECT_EQ(cushion, (AccountSummaryRow{301, "Cushion", "0.999995", ""}));
    EXPECT_EQ(decoded<AccountSummaryEnd>("account_summary_end").req_id, 1001);

    // Older layouts: no trading class before version 2, no average cost before 3.
    const auto v1 = std::get<PositionData>(
        decode_message(nul_notation_to_bytes(R"(61\01\0DU9000001\01\0KO\0STK\0\00.0\0\0\0NYSE\0USD\0KO\0200\0)"), 178));
    EXPECT_EQ(v1.contract.local_symbol, "KO");
    EXPECT_EQ(v1.contract.trading_class, "");
    // In a version 1 frame the size follows the local symbol directly. A decoder expecting a
    // trading class there would take 200 for it and find no size.
    EXPECT_EQ(v1.position, 200.0);
    // An average cost the old layout lacks becomes 0.0, whereas the unset position size checked
    // next has to be absent.
    EXPECT_EQ(v1.avg_cost, 0.0);
    // An unset position size is absent, not zero.
    const auto unset = std::get<PositionData>(decode_message(
        nul_notation_to_bytes(R"(61\03\0DU9000001\01\0KO\0STK\0\00.0\0\0\0NYSE\0USD\0KO\0NMS\0\050.0\0)"), 178));
    // The frame has two NULs in a row before 50.0, so the size is an empty field.
    EXPECT_FALSE(unset.position);
}

TEST(TwsDecoder, SentinelsAndEscapes) {
    // In this notation \0 ends a field and the digits after it already belong to the next one:
    // 2\06\01\027\0 reads as 2, 6, 1, 27, and the tested size follows.
    const auto size = [](const char* text) {
        return std::get<TickSize>(decode_message(nul_notation_to_bytes(std::string(R"(2\06\01\027\0)") + text + R"(\0)"), 178)).size;
    };
    EXPECT_FALSE(size(""));
    // The largest 32-bit integer, the largest 64-bit integer and the largest double each mean
    // "unset" on the wire and must not turn up as huge sizes.
    EXPECT_FALSE(size("2147483647"));
    EXPECT_FALSE(size("9223372036854775807"));
    EXPECT_FALSE(size("1.7976931348623157E308"));
    // Zero is a real size and has to stay distinct from an empty field.
    EXPECT_EQ(size("0"), 0.0);
    EXPECT_EQ(size("1.5"), 1.5);

    const auto comp = std::get<TickOptionComputation>(decode_message(
        nul_notation_to_bytes(R"(21\07\013\00\01.7976931348623157E308\0-2\0Infinity\0-1\0-2\0-2\0-2\0-1\0)"), 178));
    // After request 7, tick 13 and attribute 0 come eight values, each in its own "not computed"
    // form: volatility, price, dividend and underlying price use the largest double, Infinity or
    // -1, the greeks -2. A delta can really be -1, so -1 cannot mark it as missing.
    EXPECT_EQ(comp.values, OptionComputation{});
    const auto odd = std::get<TickOptionComputation>(decode_message(
        nul_notation_to_bytes(R"(21\01\013\00\0nan\0inf\0-inf\0NaN\0Infinity\0-Infinity\01e999\0-1e999\0)"), 178));
    EXPECT_EQ(odd.values, OptionComputation{}) << "NaN, infinities and overflow are never computed values";

    EXPECT_EQ(decode_unicode_escapes(R"(Kein Kontrakt f\u00fcr \u20ac \uZZZZ \u12)"), "Kein Kontrakt für € \\uZZZZ \\u12");
    const auto err = std::get<ErrorMessage>(decode_message(nul_notation_to_bytes(R"(4\02\07\0200\0Gr\u00f6\u00dfe\0\0)"), 178));
    // Shows that decoding an error message already resolves the escapes, so callers get readable
    // text without a second step.
    EXPECT_EQ(err.text, "Größe");

    // An id the decoder has no type for is passed on as UnknownMessage and does not count as a
    // protocol error.
    EXPECT_TRUE(std::holds_alternative<UnknownMessage>(decode_message(nul_notation_to_bytes(R"(5\01\0whatever\0)"), 178)));
}

// IB's unset double, in Java's spelling or another, and values that are not finite reach the
// quote as absent; TWS's own "-1" (no price) stays as sent for the readers' rules.
TEST(TwsQuote, UnsetAndNonFiniteValuesAreAbsent) {
    using Field = std::optional<double> Quote::*;
    // Sends a frame through the real decoder and then into the quote, so the cases cover both
    // steps together.
    const auto apply = [](Quote& q, const char* message) {
        std::visit(
            [&q](const auto& m) {
                // The requires test picks out at compile time the message types Quote has an
                // apply() for; the others are ignored, which lets one visitor take the whole
                // variant.
                if constexpr (requires { q.apply(m); }) q.apply(m);
            },
            decode_message(nul_notation_to_bytes(message), 178));
    };
    const struct {
        const char* name;
        const char* message;
        // A pointer to the member under test, so that one table can cover bids, sizes, open
        // interest and volatility alike.
        Field field;
        std::optional<double> expected;
    } cases[] = {
        {"unset bid", R"(1\06\01\01\01.7976931348623157E308\010\00\0)", &Quote::bid, std::nullopt},
        {"its size as well", R"(1\06\01\01\01.25\01.7976931348623157E308\00\0)", &Quote::bid_size, std::nullopt},
        {"unset ask, other spelling", R"(1\06\01\02\01.7976931348623157e+308\010\00\0)", &Quote::ask, std::nullopt},
        {"infinite last", R"(1\06\01\04\0Infinity\01\00\0)", &Quote::last, std::nullopt},
        {"overflowing close", R"(1\06\01\09\01e999\00\00\0)", &Quote::close, std::nullopt},
        {"no bid stays -1", R"(1\06\01\01\0-1\00\00\0)", &Quote::bid, -1.0},
        {"real bid", R"(1\06\01\01\01.25\010\00\0)", &Quote::bid, 1.25},
        {"unset put open interest", R"(2\06\01\028\01.7976931348623157e+308\0)", &Quote::put_open_interest, std::nullopt},
        {"real call open interest", R"(2\06\01\027\0420\0)", &Quote::call_open_interest, 420.0},
        {"unset implied volatility", R"(45\06\01\024\01.7976931348623157E308\0)", &Quote::implied_volatility, std::nullopt},
    };
    for (const auto& k : cases) {
        // A fresh quote for each case, so an expected absence cannot be hidden or caused by an
        // earlier frame.
        Quote q;
        apply(q, k.message);
        // The member access binds first, so this reads the field of q that k.field points to.
        EXPECT_EQ(q.*k.field, k.expected) << k.name;
    }

    // A stock whose last trade is unset is priced from its two-sided market.
    Quote stock;
    // Bid 20.00, ask 20.50 and an unset last price: the expected result is the midpoint, (20.00 +
    // 20.50) / 2 = 20.25.
    for (const char* m : {R"(1\06\01\01\020.00\0100\00\0)", R"(1\06\01\02\020.50\0100\00\0)",
                          R"(1\06\01\04\01.7976931348623157E308\01\00\0)"})
        apply(stock, m);
    EXPECT_EQ(stock.market_price(), 20.25);
}

// A request's quote after MARKET_DATA_TYPE and delayed ticks: the two captured frames (58 with
// type 3, a delayed last) and frames written in their form for the other delayed ids. Delayed
// ids fill the live fields; every price keeps the type it came as.
TEST(TwsQuote, DelayedAndFrozenTicksFillTheLiveFields) {
    // Takes raw bytes, unlike the helper of the same name in the test above, because captured
    // payloads and written frames both pass through it.
    const auto apply = [](Quote& q, const std::string& payload) {
        std::visit(
            [&q](const auto& m) {
                if constexpr (requires { q.apply(m); }) q.apply(m);
            },
            decode_message(payload, 178));
    };
    const auto frame = [](const char* text) { return nul_notation_to_bytes(text); };

    Quote delayed;
    apply(delayed, checked("market_data_type_delayed").payload);
    apply(delayed, checked("tick_price_delayed_last").payload);
    apply(delayed, frame(R"(1\06\01001\066\01.15\012\00\0)"));  // delayed bid, with its size
    apply(delayed, frame(R"(1\06\01001\067\01.22\07\00\0)"));   // delayed ask
    apply(delayed, frame(R"(2\06\01001\069\015\0)"));             // delayed bid size, on its own
    apply(delayed, frame(R"(1\06\01001\075\01.30\00\00\0)"));   // delayed close
    apply(delayed, frame(R"(21\01001\083\00\00.31\0-0.24\01.18\00.0\00.05\00.06\0-0.02\061.8\0)"));
    // Tick 80 belongs to the bid and 83 above to the model. Their deltas differ, -0.25 against
    // -0.24, so a computation stored in the wrong place would be noticed.
    apply(delayed, frame(R"(21\01001\080\00\00.30\0-0.25\01.15\00.0\00.05\00.06\0-0.02\061.8\0)"));
    EXPECT_EQ(delayed.market_data_type, market_data::DELAYED);
    EXPECT_EQ(delayed.bid, 1.15);
    // The bid frame brought a size of 12, which the separate size tick replaced with 15; the ask
    // keeps the 7 from its own price frame.
    EXPECT_EQ(delayed.bid_size, 15.0);
    EXPECT_EQ(delayed.ask, 1.22);
    EXPECT_EQ(delayed.ask_size, 7.0);
    EXPECT_EQ(delayed.last, 255.45);
    EXPECT_EQ(delayed.close, 1.30);
    // Both computations are dereferenced next, so the test has to stop here if either is missing.
    ASSERT_TRUE(delayed.model_computation && delayed.bid_computation);
    EXPECT_EQ(delayed.model_computation->delta, -0.24);
    EXPECT_EQ(delayed.model_computation->implied_vol, 0.31);
    EXPECT_EQ(delayed.bid_computation->delta, -0.25);
    for (int type : {delayed.bid_type, delayed.ask_type, delayed.last_type, delayed.close_type})
        EXPECT_EQ(type, market_data::DELAYED);

    // The type of each price: live ids are live unless TWS announced frozen data; delayed ids
    // are delayed, or delayed frozen after type 4; a type TWS does not know changes nothing.
    const struct {
        const char* name;
        std::vector<const char*> frames;
        // The expected type of the request and of the bid. They can differ: a delayed bid, id 66,
        // without any announcement leaves the request at its default LIVE while the bid itself is
        // DELAYED.
        int announced, bid_type;
    } cases[] = {
        {"live, announced", {R"(58\01\09000\01\0)", R"(1\06\09000\01\01.10\05\00\0)"}, market_data::LIVE, market_data::LIVE},
        {"live, never announced", {R"(1\06\09000\01\01.10\05\00\0)"}, market_data::LIVE, market_data::LIVE},
        {"frozen", {R"(58\01\09000\02\0)", R"(1\06\09000\01\01.10\05\00\0)"}, market_data::FROZEN, market_data::FROZEN},
        {"delayed frozen", {R"(58\01\09000\04\0)", R"(1\06\09000\066\01.10\05\00\0)"}, market_data::DELAYED_FROZEN,
         market_data::DELAYED_FROZEN},
        {"delayed id without an announcement", {R"(1\06\09000\066\01.10\05\00\0)"}, market_data::LIVE, market_data::DELAYED},
        {"unknown type ignored", {R"(58\01\09000\07\0)", R"(1\06\09000\01\01.10\05\00\0)"}, market_data::LIVE,
         market_data::LIVE},
        {"market opens after frozen data",
         {R"(58\01\09000\02\0)", R"(1\06\09000\01\01.10\05\00\0)", R"(58\01\09000\01\0)",
          R"(1\06\09000\01\01.12\05\00\0)"},
         market_data::LIVE, market_data::LIVE},
    };
    for (const auto& c : cases) {
        Quote q;
        // The order is part of the case: the announcement comes before the ticks it describes, and
        // in the last case the bid after type 1 has to replace the frozen one.
        for (const char* f : c.frames) apply(q, frame(f));
        EXPECT_EQ(q.market_data_type, c.announced) << c.name;
        EXPECT_EQ(q.bid_type, c.bid_type) << c.name;
        EXPECT_TRUE(q.bid) << c.name;
    }

    // A live-only quote takes none of it: not the delayed ids, and no tick at all of a request TWS
    // announced as other than live. Live data stays.
    const struct {
        const char* name;
        std::vector<const char*> frames;
        // Two separate outcomes. A delayed id is refused by itself, so open interest sent under a
        // live id is still kept; an announcement other than live also shuts out the live ids, and
        // both are lost.
        bool bid_kept, open_interest_kept;
    } live_only[] = {
        {"delayed bid", {R"(1\06\09000\066\01.10\05\00\0)"}, false, true},
        {"delayed after type 3", {R"(58\01\09000\03\0)", R"(1\06\09000\01\01.10\05\00\0)"}, false, false},
        {"frozen", {R"(58\01\09000\02\0)", R"(1\06\09000\01\01.10\05\00\0)"}, false, false},
        {"live", {R"(58\01\09000\01\0)", R"(1\06\09000\01\01.10\05\00\0)"}, true, true},
    };
    for (const auto& c : live_only) {
        Quote q;
        // Set before the first frame, because the quote has to refuse ticks as they arrive.
        q.live_only = true;
        for (const char* f : c.frames) apply(q, frame(f));
        // Put open interest under its live id, sent in each case after the listed frames, so that
        // it depends on the announcement alone.
        apply(q, frame(R"(2\06\09000\028\0250\0)"));
        // Id 83 is a delayed one, so even the case announced as live has to drop this computation.
        apply(q, frame(R"(21\09000\083\00\00.31\0-0.24\01.18\00.0\00.05\00.06\0-0.02\061.8\0)"));
        EXPECT_EQ(q.bid.has_value(), c.bid_kept) << c.name;
        EXPECT_EQ(q.put_open_interest.has_value(), c.open_interest_kept) << c.name;
        EXPECT_FALSE(q.model_computation) << c.name << ": a delayed computation";
    }

    // A stock priced from delayed bid and ask: the midpoint, typed as they are.
    Quote stock;
    // Type 3 first, then the delayed ids 66 and 67 as bid and ask; the midpoint of 20.00 and 20.50
    // is 20.25 and has to carry the type DELAYED.
    for (const char* m : {R"(58\01\01\03\0)", R"(1\06\01\066\020.00\0100\00\0)", R"(1\06\01\067\020.50\0100\00\0)"})
        apply(stock, frame(m));
    ASSERT_TRUE(stock.typed_market_price());
    EXPECT_EQ(stock.typed_market_price()->value, 20.25);
    EXPECT_EQ(stock.typed_market_price()->type, market_data::DELAYED);
}

// Truncated or malformed messages, including the inputs the fuzz target found, end in a
// ProtocolError and never in a crash or a wrong value.
TEST(TwsDecoder, BrokenInputsFailCleanly) {
    // Each text breaks one thing while its other fields stay plausible. In the first bar case
    // three bars are announced and the data ends within the first; in the second the count fits
    // and only the close is unreadable.
    const char* cases[] = {
        R"(1\06\0)",                         // TICK_PRICE cut after its version
        R"(1\06\01\01\0abc\00\00\0)",        // price that is not a number
        R"(75\03\0CBOE\01\0X\0100\0999999\0)",  // expiration count beyond the message
        R"(75\03\0CBOE\01\0X\0100\0-1\0)",   // negative count
        R"(10\01\0AAPL\0STK\0)",             // contract data cut short
        R"(21\05\010\00\0-1\0)",             // option computation cut short
        R"(x\0)",                            // no message id
        R"(4\02\099999999999\0200\0t\0\0)",  // id out of range
        R"(17\01\0a\0b\03\020240102\00.2\0)",  // more bars announced than sent
        R"(17\01\0a\0b\01\020240102\00.2\00.2\00.2\0x\01\00.2\00\0)",  // close that is not a number
    };
    // The exact exception type matters: an out-of-range error from a number parser or a container
    // would fail the case as well.
    for (const char* c : cases) EXPECT_THROW(decode_message(nul_notation_to_bytes(c), 178), ProtocolError) << c;

    // Inputs in the fuzz target's form: one byte choosing the server version, then the stream.
    const QDir broken(QString(VELMORA_SCANNER_FIXTURES) + "/broken");
    const QStringList names = broken.entryList(QDir::Files);
    // Guards against a missing or nearly empty directory, for which the loop below would pass
    // without testing anything.
    EXPECT_GE(names.size(), 14);
    for (const QString& name : names) {
        QFile f(broken.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::string bytes = f.readAll().toStdString();
        // The first byte is read next, so an empty file has to stop the test.
        ASSERT_FALSE(bytes.empty()) << name.toStdString();
        // The remainder keeps the version within the supported range: byte 0 gives the minimum, a
        // byte equal to MAX - MIN the maximum, and the next one wraps round to the minimum. The
        // cast keeps bytes from 128 upwards from becoming negative where char is signed.
        const int sv = MIN_SERVER_VERSION + static_cast<unsigned char>(bytes[0]) % (MAX_SERVER_VERSION - MIN_SERVER_VERSION + 1);
        int refused = 0;
        bool pending = false;
        // Two levels of errors: the outer handler takes those raised while splitting the stream
        // into frames, which end the file, and the inner one those of a single message, after
        // which the next frame is still read.
        try {
            FrameReader reader;
            // Skips the version byte. The view points into bytes, so nothing is copied at this
            // point.
            reader.append(std::string_view(bytes).substr(1));
            std::string payload;
            while (reader.next(payload)) {
                try {
                    decode_message(payload, sv);
                } catch (const ProtocolError&) {
                    ++refused;
                }
            }
            // Reached only if the framing raised no error; a cut-off last frame is no exception
            // but leaves bytes waiting in the reader.
            pending = reader.has_partial();
        } catch (const ProtocolError&) {
            ++refused;
        }
        // At least one message must have been refused or a frame left incomplete. Exceptions other
        // than ProtocolError are not caught above and fail the test by themselves.
        EXPECT_TRUE(refused > 0 || pending)
            << name.toStdString() << " was accepted as a complete, valid stream";
    }
}
