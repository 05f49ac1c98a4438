// SPDX-License-Identifier: GPL-3.0-or-later
// The volatility steps end to end: the real socket client against velmora-tws-sim, with its
// year of bars, tick 24, the pacing rule across sessions, an account without historical-data
// permission and a TWS that refuses generic tick 106; then the live scan itself with its history
// database: ranks on every option, a second scan of the day without historical requests, the
// minimum rank, no permission, the refused tick, a pacing refusal and a damaged database.

#include <gtest/gtest.h>

#include "core/scanner/ib_client_calls.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <set>
#include <sstream>

#include "core/scanner/ib_filters.h"
#include "core/scanner/ib_scanner.h"
#include "core/scanner/scan_report.h"
#include "core/scanner/tws/tws_client.h"
#include "core/scanner/volatility_context.h"
#include "options_without_ranks.h"
#include "sim_process.h"
#include "test_support.h"

using namespace velmora;
using velmora::test::SimProcess;

namespace {

constexpr double SCALE = 0.05;
constexpr const char* MARKET = R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.21}, "T": {"spot": 21.6, "volatility": 0.25}}})";

tws::TwsClientOptions scaled() {
    tws::TwsClientOptions o;
    o.clock_scale = SCALE;
    return o;
}

tws::Contract qualified(tws::TwsClient& client, const std::string& symbol) {
    std::vector<tws::Contract> c(1);
    c[0].symbol = symbol;
    c[0].sec_type = tws::SEC_TYPE_STOCK;
    c[0].exchange = tws::EXCHANGE_SMART;
    c[0].currency = tws::CURRENCY_USD;
    qualify(client, c);
    return c[0];
}

struct LiveScan {
    ScanResult result;
    ScanSummary summary;
    std::string log;
};

// One live scan of KO and T (or `tickers`) against the running simulator.
LiveScan scan_on(SimProcess& sim, ScanParameters p) {
    static int client_id = 100;
    tws::TwsClient client(scaled());
    p.port = sim.port();
    p.client_id = ++client_id;
    if (p.tickers.empty()) p.tickers = {"KO", "T"};
    LiveScan out;
    std::ostringstream log;
    out.result = scan_ib(p, client, today_local(), log, {}, &out.summary);
    out.log = log.str();
    return out;
}

// The simulator's count of historical requests in its n-th session, and of those refused.
std::pair<int, int> history_requests(SimProcess& sim, int session) {
    const auto m = QRegularExpression("(\\d+) historical requests \\((\\d+) refused\\)")
                       .match(QString::fromStdString(sim.session_summary(session)));
    return m.hasMatch() ? std::pair(m.captured(1).toInt(), m.captured(2).toInt()) : std::pair(-1, -1);
}

const TickerVolatility* figures_of(const LiveScan& s, const std::string& ticker) {
    if (!s.summary.volatility) return nullptr;
    for (const TickerVolatility& v : *s.summary.volatility)
        if (v.ticker == ticker) return &v;
    return nullptr;
}

ScanParameters with_db(const QTemporaryDir& dir, const QString& name = "history.sqlite") {
    ScanParameters p;
    p.history_db = dir.filePath(name).toStdString();
    return p;
}


}  // namespace

TEST(VolatilityEndToEnd, AYearOfBarsTick24AndTheFiguresOfTwoScansOfOneDay) {
    SimProcess sim(SCALE, MARKET);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    const Date today = today_local();
    TickerVolatility first, second;
    for (int scan = 0; scan < 2; ++scan) {
        tws::TwsClient client(scaled());
        client.connect("127.0.0.1", sim.port(), 20 + scan);
        const tws::Contract ko = qualified(client, "KO");
        const QuoteStream stream = client.req_mkt_data(ko, tws::GENERIC_TICKS_IMPLIED_VOLATILITY, false);
        client.wait(1.0);
        ASSERT_TRUE(stream.quote->implied_volatility) << "tick 24 for generic tick 106";
        ASSERT_TRUE(stream.quote->market_price()) << "the price comes as before";
        HistoryDatabase db(dir.filePath("history.sqlite"));
        const TickerHistory h = load_ticker_history(client, &db, ko, today);
        EXPECT_EQ(h.asked_tws, scan == 0);
        (scan == 0 ? first : second) = ticker_volatility_for_scan("KO", h, stream.quote->implied_volatility);
        client.disconnect();
    }
    EXPECT_EQ(first.history_source, HISTORY_SOURCE_TWS);
    EXPECT_EQ(second.history_source, HISTORY_SOURCE_DATABASE);
    EXPECT_EQ(first.history_days, IV_HISTORY_DAYS);
    ASSERT_TRUE(first.iv_rank && first.iv_percentile && first.hv30) << test::fixed_text(first.reason).value_or("");
    EXPECT_EQ(first.iv_rank, second.iv_rank);
    EXPECT_EQ(first.hv30, second.hv30);
    EXPECT_GT(*first.iv_low, 0.05);
    EXPECT_LT(*first.iv_high, 1.0);
    const std::string log = sim.stop_after_sessions(2);
    EXPECT_NE(log.find("2 historical requests (0 refused)"), std::string::npos) << log;
    EXPECT_NE(log.find("0 historical requests (0 refused)"), std::string::npos) << "the second scan asks none: " << log;
}

