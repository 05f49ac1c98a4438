// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <set>

#include "core/scanner/tws/account_requests.h"
#include "core/scanner/tws/encoder.h"
#include "core/scanner/tws/fields.h"
#include "core/scanner/tws/messages.h"
#include "core/scanner/tws/wire.h"
#include "fixture.h"

using namespace velmora::tws;
using velmora::test::load_fixture;
using velmora::test::nul_notation_to_bytes;

namespace {

// Checks the byte level of the TWS protocol: framing, splitting into fields, and the encoders for
// outgoing requests. Encoders return a bare payload of NUL-terminated fields, frame puts a
// four-byte length before it, and FrameReader turns a stream back into payloads. Expected bytes
// are written in a notation that nul_notation_to_bytes converts, or are loaded from fixtures. The
// contract built here is the common starting point, which tests copy and change for options or bad
// input.
Contract aapl_stock() {
    Contract c;
    c.symbol = "AAPL";
    c.sec_type = "STK";
    c.exchange = "SMART";
    c.currency = "USD";
    return c;
}

}  // namespace

TEST(TwsFraming, ClientHelloIsGreetingThenFramedVersionRange) {
    // Four bytes of greeting, a four-byte length of 9 with the high byte first, then the nine
    // characters of the version range make 17. The length is given explicitly because the string
    // would otherwise end at its first NUL.
    const std::string expected("\x41\x50\x49\x00\x00\x00\x00\x09v157..178", 17);
    EXPECT_EQ(client_hello(MIN_SERVER_VERSION, MAX_SERVER_VERSION), expected);
}

TEST(TwsFraming, ReaderHandlesSeveralFramesPartialFramesAndByteByByteDelivery) {
    const std::string a = nul_notation_to_bytes(R"(9\01\01\0)");
    const std::string b = nul_notation_to_bytes(R"(52\01\01001\0)");
    // The short payload comes first and last with a longer one between them, so a reader that kept
    // a stale length or left bytes behind would return a wrong sequence.
    const std::string stream = frame(a) + frame(b) + frame(a);

    // One append may complete several frames, so next is called until it returns false.
    FrameReader whole;
    whole.append(stream);
    std::string p;
    std::vector<std::string> got;
    while (whole.next(p)) got.push_back(p);
    EXPECT_EQ(got, (std::vector<std::string>{a, b, a}));
    EXPECT_FALSE(whole.has_partial());

    // Fed one byte at a time, the reader also meets a length prefix that is itself incomplete and
    // must wait without losing what it has.
    FrameReader drip;
    got.clear();
    for (char c : stream) {
        drip.append(std::string_view(&c, 1));
        while (drip.next(p)) got.push_back(p);
    }
    EXPECT_EQ(got, (std::vector<std::string>{a, b, a}));

    FrameReader cut;
    // The last frame has 4 bytes of length and 6 of payload. Without its final 3 bytes the length
    // is known but the payload is not complete, so two frames come out and the third stays as a
    // partial one.
    cut.append(stream.substr(0, stream.size() - 3));
    int complete = 0;
    while (cut.next(p)) ++complete;
    EXPECT_EQ(complete, 2);
    EXPECT_TRUE(cut.has_partial());
}

TEST(TwsFraming, ZeroAndOversizedLengthsAreRefused) {
    // A length of zero and one of 0x01000000, just above the largest allowed 0x00FFFFFF, both
    // throw as soon as the prefix is read. The four bytes behind it are no help.
    for (const std::string& prefix : {std::string("\0\0\0\0", 4), std::string("\x01\x00\x00\x00", 4)}) {
        FrameReader r;
        r.append(prefix + "xxxx");
        std::string p;
        EXPECT_THROW(r.next(p), ProtocolError);
    }
    // The largest allowed length is accepted (and simply waits for its bytes).
    FrameReader r;
    r.append(std::string("\x00\xFF\xFF\xFF", 4));
    std::string p;
    EXPECT_FALSE(r.next(p));
}

