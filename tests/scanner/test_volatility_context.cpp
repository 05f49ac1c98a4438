// SPDX-License-Identifier: GPL-3.0-or-later
// The steps a live scan takes for its tickers' volatility context, over the scripted client and
// a history database in a temporary folder: TWS is asked at most once a day, its refusals leave
// the stored readings and a reason, and a broken database costs the history, nothing else.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/model/option_figures.h"
#include "core/scanner/volatility_context.h"
#include "fake_ib_client.h"
#include "test_support.h"

using namespace velmora;
using namespace std::chrono;

namespace {

// Follows a ticker's volatility history from the client's bars through the database to the figures
// of a scan. A scan first calls load_ticker_history, then ticker_volatility_for_scan with the
// current implied volatility, then record_scan_reading, so what it records is seen by later loads
// only. The fake client logs its history requests, and those counts show whether TWS was asked or
// the database was used. The day is fixed and passed in, so results do not depend on the clock.
const Date kToday{year{2025}, month{6}, day{16}};

// Picks year, month and day out of the dashed form, so 2025-06-16 becomes 20250616, the form in
// which the bars carry their dates.
std::string compact(Date d) {
    const std::string s = format_date(d);
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2);
}

// `n` daily bars up to yesterday: IV 0.20, 0.21, ... and prices rising by 1 % a day.
std::vector<tws::HistoricalBar> bars(int n, bool iv) {
    std::vector<tws::HistoricalBar> out;
    for (int i = 0; i < n; ++i) {
        tws::HistoricalBar b;
        b.date = compact(add_days(kToday, i - n));
        // The volatility repeats every 20 bars, so 40 bars hold each value from 0.20 to 0.39
        // twice. The factor on odd days makes the price changes uneven; with a steady 1 % the
        // historical volatility would be zero.
        b.close = iv ? 0.20 + (i % 20) / 100.0 : 50.0 * std::pow(1.01, i) * (i % 2 ? 1.005 : 1.0);
        out.push_back(b);
    }
    return out;
}

tws::Contract stock(const std::string& symbol) {
    tws::Contract c;
    c.symbol = symbol;
    c.sec_type = tws::SEC_TYPE_STOCK;
    c.con_id = 1;
    return c;
}

// Both series cover the same dates. Forty bars are enough for a 30-day historical volatility and
// for the minimum of 20 days that a rank needs.
test::FakeIbClient client_with_history(const std::string& symbol, int days = 40) {
    test::FakeIbClient c;
    c.history[{symbol, tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY}] = bars(days, true);
    c.history[{symbol, tws::WHAT_TO_SHOW_TRADES}] = bars(days, false);
    return c;
}

// A fresh fixture object for each test means a fresh folder, so no history passes from one test to
// the next. Within a test, file() names the same path each time, and a database opened again finds
// what was stored before.
class VolatilityContextTest : public ::testing::Test {
protected:
    QString file() const { return dir_.filePath("history.sqlite"); }
    QTemporaryDir dir_;
};

}  // namespace

TEST(DaysFromBars, MergedByDateWithBadBarsLeftOut) {
    std::vector<tws::HistoricalBar> iv = bars(3, true), trades = bars(3, false);
    // These changes leave the oldest day with a volatility only, the second with a close only, the
    // third with both, and add today with a volatility only: four days.
    iv[1].close = -1.0;           // no volatility
    trades[0].date = "2025-1-7";  // no date
    iv.push_back(iv[0]);
    iv.back().date = compact(kToday);  // a day with IV only
    const auto days = days_from_bars(iv, trades);
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0].date, add_days(kToday, -3));
    EXPECT_TRUE(days[0].iv && !days[0].close);
    EXPECT_TRUE(!days[1].iv && days[1].close);
    EXPECT_EQ(days[3].date, kToday);
    EXPECT_EQ(days[3].source, DAY_SOURCE_TWS);

    const auto year = days_from_bars({}, bars(40, false));
    // Index 29 has 30 closes behind it and so just 29 daily changes, too few for hv30. Index 31
    // has 31 changes.
    EXPECT_FALSE(year[29].hv);
    EXPECT_TRUE(year[31].hv) << "hv30 of the closes up to each day";
}

