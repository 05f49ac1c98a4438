// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the account over a scripted client: what is asked of TWS in which order, what is kept
// of the answers, and how failures end the read.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/positions/account_reader.h"
#include "core/positions/load_positions.h"
#include "core/support/message_text.h"
#include "fake_ib_client.h"

using namespace velmora;
using velmora::test::FakeIbClient;

namespace {

// Runs read_account and load_positions against a FakeIbClient that answers from the data set up in
// scripted() and records each request in calls. Every expiry is an offset from this fixed day, so
// results do not depend on the clock. The first test follows a complete read from the requests to
// positions, spots, summary and roll candidates. The failure test alters one answer per case, and
// the last test shows that test mode and a cancelled load work without the client being asked.
const Date TODAY{std::chrono::year{2025}, std::chrono::January, std::chrono::day{17}};

// days and strike shape only option contracts; for stock they are passed as 0. An empty quantity
// stands for a row that came without one, which is distinct from a flat position of 0.
tws::PositionData position(const std::string& symbol, const std::string& sec_type, double strike, int days,
                           std::optional<double> quantity, double avg_cost) {
    tws::PositionData p;
    // Derived from symbol and strike, so the two KO 55 rows share one id, as the same contract
    // held in two accounts would. Hash values differ between standard libraries, so no test should
    // expect a particular id.
    p.contract.con_id = static_cast<long long>(std::hash<std::string>{}(symbol + std::to_string(strike)) % 100000);
    p.contract.symbol = symbol;
    p.contract.sec_type = sec_type;
    p.contract.currency = "USD";
    if (sec_type == "OPT") {
        p.contract.last_trade_date_or_contract_month = format_compact_date(add_days(TODAY, days));
        p.contract.strike = strike;
        p.contract.right = "P";
        p.contract.multiplier = "100";
    } else {
        p.contract.exchange = "NASDAQ";
    }
    p.position = quantity;
    p.avg_cost = avg_cost;
    return p;
}

// KO and INTC are known; ZZZ is not. The positions come from two accounts (the rows carry none).
FakeIbClient scripted() {
    FakeIbClient c;
    test::FakeStock ko;
    ko.con_id = 11;
    tws::OptionChain smart;
    smart.exchange = "SMART";
    // The offsets surround the window of 14 to 50 days: 10 is too near and 58 too far, 30 is the
    // expiry already held, and 37 and 44 remain for rolling.
    for (int d : {10, 30, 37, 44, 58}) smart.expirations.push_back(format_compact_date(add_days(TODAY, d)));
    smart.strikes = {45.0, 47.5, 50.0, 52.5, 55.0, 57.5, 60.0};
    // The CBOE chain comes first and has the same content. Taking the first chain would go by
    // position instead of exchange, and using both would list each candidate twice.
    ko.chains = {tws::OptionChain{"CBOE", 11, "KO", "100", smart.expirations, smart.strikes}, smart};
    c.stocks["KO"] = ko;
    test::FakeStock intc;
    intc.con_id = 12;
    c.stocks["INTC"] = intc;
    // Six rows, of which four count as held: two KO puts, the INTC stock and the ZZZ put. The KO
    // stock row is flat and the KO 50 put has no quantity.
    c.positions = {
        position("KO", "OPT", 55.0, 30, -2, 120.0),  position("KO", "OPT", 55.0, 30, -1, 100.0),
        position("INTC", "STK", 0, 0, 200, 30.0),     position("KO", "STK", 0, 0, 0.0, 0.0),
        position("KO", "OPT", 50.0, 30, std::nullopt, 0.0), position("ZZZ", "OPT", 10.0, 30, -1, 50.0),
    };
    c.summary_rows = {{1, "NetLiquidation", "100000.00", "USD"}, {1, "TotalCashValue", "60000.00", "USD"},
                      {1, "NetLiquidation", "50000.00", "USD"},  {1, "TotalCashValue", "20000.00", "USD"}};
    c.snapshot = [](const tws::Contract& k) {
        tws::Quote q;
        if (k.symbol == "ZZZ") return q;  // no data for it
        if (k.sec_type == "STK") {
            const double px = k.symbol == "KO" ? 58.0 : 31.0;
            q.bid = px - 0.01;
            q.ask = px + 0.01;
            q.bid_size = q.ask_size = 100.0;
            q.last = px;
            return q;
        }
        // The bid rises with the strike: 55 gives 0.5 + 0.3 = 0.8. At 45 the formula turns
        // negative, and the floor keeps the bid at 0.05.
        const double base = std::max(0.05, (k.strike - 50.0) / 10.0 + 0.3);
        q.bid = base;
        q.ask = base + 0.05;
        tws::OptionComputation m;
        m.delta = -0.3;
        m.implied_vol = 0.24;
        m.und_price = 58.0;
        q.model_computation = m;
        return q;
    };
    return c;
}

}  // namespace

