// SPDX-License-Identifier: GPL-3.0-or-later
// The volatility steps end to end: the real socket client against velmora-tws-sim, with its
// year of bars, tick 24, the pacing rule across sessions, an account without historical-data
// permission and a TWS that refuses generic tick 106.

#include <gtest/gtest.h>

#include "core/scanner/ib_client_calls.h"

#include <QTemporaryDir>

#include "core/scanner/tws/tws_client.h"
#include "core/scanner/volatility_context.h"
#include "sim_process.h"
#include "test_support.h"

using namespace velmora;
using velmora::test::SimProcess;

namespace {

// Given to each simulator and, through scaled(), to each client, so that both sides are set to the
// same scale. Change it here and not in a single test.
constexpr double SCALE = 0.05;
constexpr const char* MARKET = R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.21}, "T": {"spot": 21.6, "volatility": 0.25}}})";

tws::TwsClientOptions scaled() {
    tws::TwsClientOptions o;
    o.clock_scale = SCALE;
    return o;
}

// The client has to be connected before this is called. qualify() takes a list and works on it in
// place, so the one contract travels in a vector of one and is returned as qualify() leaves it.
tws::Contract qualified(tws::TwsClient& client, const std::string& symbol) {
    std::vector<tws::Contract> c(1);
    c[0].symbol = symbol;
    c[0].sec_type = tws::SEC_TYPE_STOCK;
    c[0].exchange = tws::EXCHANGE_SMART;
    c[0].currency = tws::CURRENCY_USD;
    qualify(client, c);
    return c[0];
}

}  // namespace

// Both scans share one simulator and one database file, but each opens its own client (ids 20 and
// 21) and its own HistoryDatabase. The second scan can therefore get the year of bars only through
// the file.
TEST(VolatilityEndToEnd, AYearOfBarsTick24AndTheFiguresOfTwoScansOfOneDay) {
    SimProcess sim(SCALE, MARKET);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    // Taken once before the loop, so that both scans ask for the same day even if midnight passes
    // between them.
    const Date today = today_local();
    TickerVolatility first, second;
    for (int scan = 0; scan < 2; ++scan) {
        tws::TwsClient client(scaled());
        client.connect("127.0.0.1", sim.port(), 20 + scan);
        const tws::Contract ko = qualified(client, "KO");
        // The quote behind the stream is filled in while the client waits, so the checks on it
        // have to come after wait().
        const QuoteStream stream = client.req_mkt_data(ko, tws::GENERIC_TICKS_IMPLIED_VOLATILITY, false);
        client.wait(1.0);
        ASSERT_TRUE(stream.quote->implied_volatility) << "tick 24 for generic tick 106";
        ASSERT_TRUE(stream.quote->market_price()) << "the price comes as before";
        HistoryDatabase db(dir.filePath("history.sqlite"));
        const TickerHistory h = load_ticker_history(client, &db, ko, today);
        // True for scan 0, which finds an empty database, and false for scan 1, which finds the
        // bars the first one stored.
        EXPECT_EQ(h.asked_tws, scan == 0);
        (scan == 0 ? first : second) = ticker_volatility_for_scan("KO", h, stream.quote->implied_volatility);
        client.disconnect();
    }
    EXPECT_EQ(first.history_source, HISTORY_SOURCE_TWS);
    EXPECT_EQ(second.history_source, HISTORY_SOURCE_DATABASE);
    EXPECT_EQ(first.history_days, IV_HISTORY_DAYS);
    ASSERT_TRUE(first.iv_rank && first.iv_percentile && first.hv30) << test::fixed_text(first.reason).value_or("");
    // These compare optionals. The assertion above has made sure the first scan's values exist, so
    // two absent values cannot pass as equal. Equality is exact: a figure rounded on its way
    // through the database would fail.
    EXPECT_EQ(first.iv_rank, second.iv_rank);
    EXPECT_EQ(first.hv30, second.hv30);
    // MARKET gives KO a volatility of 0.21. The bounds are loose, but a series in percent (21
    // instead of 0.21) would break the upper one.
    EXPECT_GT(*first.iv_low, 0.05);
    EXPECT_LT(*first.iv_high, 1.0);
    // Each client has disconnected by now, so the log can be expected to hold the request counts
    // of both sessions.
    const std::string log = sim.stop_after_sessions(2);
    EXPECT_NE(log.find("2 historical requests (0 refused)"), std::string::npos) << log;
    EXPECT_NE(log.find("0 historical requests (0 refused)"), std::string::npos) << "the second scan asks none: " << log;
}