TEST_F(VolatilityContextTest, TwsIsAskedOnceADayAndLaterScansReadTheDatabase) {
    auto client = client_with_history("KO");
    TickerVolatility first;
    {
        // The block closes this database before the same file is opened again, so the later scan
        // can only see what was really written to it.
        HistoryDatabase db(file());
        const TickerHistory h = load_ticker_history(client, &db, stock("KO"), kToday);
        EXPECT_TRUE(h.asked_tws);
        EXPECT_EQ(h.source, HISTORY_SOURCE_TWS);
        EXPECT_EQ(h.days.size(), 40u);
        first = ticker_volatility_for_scan("KO", h, 0.31);
        record_scan_reading(&db, "KO", kToday, 0.31, 61.0, first);
    }
    EXPECT_EQ(client.history_requests.size(), 2u) << "implied volatility and trades";
    ASSERT_TRUE(first.iv_rank && first.hv30);
    EXPECT_EQ(*first.iv_now, 0.31);
    // The bars range from 0.20 to 0.39, so 0.31 stands at 0.11 of 0.19, a rank of about 57.9.
    EXPECT_NEAR(*first.iv_rank, 100.0 * (0.31 - 0.20) / 0.19, 1e-9);
    // Eleven values from 0.20 to 0.30, each there twice, make 22 of 40 days, or 55. Days equal to
    // 0.31 do not count as below.
    EXPECT_NEAR(*first.iv_percentile, 100.0 * 22 / 40, 1e-9) << "0.20 to 0.30 lie below, twice";
    EXPECT_EQ(first.history_days, 40);

    // A later scan the same day: no request, the same history plus this morning's reading.
    client.history_requests.clear();
    HistoryDatabase db(file());
    const TickerHistory again = load_ticker_history(client, &db, stock("KO"), kToday);
    EXPECT_TRUE(client.history_requests.empty());
    EXPECT_FALSE(again.asked_tws);
    EXPECT_EQ(again.source, HISTORY_SOURCE_DATABASE);
    // The 40 stored bars and the reading recorded for today by the first scan.
    EXPECT_EQ(again.days.size(), 41u);
    const TickerVolatility second = ticker_volatility_for_scan("KO", again, 0.31);
    // The added 0.31 lies inside the range and moves neither its low nor its high, so the rank
    // stays the same.
    EXPECT_EQ(second.iv_rank, first.iv_rank);
    EXPECT_EQ(second.history_days, 41);

    // The next day asks again.
    load_ticker_history(client, &db, stock("KO"), add_days(kToday, 1));
    EXPECT_EQ(client.history_requests.size(), 2u);
}

TEST_F(VolatilityContextTest, WithoutPermissionTheScansReadingsBecomeTheHistory) {
    test::FakeIbClient client;
    client.history_failure = [](const tws::Contract&, const tws::HistoricalRequest&) {
        throw IbHistoryError(HistoryFailure::NoPermission, 162,
                             {MessageCode::TwsHistoryNoPermission,
                              {{"error", Message{MessageCode::TwsError,
                                                 {{"code", 162}, {"text", "No market data permissions"}}}}}});
    };
    HistoryDatabase db(file());
    TickerVolatility v;
    // Loading comes before recording, so the last round, d = 21, finds the readings of rounds 0 to
    // 20. That is 21 days, just past the minimum of 20.
    for (int d = 0; d < 22; ++d) {
        const Date day = add_days(kToday, d);
        const TickerHistory h = load_ticker_history(client, &db, stock("T"), day);
        v = ticker_volatility_for_scan("T", h, 0.20 + d / 100.0);
        record_scan_reading(&db, "T", day, 0.20 + d / 100.0, 20.0 + d, v);
        if (d == 0) {
            EXPECT_EQ(client.history_requests.size(), 1u) << "no trades asked after the IV was refused";
            // The refusal and what it left missing, each by its code, in one reason.
            ASSERT_TRUE(v.reason);
            ASSERT_EQ(v.reason->code, MessageCode::VolatilityReasons);
            // The reason is a message that holds other messages as arguments: the refusal under
            // cause, and what it left missing under reason.
            EXPECT_EQ(v.reason->arg("cause")->messages().at(0).code, MessageCode::TwsHistoryNoPermission);
            EXPECT_EQ(v.reason->arg("reason")->messages().at(0),
                      (Message{MessageCode::VolatilityTooLittleHistory, {{"days", 0}, {"minimum", 20}}}));
            EXPECT_EQ(test::fixed_text(v.reason),
                      "keine Berechtigung für historische Daten (TWS-Fehler 162: No market data permissions); zu "
                      "wenig IV-Verlauf (0 Tage, mindestens 20)");
            EXPECT_FALSE(v.iv_rank);
            EXPECT_EQ(v.iv_now, 0.20);
            // Asked again the same day: TWS is not, the reason stays.
            const TickerHistory same_day = load_ticker_history(client, &db, stock("T"), day);
            // The refusal was noted in the database for this day, so a second load makes no
            // request and reports the permission as missing from that note.
            EXPECT_EQ(client.history_requests.size(), 1u);
            EXPECT_EQ(same_day.tws_reason, Message{MessageCode::VolatilityNoPermissionToday});
        }
    }
    // 22 rounds with one request each; the second load in the first round added none.
    EXPECT_EQ(client.history_requests.size(), 22u) << "once a day";
    EXPECT_EQ(v.history_source, HISTORY_SOURCE_SCANS);
    EXPECT_EQ(v.history_days, 21) << "the readings of the days before and today's";
    ASSERT_TRUE(v.iv_rank) << test::fixed_text(v.reason).value_or("");
    // Today's 0.41 lies above the stored 0.20 to 0.40. Measured against those alone it would come
    // to 105, but the rank must end at 100.
    EXPECT_NEAR(*v.iv_rank, 100.0, 1e-9);
    EXPECT_FALSE(v.reason);
}