TEST(VolatilityEndToEnd, TheSimulatorRefusesWhatTwsWouldRefuse) {
    // The identical request from a second session within 15 s is a pacing violation.
    {
        SimProcess sim(SCALE, MARKET);
        const auto iv = tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY);
        tws::TwsClient a(scaled()), b(scaled());
        a.connect("127.0.0.1", sim.port(), 31);
        EXPECT_EQ(historical_bars(a, qualified(a, "T"), iv).size(), static_cast<std::size_t>(IV_HISTORY_DAYS));
        b.connect("127.0.0.1", sim.port(), 32);
        try {
            historical_bars(b, qualified(b, "T"), iv);
            ADD_FAILURE() << "no pacing violation";
        } catch (const IbHistoryError& e) {
            EXPECT_EQ(e.failure, HistoryFailure::Pacing) << e.what();
        }
        EXPECT_FALSE(historical_bars(b, qualified(b, "T"), tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES)).empty())
            << "another series is another request";
    }
    // An account without historical-data permission.
    {
        SimProcess sim(SCALE, MARKET, {"--no-historical-data"});
        tws::TwsClient client(scaled());
        client.connect("127.0.0.1", sim.port(), 33);
        try {
            historical_bars(client, qualified(client, "KO"), tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES));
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
        impatient.history_timeout = 2.0;
        tws::TwsClient client(impatient);
        client.connect("127.0.0.1", sim.port(), 35);
        try {
            historical_bars(client, qualified(client, "KO"), tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES));
            ADD_FAILURE() << "no time-out";
        } catch (const IbHistoryError& e) {
            EXPECT_EQ(e.failure, HistoryFailure::TimedOut) << e.what();
        }
        client.wait(5.0);  // the cancelled request's answer never comes
        EXPECT_EQ(client.error_counts().count(366), 0u) << "the cancel found the request running";
        EXPECT_EQ(client.error_counts().at(162), 1) << "TWS confirmed the cancel";
    }
}

TEST(VolatilityScanEndToEnd, RanksOnEveryOptionAndTheSecondScanOfTheDayAsksNoHistory) {
    SimProcess sim(SCALE, MARKET);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    const LiveScan first = scan_on(sim, with_db(dir));
    ASSERT_FALSE(first.result.error) << *first.result.error;
    EXPECT_EQ(history_requests(sim, 1), std::pair(4, 0)) << "IV and trades of each ticker";
    ASSERT_FALSE(first.result.portfolio->positions.empty());
    for (const std::string t : {"KO", "T"}) {
        const TickerVolatility* v = figures_of(first, t);
        ASSERT_TRUE(v) << t;
        EXPECT_TRUE(v->iv_rank && v->iv_percentile && v->hv30 && v->iv_now) << test::fixed_text(v->reason).value_or("");
        EXPECT_EQ(v->history_source, HISTORY_SOURCE_TWS) << t;
        EXPECT_EQ(v->history_days, IV_HISTORY_DAYS) << t;
    }
    for (const auto& pos : first.result.portfolio->positions)
        EXPECT_EQ(pos->option->iv_rank, figures_of(first, pos->option->ticker)->iv_rank) << pos->option->ticker;
    // The result log says it per ticker.
    const QString report = build_scan_report(*first.result.portfolio, first.summary);
    EXPECT_TRUE(report.contains("KO: IV ")) << report.toStdString();
    EXPECT_TRUE(report.contains("252 Tage Verlauf von TWS")) << report.toStdString();

    const LiveScan second = scan_on(sim, with_db(dir));
    ASSERT_FALSE(second.result.error);
    EXPECT_EQ(history_requests(sim, 2), std::pair(0, 0)) << "the database has today's history";
    EXPECT_EQ(figures_of(second, "KO")->history_source, HISTORY_SOURCE_DATABASE);
    EXPECT_EQ(figures_of(second, "KO")->iv_rank, figures_of(first, "KO")->iv_rank);
    EXPECT_EQ(test::options_without_ranks(second.result.portfolio), test::options_without_ranks(first.result.portfolio));

    // The minimum rank between the two tickers' keeps the higher one's options only.
    const double ko = *figures_of(first, "KO")->iv_rank, t = *figures_of(first, "T")->iv_rank;
    ASSERT_GT(std::abs(ko - t), 1.0) << "the simulator's two ranks lie apart";
    ScanParameters p = with_db(dir);
    p.min_iv_rank = (ko + t) / 2.0;
    const LiveScan ranked = scan_on(sim, p);
    ASSERT_FALSE(ranked.result.error);
    const std::string higher = ko > t ? "KO" : "T";
    std::size_t of_higher = 0;
    for (const auto& pos : first.result.portfolio->positions) of_higher += pos->option->ticker == higher;
    ASSERT_EQ(ranked.result.portfolio->positions.size(), of_higher);
    for (const auto& pos : ranked.result.portfolio->positions) EXPECT_EQ(pos->option->ticker, higher);
    EXPECT_EQ(ranked.summary.filter_reasons->at(REASON_IV_RANK_TOO_LOW),
              static_cast<int>(first.result.portfolio->positions.size() - of_higher));
}