TEST(TwsFraming, FieldsSplitOnNulAndNeedTheFinalTerminator) {
    // The two NULs at the end mean an empty last field and not a doubled terminator, hence six
    // fields. The results are views, so the payload is kept in a variable that outlives them.
    const std::string payload = nul_notation_to_bytes(R"(4\02\0-1\02158\0text\0\0)");
    const auto f = split_fields(payload);
    EXPECT_EQ(f, (std::vector<std::string_view>{"4", "2", "-1", "2158", "text", ""}));
    EXPECT_THROW(split_fields("4\0002"), ProtocolError);
    EXPECT_THROW(split_fields(""), ProtocolError);
}

TEST(TwsEncoder, RequestsMatchTheDocumentedBytes) {
    Contract option = aapl_stock();
    option.sec_type = "OPT";
    option.last_trade_date_or_contract_month = "20260618";
    option.strike = 100;
    option.right = "P";
    option.multiplier = "100";
    option.currency = "USD";

    Contract streamed = option;
    // With a contract id set, the descriptive fields are still sent along with it, as the expected
    // bytes show.
    streamed.con_id = 675811965;
    streamed.right = "C";
    streamed.local_symbol = "AAPL  260618C00100000";
    streamed.trading_class = "AAPL";
    Contract by_con_id = aapl_stock();
    by_con_id.con_id = 265598;

    // Expected strings hold the payload without the frame length. The two stock detail cases
    // differ only in the server version: from 176 on, one more empty field is sent at the end.
    const struct {
        const char* name;
        std::string actual;
        const char* expected;
    } cases[] = {
        {"stock details at 176+", encode_req_contract_data(101, aapl_stock(), 178),
         R"(9\08\0101\00\0AAPL\0STK\0\00\0\0\0SMART\0\0USD\0\0\00\0\0\0\0)"},
        {"stock details before 176", encode_req_contract_data(101, aapl_stock(), 175),
         R"(9\08\0101\00\0AAPL\0STK\0\00\0\0\0SMART\0\0USD\0\0\00\0\0\0)"},
        {"put details", encode_req_contract_data(102, option, 178),
         R"(9\08\0102\00\0AAPL\0OPT\020260618\0100\0P\0100\0SMART\0\0USD\0\0\00\0\0\0\0)"},
        {"streaming open interest", encode_req_mkt_data(103, streamed, "101", false),
         R"(1\011\0103\0675811965\0AAPL\0OPT\020260618\0100\0C\0100\0SMART\0\0USD\0AAPL  260618C00100000\0AAPL\00\0101\00\00\0\0)"},
        {"stock snapshot", encode_req_mkt_data(104, by_con_id, "", true),
         R"(1\011\0104\0265598\0AAPL\0STK\0\00\0\0\0SMART\0\0USD\0\0\00\0\01\00\0\0)"},
        {"cancel", encode_cancel_mkt_data(103), R"(2\02\0103\0)"},
        {"current time", encode_req_current_time(), R"(49\01\0)"},
        {"delayed market data", encode_req_market_data_type(3), R"(59\01\03\0)"},
        {"delayed frozen market data", encode_req_market_data_type(4), R"(59\01\04\0)"},
        {"chain parameters", encode_req_sec_def_opt_params(105, "AAPL", "", "STK", 265598),
         R"(78\0105\0AAPL\0\0STK\0265598\0)"},
        {"a year of daily trades", encode_req_historical_data(201, by_con_id, daily_bars_of_a_year(WHAT_TO_SHOW_TRADES)),
         R"(20\0201\0265598\0AAPL\0STK\0\00\0\0\0SMART\0\0USD\0\0\00\0\01 day\01 Y\01\0TRADES\01\00\0\0)"},
        {"a year of daily implied volatility",
         encode_req_historical_data(202, by_con_id, daily_bars_of_a_year(WHAT_TO_SHOW_IMPLIED_VOLATILITY)),
         R"(20\0202\0265598\0AAPL\0STK\0\00\0\0\0SMART\0\0USD\0\0\00\0\01 day\01 Y\01\0OPTION_IMPLIED_VOLATILITY\01\00\0\0)"},
        {"cancel historical data", encode_cancel_historical_data(201), R"(25\01\0201\0)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, nul_notation_to_bytes(c.expected)) << c.name;

    // The put is 14 bytes longer than the stock: 8 for the expiry, 2 for a strike of 100 in place
    // of 0, 1 for the right and 3 for the multiplier.
    EXPECT_EQ(encode_req_contract_data(101, aapl_stock(), 178).size(), 42u);
    EXPECT_EQ(encode_req_contract_data(102, option, 178).size(), 56u);
    EXPECT_EQ(encode_start_api(1), load_fixture("start_api_client1").payload);
    EXPECT_EQ(encode_req_historical_data(201, by_con_id, daily_bars_of_a_year(WHAT_TO_SHOW_TRADES)).size(), 68u);
    // 19 bytes more than for trades, the difference between the 25 characters of the series name
    // and the 6 of TRADES.
    EXPECT_EQ(encode_req_historical_data(202, by_con_id, daily_bars_of_a_year(WHAT_TO_SHOW_IMPLIED_VOLATILITY)).size(), 87u);

    // The field order of a request that IB's own client sent (it writes the strike as "0.0").
    Contract future;
    future.symbol = "MNQ";
    future.sec_type = "CONTFUT";
    future.exchange = "GLOBEX";
    future.currency = "USD";
    // Unlike the yearly request, this one names an end time and has its flag set to false, so
    // fields that are empty or 1 there are compared with other values here.
    HistoricalRequest seconds{WHAT_TO_SHOW_TRADES, "20220701 00:00:00", "1 secs", "1 D", false, 1};
    std::string logged = load_fixture("req_historical_data_mnq_outgoing").payload;
    const std::string nul(1, '\0');
    // The NULs on both sides make the match a whole field, so a 0.0 inside a longer value is left
    // alone. If the field were not there, replace would throw and the test would fail.
    logged.replace(logged.find(nul + "0.0" + nul), 5, nul + "0" + nul);
    EXPECT_EQ(encode_req_historical_data(2, future, seconds), logged);
}

TEST(TwsEncoder, AccountRequestsMatchTheDocumentedBytes) {
    EXPECT_EQ(encode_req_positions(), load_fixture("req_positions").payload);
    EXPECT_EQ(encode_cancel_positions(), load_fixture("cancel_positions").payload);
    const std::vector<std::string> tags = {"NetLiquidation",  "TotalCashValue",    "AvailableFunds",
                                           "BuyingPower",     "ExcessLiquidity",   "FullInitMarginReq",
                                           "FullMaintMarginReq", "Cushion"};
    const std::string summary = encode_req_account_summary(301, ACCOUNT_GROUP_ALL, tags);
    EXPECT_EQ(summary, nul_notation_to_bytes(R"(62\01\0301\0All\0NetLiquidation,TotalCashValue,AvailableFunds,)"
                                             R"(BuyingPower,ExcessLiquidity,FullInitMarginReq,FullMaintMarginReq,Cushion\0)"));
    // The payload is 131 bytes, 0x83: 13 for the first four fields, 110 letters of tags, 7 commas
    // and the final NUL.
    EXPECT_EQ(frame(summary).substr(0, 4), std::string("\0\0\0\x83", 4));
    EXPECT_EQ(encode_cancel_account_summary(301), nul_notation_to_bytes(R"(63\01\0301\0)"));
    // The tags travel as one comma-separated field.
    EXPECT_THROW(encode_req_account_summary(1, ACCOUNT_GROUP_ALL, {"Net,Liquidation"}), std::invalid_argument);
    // An empty tag would leave nothing between two commas, so it is refused like a tag that
    // contains a comma.
    EXPECT_THROW(encode_req_account_summary(1, ACCOUNT_GROUP_ALL, {""}), std::invalid_argument);
}

TEST(TwsEncoder, BadRequestsAreRefusedBeforeSending) {
    Contract c = aapl_stock();
    EXPECT_THROW(encode_req_mkt_data(1, c, "101", true), std::invalid_argument) << "snapshot with generic ticks";
    // 0 and 5 lie just outside the accepted types 1 to 4.
    EXPECT_THROW(encode_req_market_data_type(0), std::invalid_argument);
    EXPECT_THROW(encode_req_market_data_type(5), std::invalid_argument);
    c.symbol = "K\xC3\x96";  // not ASCII
    EXPECT_THROW(encode_req_contract_data(1, c, 178), std::invalid_argument);
    // The explicit length of 3 keeps the NUL inside the symbol; built from the bare literal, the
    // symbol would be just K and pass.
    c.symbol = std::string("K\0O", 3);  // a NUL would end the field early
    EXPECT_THROW(encode_req_contract_data(1, c, 178), std::invalid_argument);
}

TEST(TwsEncoder, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    // The German locale may not be installed. The test then runs under the locale already set, and
    // the failure text says which of the two it was.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    Contract c = aapl_stock();
    c.sec_type = "OPT";
    // Needs a decimal fraction: German formatting would write 257,5, while a whole number would
    // look the same in both locales.
    c.strike = 257.5;
    const std::string payload = encode_req_contract_data(1, c, 178);
    // Restored before the check, so that tests running later in the process do not inherit the
    // German locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    const std::string nul(1, '\0');
    EXPECT_NE(payload.find(nul + "257.5" + nul), std::string::npos) << (german ? "de_DE" : "C locale");
}

// The client is read-only by construction: these are the only message ids it can produce.
TEST(TwsEncoder, TheClientCanSendOnlyReadOnlyRequests) {
    Contract c = aapl_stock();
    // A set, since market data and the data type are each encoded twice: fifteen payloads give
    // thirteen ids.
    std::set<int> produced;
    for (const std::string& p :
         {encode_start_api(7), encode_req_contract_data(1, c, 178), encode_req_mkt_data(2, c, "", true),
          encode_req_mkt_data(3, c, "101", false), encode_cancel_mkt_data(3),
          encode_req_sec_def_opt_params(4, "AAPL", "", "STK", 1), encode_req_current_time(),
          encode_req_market_data_type(1), encode_req_market_data_type(4),
          encode_req_historical_data(5, c, daily_bars_of_a_year(WHAT_TO_SHOW_TRADES)), encode_cancel_historical_data(5),
          encode_req_positions(), encode_cancel_positions(),
          encode_req_account_summary(6, ACCOUNT_GROUP_ALL, {"NetLiquidation"}), encode_cancel_account_summary(6)})
        produced.insert(outgoing_message_id(p));
    EXPECT_EQ(produced, (std::set<int>{1, 2, 9, 20, 25, 49, 59, 61, 62, 63, 64, 71, 78}));
    // Compared in both directions: an id on the list that no encoder here produces fails, and so
    // does a produced id that is not on the list. A new request therefore needs the list and this
    // test changed together.
    EXPECT_EQ(std::set<int>(SENDABLE_MESSAGE_IDS.begin(), SENDABLE_MESSAGE_IDS.end()), produced);

    // PLACE_ORDER, CANCEL_ORDER, REQ_OPEN_ORDERS, REQ_IDS, SET_SERVER_LOGLEVEL, REQ_AUTO_OPEN_ORDERS,
    // REQ_ALL_OPEN_ORDERS, REPLACE_FA, EXERCISE_OPTIONS, REQ_GLOBAL_CANCEL, UPDATE_DISPLAY_GROUP.
    for (int forbidden : {3, 4, 5, 8, 14, 15, 16, 19, 21, 58, 69})
        EXPECT_EQ(produced.count(forbidden), 0u) << forbidden;
}