// Each block starts its own simulator, so no pacing state or setting carries over to the next.
// ADD_FAILURE is reached only when the request returns without throwing; an exception of another
// type leaves the try block and fails the test as well.
TEST(VolatilityEndToEnd, TheSimulatorRefusesWhatTwsWouldRefuse) {
    // The identical request from a second session within 15 s is a pacing violation.
    {
        SimProcess sim(SCALE, MARKET);
        // One request object serves both sessions, which keeps the second request identical to the
        // first.
        const auto iv = tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY);
        tws::TwsClient a(scaled()), b(scaled());
        a.connect("127.0.0.1", sim.port(), 31);
        EXPECT_EQ(a.req_historical_data(qualified(a, "T"), iv).size(), static_cast<std::size_t>(IV_HISTORY_DAYS));
        b.connect("127.0.0.1", sim.port(), 32);
        try {
            b.req_historical_data(qualified(b, "T"), iv);
            ADD_FAILURE() << "no pacing violation";
        } catch (const IbHistoryError& e) {
            EXPECT_EQ(e.failure, HistoryFailure::Pacing) << e.what();
        }
        // Sent by the session that was just refused, for the same stock: only the series differs,
        // so the refusal must neither cover the other series nor leave the session unusable.
        EXPECT_FALSE(b.req_historical_data(qualified(b, "T"), tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES)).empty())
            << "another series is another request";
    }
    // An account without historical-data permission.
    {
        SimProcess sim(SCALE, MARKET, {"--no-historical-data"});
        tws::TwsClient client(scaled());
        client.connect("127.0.0.1", sim.port(), 33);
        try {
            client.req_historical_data(qualified(client, "KO"), tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES));
            ADD_FAILURE() << "no refusal";
        } catch (const IbHistoryError& e) {
            EXPECT_EQ(e.failure, HistoryFailure::NoPermission) << e.what();
        }
    }
    // A TWS that refuses generic tick 106: the stock is quoted again without it.
    {
        SimProcess sim(SCALE, R"({"refuse_implied_vol_tick": true, "tickers": {"KO": {"spot": 61.8}}})");
        tws::TwsClient client(scaled());
        client.connect("127.0.0.1", sim.port(), 34);
        const tws::Contract ko = qualified(client, "KO");
        // The refusal is recorded in the quote of the stream that asked for the tick. The second
        // stream has a quote of its own, which must show a price and no refusal.
        const QuoteStream with = client.req_mkt_data(ko, tws::GENERIC_TICKS_IMPLIED_VOLATILITY, false);
        client.wait(0.5);
        EXPECT_TRUE(generic_ticks_refused(*with.quote));
        const QuoteStream without = client.req_mkt_data(ko, "", false);
        client.wait(1.0);
        EXPECT_TRUE(without.quote->market_price());
        EXPECT_FALSE(generic_ticks_refused(*without.quote));
    }
    // An answer that takes longer than the client's limit is cancelled.
    {
        SimProcess sim(SCALE, R"({"history_delay_seconds": 5, "tickers": {"KO": {"spot": 61.8}}})");
        tws::TwsClientOptions impatient = scaled();
        // The simulator answers after 5 seconds and the client gives up after 2, so the time-out
        // comes first.
        impatient.history_timeout = 2.0;
        tws::TwsClient client(impatient);
        client.connect("127.0.0.1", sim.port(), 35);
        try {
            client.req_historical_data(qualified(client, "KO"), tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES));
            ADD_FAILURE() << "no time-out";
        } catch (const IbHistoryError& e) {
            EXPECT_EQ(e.failure, HistoryFailure::TimedOut) << e.what();
        }
        // The time-out came about 2 seconds after the request. Five more reach about 7, past the 5
        // at which the answer would have been due.
        client.wait(5.0);  // the cancelled request's answer never comes
        EXPECT_EQ(client.error_counts().count(366), 0u) << "the cancel found the request running";
        // at() throws when the code was never counted, so a cancel without confirmation fails here
        // too.
        EXPECT_EQ(client.error_counts().at(162), 1) << "TWS confirmed the cancel";
    }
}