// A cold scan of twelve tickers asks 24 historical requests beside everything else and stays
// within TWS's message rate.
TEST(VolatilityScanEndToEnd, TwelveColdTickersStayWithinTheMessageRate) {
    const double scale = test::rate_checked_scale(0.1);
    SimProcess sim(scale);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    tws::TwsClientOptions o;
    o.clock_scale = scale;
    tws::TwsClient client(o);
    ScanParameters p = with_db(dir);
    p.tickers = {"AAPL", "MSFT", "INTC", "KO", "T", "MO", "JNJ", "PFE", "XOM", "VZ", "PG", "WMT"};
    p.port = sim.port();
    p.client_id = 40;
    std::ostringstream log;
    ScanSummary summary;
    const ScanResult r = scan_ib(p, client, today_local(), log, {}, &summary);
    ASSERT_FALSE(r.error) << *r.error;
    const std::string sim_log = sim.stop_after_sessions(1);
    EXPECT_NE(sim_log.find("24 historical requests (0 refused)"), std::string::npos) << sim_log;
    EXPECT_NE(sim_log.find("0 over the rate limit (error 100)"), std::string::npos) << sim_log;
    const QRegularExpressionMatch most =
        QRegularExpression("at most (\\d+) messages in one second").match(QString::fromStdString(sim_log));
    ASSERT_TRUE(most.hasMatch()) << sim_log;
    EXPECT_LE(most.captured(1).toInt(), 45);
    ASSERT_EQ(summary.volatility->size(), p.tickers.size());
    for (const TickerVolatility& v : *summary.volatility) EXPECT_TRUE(v.iv_rank) << v.ticker;
}

// Without permission the scan goes on: no rank, TWS's reason in the report, the scan's own reading
// kept as history, and no second request that day.
TEST(VolatilityScanEndToEnd, WithoutPermissionTheScanGoesOnAndKeepsItsOwnReadings) {
    SimProcess sim(SCALE, MARKET, {"--no-historical-data"});
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    const LiveScan first = scan_on(sim, with_db(dir));
    ASSERT_FALSE(first.result.error) << *first.result.error;
    ASSERT_FALSE(first.result.portfolio->positions.empty());
    for (const auto& pos : first.result.portfolio->positions) EXPECT_FALSE(pos->option->iv_rank);
    const TickerVolatility* ko = figures_of(first, "KO");
    ASSERT_TRUE(ko && ko->reason);
    EXPECT_TRUE(ko->iv_now) << "today's tick still came";
    EXPECT_NE(test::fixed_text(ko->reason)->find("keine Berechtigung für historische Daten"), std::string::npos)
        << *ko->reason;
    EXPECT_EQ(history_requests(sim, 1), std::pair(2, 2)) << "the trades are not asked for after the IV's refusal";
    EXPECT_TRUE(build_scan_report(*first.result.portfolio, first.summary).contains("KO: IV "));

    HistoryDatabase db(QString::fromStdString(with_db(dir).history_db));
    const std::vector<HistoryDay> days = db.days("KO");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].date, today_local());
    EXPECT_EQ(days[0].iv, ko->iv_now);
    EXPECT_EQ(days[0].source, DAY_SOURCE_SCAN);

    const LiveScan second = scan_on(sim, with_db(dir));
    ASSERT_FALSE(second.result.error);
    EXPECT_EQ(history_requests(sim, 2), std::pair(0, 0));
    EXPECT_NE(test::fixed_text(figures_of(second, "KO")->reason)->find("heute schon abgelehnt"), std::string::npos);
}