TEST(AccountReader, AsksForPositionsSummaryQuotesAndRollCandidates) {
    FakeIbClient c = scripted();
    AccountRequest req;
    req.client_id = 7;
    req.market_data = MarketDataSetting::Delayed;
    std::vector<std::pair<std::string, int>> progress;
    const AccountReadResult r = read_account(req, RollWindow{}, c, TODAY,
                                             [&](const Message& m, int p) { progress.emplace_back(render_message(m), p); });
    // Must be an ASSERT, because the reading is dereferenced further down.
    ASSERT_TRUE(r.reading) << r.error;
    EXPECT_TRUE(c.disconnected);
    EXPECT_EQ(c.client_id, 7);

    // The market data setting first, then the account, then the quotes, then the candidates' quotes.
    ASSERT_GE(c.calls.size(), 6u);
    // "type 3" is the delayed setting from the request. It has to precede the snapshots, since TWS
    // applies the data type to requests that follow it.
    EXPECT_EQ(std::vector<std::string>(c.calls.begin(), c.calls.begin() + 4),
              (std::vector<std::string>{"connect", "type 3", "positions",
                                        "summary All NetLiquidation,TotalCashValue,AvailableFunds,BuyingPower,"
                                        "ExcessLiquidity,FullMaintMarginReq,Cushion"}));
    // Four positions held (flat and unset ones are none), and the KO and ZZZ underlyings: ZZZ is
    // unknown to TWS, so only KO is quoted (INTC is held as stock).
    ASSERT_GE(c.calls.size(), 9u);
    // Calls 4 to 8 are five snapshots: one for each of the four held positions and one for the KO
    // underlying.
    for (std::size_t i = 4; i < 9; ++i) EXPECT_EQ(c.calls[i].rfind("snapshot ", 0), 0u) << i << ": " << c.calls[i];
    EXPECT_EQ(c.calls.back().rfind("snapshot ", 0), 0u);

    const AccountReading& a = *r.reading;
    ASSERT_EQ(a.positions.size(), 4u);
    EXPECT_EQ(a.positions[0].quantity, -2);
    EXPECT_EQ(a.positions[1].quantity, -1) << "the second account's row is listed on its own";
    EXPECT_EQ(a.positions[2].contract.symbol, "INTC");
    // Strike 55 through the scripted formula: bid 0.8, ask 0.05 higher. Delta and volatility below
    // come from the quote's model computation.
    EXPECT_DOUBLE_EQ(*a.positions[0].bid, 0.8);
    EXPECT_DOUBLE_EQ(*a.positions[0].ask, 0.85);
    EXPECT_EQ(a.positions[0].delta, -0.3);
    EXPECT_EQ(a.positions[0].implied_volatility, 0.24);
    EXPECT_FALSE(a.positions[3].bid || a.positions[3].ask) << "ZZZ has no quote";
    EXPECT_EQ(a.spots.at("KO"), 58.0);
    EXPECT_EQ(a.spots.at("INTC"), 31.0);
    EXPECT_FALSE(a.spots.count("ZZZ"));

    // The summary rows name no account, so the two NetLiquidation rows are what shows two of them.
    // Amounts add up per tag: 100000 + 50000 and 60000 + 20000.
    EXPECT_EQ(a.summary.accounts, 2);
    EXPECT_EQ(a.summary.net_liquidation, 150000.0);
    EXPECT_EQ(a.summary.total_cash_value, 80000.0);

    // Candidates from the SMART chain only: KO's later expiries within 14 to 50 days, at or below 55.
    ASSERT_TRUE(a.roll_candidates.count("KO"));
    EXPECT_FALSE(a.roll_candidates.count("ZZZ"));
    std::vector<std::pair<int, double>> got;
    for (const OptionPtr& o : a.roll_candidates.at("KO")) {
        got.emplace_back(days_between(TODAY, o->expiry), o->strike);
        EXPECT_EQ(o->premium, *o->bid) << "sold at its bid";
        EXPECT_EQ(o->spot_price, 58.0);
    }
    // The order is part of the check: nearer expiry first, and within an expiry the strikes fall
    // from the held 55.
    EXPECT_EQ(got, (std::vector<std::pair<int, double>>{{37, 55.0}, {37, 52.5}, {37, 50.0}, {37, 47.5},
                                                        {44, 55.0}, {44, 52.5}, {44, 50.0}, {44, 47.5}}));

    // What could not be had is said, and every progress text is the user's language, not a log.
    EXPECT_NE(std::find(a.notes.begin(), a.notes.end(), "1 of 4 positions without a quote"), a.notes.end());
    EXPECT_NE(std::find(a.notes.begin(), a.notes.end(), "ZZZ: no option chain – no roll candidates"), a.notes.end());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), (std::pair<std::string, int>{"Connecting to Interactive Brokers...", 5}));
    // Percentages may repeat but must not go back; the comparison looks at the number only, not at
    // the text.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end(),
                               [](const auto& x, const auto& y) { return x.second < y.second; }));
}

