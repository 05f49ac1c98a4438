// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the account through the real socket client against velmora-tws-sim, time-scaled: the
// default book, several accounts, positions without quotes, the ways TWS fails these requests,
// a stop from another thread; only read-only requests reach it, and its account numbers reach
// no text of the book.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <thread>

#include "core/io/json_writer.h"
#include "core/positions/load_positions.h"
#include "core/support/message_text.h"
#include "core/session/book_json.h"
#include "e2e_scan.h"
#include "sim_process.h"

using namespace velmora;
using velmora::test::message_ids_sent;
using velmora::test::SimProcess;

namespace {

// Given to the simulator and to the client's clock alike, so that both run at the same pace. At
// 0.05 a time limit of 20 s passes in about 1 s, while the error texts still name the unscaled 20
// s.
constexpr double SCALE = 0.05;

// What one read leaves behind for the checks. `json` stays empty when the read gave no book.
struct Loaded {
    PositionsOutcome outcome;
    std::vector<std::string> progress;
    std::string sim_log;
    std::string json;  // the book as the command line prints it
};

// Runs one complete read: builds the request and a time-scaled client, collects the progress
// texts, prints the book if there is one and then ends the simulator. As the simulator is stopped
// here, each SimProcess serves a single call.
Loaded load(SimProcess& sim, MarketDataSetting market_data = MarketDataSetting::Live) {
    PositionsRequest req;
    req.account.port = sim.port();
    req.account.client_id = 21;
    req.account.market_data = market_data;
    req.settings.params.n_paths = 2000;
    tws::TwsClientOptions options;
    options.clock_scale = SCALE;
    tws::TwsClient client(options);
    Loaded out;
    // The callback appends to `out` by reference while load_positions is running, so progress is
    // kept even for a read that fails later.
    out.outcome = load_positions(req, client, today_local(),
                                 [&out](const Message& m, int) { out.progress.push_back(render_message(m)); });
    if (out.outcome.book) {
        JsonWriter w;
        w.begin_object();
        write_account_book(w, *out.outcome.book);
        w.end_object();
        out.json = w.str();
    }
    // The log is fetched only after the read has ended, so that it also covers the cancels sent at
    // the end.
    out.sim_log = sim.stop_after_sessions(1);
    return out;
}

// Every text the read produced, for the privacy checks.
std::string all_text(const Loaded& l) {
    // Gathers the printed book, the error and the progress texts; the simulator's log is not part
    // of it.
    std::string s = l.json + l.outcome.error;
    for (const auto& p : l.progress) s += p + "\n";
    return s;
}

// A list of permitted message ids, not of forbidden ones: a kind of request added later fails here
// until someone decides that it only reads.
void expect_read_only(const std::string& sim_log) {
    const std::set<int> sent = message_ids_sent(sim_log);
    for (int id : sent)
        EXPECT_TRUE(id == 1 || id == 2 || id == 9 || id == 49 || id == 59 || id == 61 || id == 62 || id == 63 ||
                    id == 64 || id == 71 || id == 78)
            << id;
}

// Returns the first match in book order, which matters when a ticker is held more than once, and
// null when there is none. The pointer belongs to the book and must not outlive it.
const BookPosition* find(const AccountBook& b, const std::string& ticker) {
    const auto it = std::find_if(b.positions.begin(), b.positions.end(),
                                 [&](const BookPositionPtr& p) { return p->ticker == ticker; });
    return it == b.positions.end() ? nullptr : it->get();
}

}  // namespace

TEST(PositionsEndToEnd, DefaultBookOfTheSimulator) {
    SimProcess sim(SCALE);
    ASSERT_NE(sim.port(), 0);
    const Loaded l = load(sim);
    ASSERT_TRUE(l.outcome.ok()) << l.outcome.error;
    const AccountBook& b = *l.outcome.book;
    EXPECT_EQ(b.source, "tws");
    ASSERT_EQ(b.positions.size(), 6u) << l.json;

    // The simulator's summary values, one account.
    EXPECT_EQ(b.account.accounts, 1);
    EXPECT_EQ(b.account.currency, "USD");
    EXPECT_EQ(b.account.net_liquidation, 250000.0);
    EXPECT_EQ(b.account.total_cash_value, 180000.0);
    EXPECT_EQ(b.account.cushion, 0.52);
    // Strike times shares for the four short puts: 11500 + 8400 + 39500 + 23500 = 82900, which
    // leaves 180000 - 82900 = 97100 of free cash. The other two positions tie up nothing.
    const double capital = 57.5 * 200 + 28.0 * 300 + 395.0 * 100 + 235.0 * 100;
    EXPECT_DOUBLE_EQ(b.account.short_put_capital, capital);
    EXPECT_DOUBLE_EQ(*b.account.free_cash, 180000.0 - capital);

    int with_rolls = 0;
    for (const BookPositionPtr& p : b.positions) {
        EXPECT_TRUE(p->bid && p->ask && p->spot) << p->ticker << " is quoted";
        if (!p->is_short_put()) continue;
        EXPECT_TRUE(p->delta && p->implied_volatility && p->ev_hold && p->ev_close && p->advice) << p->ticker;
        // Adds 1 for a position with at least one roll. Without the check after the loop, a book
        // with no rolls at all would pass the inner loop untested.
        with_rolls += !p->rolls.empty();
        // The rules for a roll: a later expiry, a strike no higher than the one held, and a real
        // gain over holding.
        for (const RollCandidate& r : p->rolls) {
            EXPECT_GT(r.option->expiry, *p->expiry) << p->ticker;
            EXPECT_LE(r.option->strike, *p->strike) << p->ticker;
            EXPECT_GT(r.ev_gain, 0.0) << p->ticker;
        }
    }
    EXPECT_GT(with_rolls, 0) << "the simulator's chains hold later puts to roll into";
    EXPECT_EQ(find(b, "T")->type, "stock");
    EXPECT_EQ(find(b, "XOM")->quantity, 1.0);

    expect_read_only(l.sim_log);
    const std::set<int> sent = message_ids_sent(l.sim_log);
    // Requests and cancels must both show up in the log, so a read that leaves its account
    // subscriptions open fails.
    for (int id : {61, 62, 63, 64}) EXPECT_TRUE(sent.count(id)) << "account request or cancel " << id;
    EXPECT_EQ(all_text(l).find("DU1234567"), std::string::npos) << "the account number is never shown";
}