TEST_F(VolatilityContextTest, PassingFailuresAreNotNotedSoTheNextScanAsksAgain) {
    // Both rounds use the same database file and day, so a note wrongly left by the pacing failure
    // would also stop the requests of the timeout round.
    for (const HistoryFailure f : {HistoryFailure::Pacing, HistoryFailure::TimedOut}) {
        test::FakeIbClient client;
        client.history_failure = [f](const tws::Contract&, const tws::HistoricalRequest&) {
            throw IbHistoryError(f, 0, text_message("vorübergehend"));
        };
        HistoryDatabase db(file());
        load_ticker_history(client, &db, stock("MO"), kToday);
        load_ticker_history(client, &db, stock("MO"), kToday);
        // One request for each load: the first series fails, so trades are not asked for, and the
        // second load tries again.
        EXPECT_EQ(client.history_requests.size(), 2u);
        EXPECT_FALSE(db.requested_on("MO", kToday));
    }
    // A lost connection ends the scan, as everywhere else.
    test::FakeIbClient gone;
    gone.history_failure = [](const tws::Contract&, const tws::HistoricalRequest&) {
        throw IbConnectionError("TWS hat die Verbindung während des Scans geschlossen");
    };
    HistoryDatabase db(file());
    // This exception must pass through load_ticker_history and not be turned into a reason, unlike
    // the history failures above.
    EXPECT_THROW(load_ticker_history(gone, &db, stock("MO"), add_days(kToday, 1)), IbConnectionError);
}

TEST_F(VolatilityContextTest, ABrokenDatabaseCostsTheStoredHistoryAndIsSaidOnce) {
    {
        // The inner block closes the file, so its text is on disk before the database tries to
        // open it.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, but somebody's notes");
    }
    auto client = client_with_history("KO");
    HistoryDatabase db(file());
    const TickerHistory h = load_ticker_history(client, &db, stock("KO"), kToday);
    EXPECT_EQ(h.source, HISTORY_SOURCE_TWS);
    EXPECT_EQ(h.days.size(), 40u) << "the bars that came are used";
    // Recording into the damaged database must not throw either; the scan carries on with the
    // figures it has.
    record_scan_reading(&db, "KO", kToday, 0.3, 61.0, ticker_volatility_for_scan("KO", h, 0.3));
    const auto problem = history_problem_for_summary(&db);
    ASSERT_TRUE(problem);
    ASSERT_EQ(problem->code, MessageCode::HistoryDbScanWithout);
    EXPECT_EQ(problem->arg("problem")->messages().at(0).code, MessageCode::HistoryDbDamaged);
    const std::string text = render_message(*problem);
    EXPECT_NE(text.find("beschädigt"), std::string::npos) << text;
    EXPECT_NE(text.find("Scan ohne gespeicherten Verlauf"), std::string::npos);
    // The first call has handed the problem over, so a second one returns nothing and the summary
    // does not repeat it.
    EXPECT_FALSE(history_problem_for_summary(&db));
    // Without a database at all, TWS is asked every time.
    load_ticker_history(client, nullptr, stock("KO"), kToday);
    // Two requests from the load with the damaged database and two from the load without one.
    EXPECT_EQ(client.history_requests.size(), 4u);
}

TEST(ApplyVolatility, EveryOptionGetsItsFiguresAndItsTickersRank) {
    auto ko = make_option("KO", 55.0, add_days(kToday, 30), "put", 1.2);
    ko->spot_price = 60.0;
    ko->dte = 30;
    ko->implied_volatility = 0.25;
    // A copy of the option itself and not of the pointer, so changing the ticker leaves the KO
    // option as it is.
    auto other = std::make_shared<Option>(*ko);
    other->ticker = "PEP";
    TickerVolatility v;
    v.ticker = "KO";
    v.iv_rank = 64.0;
    v.iv_percentile = 70.0;
    // Only KO has a context. Rank and percentile are matched by ticker, while figures such as
    // prob_otm come from the option's own values and are filled in for PEP too.
    apply_volatility({ko, other}, {v});
    EXPECT_EQ(ko->iv_rank, 64.0);
    EXPECT_EQ(ko->iv_percentile, 70.0);
    EXPECT_TRUE(ko->prob_touch && ko->break_even);
    EXPECT_FALSE(other->iv_rank) << "no context for PEP";
    EXPECT_TRUE(other->prob_otm);

    tws::Quote refused;
    // Of the two codes, 321 counts as a refusal of the generic ticks, while 354, the missing
    // subscription, does not.
    refused.error_code = 321;
    EXPECT_TRUE(generic_ticks_refused(refused));
    refused.error_code = 354;
    EXPECT_FALSE(generic_ticks_refused(refused));
}