// TWS refuses generic tick 106: the stock is quoted again without it, and the options are those
// of a scan without the volatility context, field for field.
TEST(VolatilityScanEndToEnd, ARefusedTick106LeavesTheDesignsScanAsItWas) {
    const QByteArray refusing = R"({"refuse_implied_vol_tick": true, "tickers": {"KO": {"spot": 61.8, "volatility": 0.21}, "T": {"spot": 21.6, "volatility": 0.25}}})";
    SimProcess sim(SCALE, refusing);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    ScanParameters off;
    off.volatility_context = false;
    const LiveScan without = scan_on(sim, off);
    const LiveScan with = scan_on(sim, with_db(dir));
    ASSERT_FALSE(without.result.error);
    ASSERT_FALSE(with.result.error) << *with.result.error;
    ASSERT_FALSE(with.result.portfolio->positions.empty());
    EXPECT_EQ(test::options_without_ranks(with.result.portfolio), test::options_without_ranks(without.result.portfolio));
    const TickerVolatility* ko = figures_of(with, "KO");
    ASSERT_TRUE(ko);
    EXPECT_TRUE(ko->iv_rank) << "today's value is the last bar's";
    EXPECT_TRUE(with.summary.skipped->empty());
}

// Within TWS's 15 s an identical request from another session is a pacing violation: the scan
// goes on without, notes nothing, and a later scan asks again and gets the bars.
TEST(VolatilityScanEndToEnd, APacingRefusalIsNotNotedSoALaterScanAsksAgain) {
    SimProcess sim(SCALE, MARKET);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    ScanParameters one = with_db(dir, "one.sqlite"), other = with_db(dir, "other.sqlite");
    one.tickers = other.tickers = {"KO"};
    ASSERT_FALSE(scan_on(sim, one).result.error);
    const LiveScan paced = scan_on(sim, other);
    ASSERT_FALSE(paced.result.error) << *paced.result.error;
    EXPECT_EQ(history_requests(sim, 2), std::pair(1, 1));
    const TickerVolatility* ko = figures_of(paced, "KO");
    ASSERT_TRUE(ko && ko->reason);
    EXPECT_FALSE(ko->iv_rank);
    EXPECT_NE(test::fixed_text(ko->reason)->find("Abfragelimit"), std::string::npos) << *ko->reason;

    QThread::msleep(static_cast<unsigned long>(16.0 * SCALE * 1000.0));  // TWS's 15 s
    const LiveScan later = scan_on(sim, other);
    EXPECT_EQ(history_requests(sim, 3), std::pair(2, 0));
    EXPECT_TRUE(figures_of(later, "KO")->iv_rank);
}

// A damaged database is said once, in the summary and the log; the scan goes on with TWS's bars
// and leaves the file as it was.
TEST(VolatilityScanEndToEnd, ADamagedDatabaseIsSaidOnceAndTheScanGoesOnWithoutIt) {
    SimProcess sim(SCALE, MARKET);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    const ScanParameters p = with_db(dir);
    const QByteArray garbage(8192, 'x');
    {
        QFile f(QString::fromStdString(p.history_db));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    const LiveScan r = scan_on(sim, p);
    ASSERT_FALSE(r.result.error) << *r.result.error;
    ASSERT_TRUE(r.summary.history_problem);
    const std::string problem = *test::fixed_text(r.summary.history_problem);
    EXPECT_NE(problem.find("beschädigt"), std::string::npos) << problem;
    std::size_t said = 0;
    for (std::size_t at = r.log.find(problem); at != std::string::npos; at = r.log.find(problem, at + 1)) ++said;
    EXPECT_EQ(said, 1u) << r.log;
    for (const std::string t : {"KO", "T"}) EXPECT_TRUE(figures_of(r, t)->iv_rank) << t << ": TWS's bars still count";
    EXPECT_TRUE(build_scan_report(*r.result.portfolio, r.summary).contains(QString::fromStdString(problem)));
    QFile f(QString::fromStdString(p.history_db));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}