TEST(PositionsEndToEnd, SeveralAccountsAndPositionsWithoutQuotes) {
    // The same KO put is held in two accounts, PFE has a stock price but no option data, ZZZZ is
    // not among the simulator's tickers, and one KO stock entry has quantity 0.
    SimProcess sim(SCALE, R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.21},
                                          "PFE": {"spot": 28.9, "volatility": 0.3, "fail": "no_option_data"}},
        "account": {"id": "DU9000001",
          "positions": [{"symbol": "KO", "strike": 57.5, "dte": 20, "quantity": -2, "avg_cost": 95.0},
                        {"symbol": "KO", "strike": 57.5, "dte": 20, "quantity": -1, "avg_cost": 80.0, "account": "DU9000002"},
                        {"symbol": "PFE", "strike": 27.0, "dte": 20, "quantity": -4, "avg_cost": 40.0, "account": "DU9000002"},
                        {"symbol": "ZZZZ", "sec_type": "STK", "quantity": 10, "avg_cost": 5.0, "account": "DU9000002"},
                        {"symbol": "KO", "sec_type": "STK", "quantity": 0, "avg_cost": 0}],
          "summary": {"DU9000001": {"NetLiquidation": 100000, "TotalCashValue": 70000, "ExcessLiquidity": 60000, "Cushion": 0.6},
                      "DU9000002": {"NetLiquidation": 50000, "TotalCashValue": 20000, "ExcessLiquidity": 5000, "Cushion": 0.1}}}})");
    ASSERT_NE(sim.port(), 0);
    const Loaded l = load(sim);
    ASSERT_TRUE(l.outcome.ok()) << l.outcome.error;
    const AccountBook& b = *l.outcome.book;

    EXPECT_EQ(b.account.accounts, 2);
    EXPECT_EQ(b.account.net_liquidation, 150000.0);
    EXPECT_EQ(b.account.total_cash_value, 90000.0);
    // (60000 + 5000) / (100000 + 50000) is about 0.433, whereas adding the two cushions would give
    // 0.7.
    EXPECT_NEAR(*b.account.cushion, 65000.0 / 150000.0, 1e-12) << "the cushion of the sums, not the sum of the cushions";
    // The KO puts of both accounts count, 2 + 1 contracts or 300 shares: 17250 + 10800 = 28050, so
    // 61950 of the 90000 in cash is free.
    const double capital = 57.5 * 300 + 27.0 * 400;
    EXPECT_DOUBLE_EQ(*b.account.free_cash, 90000.0 - capital);

    // Both accounts' positions, listed together; the flat one left out.
    ASSERT_EQ(b.positions.size(), 4u) << l.json;
    // Equal contracts in different accounts stay two entries of -2 and -1; they are not merged
    // into one of -3.
    const auto kos = std::count_if(b.positions.begin(), b.positions.end(),
                                   [](const BookPositionPtr& p) { return p->ticker == "KO"; });
    EXPECT_EQ(kos, 2);
    const BookPosition* pfe = find(b, "PFE");
    // find() returns null for a missing ticker, so the test has to end here before the pointer is
    // used.
    ASSERT_TRUE(pfe);
    EXPECT_FALSE(pfe->bid || pfe->ask || pfe->mid || pfe->unrealized_pnl || pfe->ev_close) << "no option data for PFE";
    EXPECT_TRUE(pfe->spot) << "its stock is still quoted";
    EXPECT_TRUE(pfe->ev_hold) << "held to expiry, as ev would value it";
    const BookPosition* unknown = find(b, "ZZZZ");
    ASSERT_TRUE(unknown);
    // A symbol without any market data stays in the book with empty figures and does not make the
    // whole read fail.
    EXPECT_FALSE(unknown->bid || unknown->spot);
    // The two are PFE and ZZZZ. The note is matched as a whole string, so a change to its wording
    // or counts fails here.
    EXPECT_NE(std::find(b.notes.begin(), b.notes.end(), "2 of 4 positions without a quote"), b.notes.end()) << l.json;

    expect_read_only(l.sim_log);
    for (const char* id : {"DU9000001", "DU9000002"})
        EXPECT_EQ(all_text(l).find(id), std::string::npos) << id;
}