TEST(AccountReader, FailuresEndTheReadWithTheirText) {
    struct Case {
        const char* name;
        std::function<void(FakeIbClient&)> script;
        const char* text;
        bool disconnects;
    };
    const Case cases[] = {
        {"no connection", [](FakeIbClient& c) { c.connect_error = "Verbindung abgelehnt"; },
         "Connection to TWS/IB Gateway failed (127.0.0.1:7496): Verbindung abgelehnt", false},
        {"positions without end",
         [](FakeIbClient& c) {
             // The hook throws in place of an answer. read_account has to turn that into r.error,
             // since an escaping exception would end the test before its checks.
             c.positions_failure = [] { throw IbError("Zeitüberschreitung: TWS hat die Positionsliste nicht abgeschlossen"); };
         },
         "Positionsliste nicht abgeschlossen", true},
        {"connection lost at the summary",
         [](FakeIbClient& c) { c.summary_failure = [] { throw IbConnectionError("TWS antwortet nicht mehr"); }; },
         "TWS antwortet nicht mehr", true},
        {"a refused chain only costs that ticker its candidates",
         [](FakeIbClient& c) { c.chain_failure["KO"] = "abgelehnt"; }, "", true},
    };
    for (const Case& k : cases) {
        // A fresh client per case, because each script changes it and the disconnected flag would
        // carry over.
        FakeIbClient c = scripted();
        k.script(c);
        const AccountReadResult r = read_account(AccountRequest{}, RollWindow{}, c, TODAY);
        EXPECT_NE(r.error.find(k.text), std::string::npos) << k.name << ": " << r.error;
        // Reading and error exclude each other: a caller gets either a reading with an empty error
        // or a text and no reading.
        EXPECT_EQ(r.reading.has_value(), r.error.empty()) << k.name;
        // Only a failed connect leaves nothing to close. Errors after it must still end in a
        // disconnect.
        EXPECT_EQ(c.disconnected, k.disconnects) << k.name;
        if (r.reading) {
            // The refused chain removes KO's entry altogether instead of leaving an empty list,
            // and the rest of the reading survives.
            EXPECT_FALSE(r.reading->roll_candidates.count("KO")) << k.name;
        }
    }
}

TEST(AccountReader, TestModeAsksNothingOfTws) {
    FakeIbClient c = scripted();
    PositionsRequest req;
    req.test_mode = true;
    req.settings.params.n_paths = 2000;
    const PositionsOutcome out = load_positions(req, c, TODAY);
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.book->source, "test");
    EXPECT_TRUE(c.calls.empty());

    // The flag is already set when the load starts, so the cancellation must be noticed even in
    // test mode, where no request to TWS offers a point to stop at.
    const std::atomic<bool> stop{true};
    const PositionsOutcome stopped = load_positions(req, c, TODAY, {}, &stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.book);
    // A cancelled load also fills error, so callers need the stopped flag to tell it from a
    // failure.
    EXPECT_EQ(stopped.error, "Loading the positions was cancelled.");
}