// Whatever TWS does wrong, the read ends with a text that says so, in bounded time.
TEST(PositionsEndToEnd, FailingRequestsEndWithAText) {
    // Each case pairs a simulator setup with a part of the error text it must lead to. The texts
    // are matched as the program words them, in German, and the limits in them are the unscaled
    // seconds.
    const struct {
        const char* name;
        const char* market;
        const char* text;
    } cases[] = {
        {"a position list that never ends", R"({"tickers": {}, "account": {"fail": "positions_no_end",
             "positions": [{"symbol": "KO", "sec_type": "STK", "quantity": 5}]}})",
         "Positionsliste nicht innerhalb von 20 s abgeschlossen (1 Positionen erhalten)"},
        {"TWS cut off from IB", R"({"tickers": {}, "account": {"fail": "positions_not_available"}})", "TWS-Fehler 2151"},
        {"a silent TWS", R"({"tickers": {}, "silent_from": {"message": 61}})", "TWS antwortet nicht mehr"},
        {"TWS drops the connection", R"({"tickers": {}, "account": {"fail": "positions_close_connection"}})",
         "mitten in einer Nachricht geschlossen"},
        {"broken data", R"({"tickers": {}, "account": {"fail": "positions_malformed_message"}})",
         "Fehlerhafte Nachricht von TWS"},
        {"a summary that never ends", R"({"tickers": {}, "account": {"fail": "summary_no_end",
             "summary": {"NetLiquidation": 5}}})",
         "Anfrage der Kontowerte nach 20 s"},
        {"a third summary subscription", R"({"tickers": {}, "account": {"fail": "summary_refused"}})",
         "abgelehnt (TWS-Fehler 322"},
        {"IB's servers lost for good", R"({"tickers": {}, "connectivity_blip": {"message": 61, "restore_code": 0}})",
         "nicht innerhalb von 30 s wiederhergestellt"},
    };
    for (const auto& c : cases) {
        // Every case gets its own simulator, because the fault is part of the setup it starts
        // with.
        SimProcess sim(SCALE, c.market);
        ASSERT_NE(sim.port(), 0) << c.name;
        const Loaded l = load(sim);
        EXPECT_FALSE(l.outcome.ok()) << c.name;
        // A failure must not look like a cancellation: `stopped` is reserved for a read that was
        // asked to end.
        EXPECT_FALSE(l.outcome.stopped) << c.name;
        EXPECT_NE(l.outcome.error.find(c.text), std::string::npos) << c.name << ": " << l.outcome.error;
        EXPECT_EQ(l.outcome.error.find("DU1234567"), std::string::npos) << c.name;
        expect_read_only(l.sim_log);
    }
}

TEST(PositionsEndToEnd, MarketDataSettingApplies) {
    // The empty second argument leaves the market setup at its default; only the extra flag
    // differs from the default book's run.
    SimProcess sim(SCALE, {}, {"--no-subscription"});
    ASSERT_NE(sim.port(), 0);
    const Loaded l = load(sim, MarketDataSetting::Delayed);
    ASSERT_TRUE(l.outcome.ok()) << l.outcome.error;
    // Each position needs both prices although the simulator runs without a subscription, so the
    // Delayed setting has to take effect for all of them.
    for (const BookPositionPtr& p : l.outcome.book->positions) EXPECT_TRUE(p->bid && p->ask) << p->ticker << ": delayed";
    EXPECT_TRUE(message_ids_sent(l.sim_log).count(59));
}

// A stop from the window's thread ends a read that TWS would keep waiting for the full time limit.
TEST(PositionsEndToEnd, StopFromAnotherThread) {
    // Runs at scale 1.0 because PositionsLoad is given no client options here, so no scaled clock
    // is passed to it. The simulator falls silent at the positions request, which leaves the stop
    // as the only quick way out.
    SimProcess sim(1.0, R"({"tickers": {}, "silent_from": {"message": 61}})");
    ASSERT_NE(sim.port(), 0);
    PositionsRequest req;
    req.account.port = sim.port();
    PositionsLoad load(req);
    // run() blocks the test's own thread, so the stop has to come from a second one. The 300 ms
    // give the read time to get under way first. `load` is captured by reference and must outlive
    // this thread.
    std::thread stopper([&load] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        load.request_stop();
    });
    const PositionsOutcome out = load.run(today_local());
    // Joined before `load` goes out of scope; destroying a std::thread that is still joinable
    // would also terminate the program.
    stopper.join();
    // A cancelled read sets the flag and still carries a text, but gives no book, not even a
    // partial one.
    EXPECT_TRUE(out.stopped) << out.error;
    EXPECT_EQ(out.error, "Loading the positions was cancelled.");
    EXPECT_FALSE(out.book);
}
