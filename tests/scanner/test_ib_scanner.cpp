// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "core/scanner/ib_open_interest.h"
#include "core/scanner/market_data_queue.h"
#include "core/scanner/ib_scanner.h"
#include "core/support/message_text.h"
#include "fake_ib_client.h"
#include "test_support.h"

using velmora::test::fixed;
using velmora::test::fixed_text;

using namespace velmora;
using namespace std::chrono;
using velmora::test::FakeIbClient;
using velmora::test::FakeStock;

namespace {

// Passed to scan_ib as the current day, so expiries and days to expiry come out the same on
// whatever day the tests run. From 2025-01-01 the expiry 20250115 is 14 days away, the lower end
// of the default expiry window.
const Date TODAY{year{2025}, month{1}, day{1}};
const std::string IN_14_DAYS = "20250115";
// NaN compares unequal even to itself, so it serves as an input reading here and must not appear
// among expected values.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The vectors are taken by value and moved in, so a caller can pass braced lists or keep its own
// vector, as the strike tests do with one they use again.
tws::OptionChain chain(const std::string& exchange, std::vector<std::string> expirations, std::vector<double> strikes) {
    tws::OptionChain c;
    c.exchange = exchange;
    c.expirations = std::move(expirations);
    c.strikes = std::move(strikes);
    return c;
}

// One price reading and one SMART chain make a ticker that the scan accepts. Tests that need other
// readings, several chains or a closing price overwrite those fields after the call.
FakeStock stock(double price, std::vector<double> strikes, std::vector<std::string> expirations = {IN_14_DAYS}) {
    FakeStock s;
    s.prices = {price};
    s.chains = {chain("SMART", std::move(expirations), std::move(strikes))};
    return s;
}

// The model computation gives the option a market delta, which the scan reports as delta source
// "Markt". A test that wants the other path resets model_computation on the returned quote.
tws::Quote quote(double bid, double ask, double delta = -0.25) {
    tws::Quote q;
    q.bid = bid;
    q.ask = ask;
    q.bid_size = 10;
    q.ask_size = 10;
    tws::OptionComputation model;
    model.delta = delta;
    model.implied_vol = 0.3;
    q.model_computation = model;
    return q;
}

// Every option: bid 1.00 / ask 1.05, open interest 500 one second after subscribing.
void default_market_data(FakeIbClient& c) {
    // Both hooks are set together because an option must get past the price filters and the
    // open-interest filter to become a position. Tests replace one of them afterwards, so this
    // call has to come first.
    c.snapshot = [](const tws::Contract&) { return quote(1.00, 1.05); };
    // The second argument is the time since the stream was opened, in virtual seconds. The 500 is
    // wrapped in an optional because a bare number and std::nullopt have no common type for the
    // conditional operator.
    c.open_interest = [](const tws::Contract&, double elapsed) -> std::optional<double> {
        return elapsed >= 1.0 ? std::optional<double>(500) : std::nullopt;
    };
}

// Gathers what one scan returns and what it reports on the way. The progress is kept twice:
// rendered with its percentage for comparing wording, and as raw messages for checking codes or
// rendering them in another language.
struct ScanRun {
    ScanResult result;
    ScanSummary summary;
    std::vector<std::pair<std::string, int>> progress;
    std::vector<Message> progress_messages;
    std::string log;
};

// Runs one scan against the fake and records its output. The callback appends to the same ScanRun
// whose result is assigned once the scan returns, so the progress is there even when the scan ends
// in an error.
ScanRun run(FakeIbClient& client, ScanParameters p) {
    // A set id keeps the scan from drawing a random one, so tests can expect 7. The test of the
    // random id calls scan_ib directly for this reason.
    if (!p.client_id) p.client_id = 7;
    ScanRun r;
    std::ostringstream log;
    r.result = scan_ib(
        p, client, TODAY, log,
        [&](const Message& m, int pct) {
            // Rendering without a language gives the German wording, which is what the expected
            // progress lists contain.
            r.progress.emplace_back(render_message(m), pct);
            r.progress_messages.push_back(m);
        },
        &r.summary);
    r.log = log.str();
    return r;
}

ScanParameters params(std::vector<std::string> tickers) {
    ScanParameters p;
    p.tickers = std::move(tickers);
    return p;
}

// Keeps the order of the positions, so comparing the result also checks the sorting. The portfolio
// is dereferenced without a check; the scan returns an empty one even when it fails.
std::vector<double> strikes_of(const ScanRun& r) {
    std::vector<double> out;
    for (const auto& pos : r.result.portfolio->positions) out.push_back(pos->option->strike);
    return out;
}

// Whether a message, or one inside it, is a text taken as it is rather than a code.
bool holds_plain_text(const Message& m) {
    // A text nested in an argument counts as well, hence the recursion: a coded message that wraps
    // a ready-made text must not pass as a code.
    if (m.code == MessageCode::Text) return true;
    for (const auto& [name, arg] : m.args)
        for (const Message& inner : arg.messages())
            if (holds_plain_text(inner)) return true;
    return false;
}

// A stock's stream goes by its bare ticker, such as "KO", while an option's name has further parts
// after a blank. The blank therefore tells the two apart.
std::vector<std::string> opened_options(const FakeIbClient& c) {
    std::vector<std::string> out;
    for (const auto& s : c.streams_opened)
        if (s.find(' ') != std::string::npos) out.push_back(s);
    return out;
}

}  // namespace

// Strikes between 0.7 and 1.0 times the price are taken. KO at 50 allows 35 to 50, which leaves 45
// and 50; T at 20 allows 14 to 20, which leaves three. That makes 5 qualified contracts, and 4
// after the 14.0 strike fails on its bid.
TEST(ScanIb, SuccessfulScanReportsProgressFillsSummaryAndLogs) {
    FakeIbClient c;
    default_market_data(c);
    c.stocks["KO"] = stock(50.0, {30.0, 45.0, 50.0, 55.0});
    c.stocks["T"] = stock(20.0, {14.0, 15.0, 20.0});
    c.stocks["NP"] = stock(0.0, {10.0});
    // An absent reading and a NaN use up both chances to get a price, so NP is skipped. XX was
    // never added to the fake and takes the other way out, as a ticker that is not found.
    c.stocks["NP"].prices = {std::nullopt, NaN};
    // The strike can be compared exactly because the same literal 14.0 went into the chain and
    // comes back unchanged. Its bid of 0.05 lies below the default minimum premium of 0.2.
    c.snapshot = [](const tws::Contract& k) { return k.strike == 14.0 ? quote(0.05, 0.10) : quote(1.00, 1.05); };

    const ScanRun r = run(c, params({"KO", "XX", "T", "NP"}));

    // Stops the test on a failed scan, since the checks below need positions. The error after <<
    // is evaluated when the check fails, so dereferencing it is fine on success.
    ASSERT_FALSE(r.result.error) << *r.result.error;
    // Loading tickers covers the range from 10 to 60 percent in equal steps, cut to whole numbers:
    // with four tickers 10, 22.5, 35 and 47.5 become 10, 22, 35 and 47. A skip message carries the
    // percentage of the ticker it belongs to.
    const std::vector<std::pair<std::string, int>> expected_progress = {
        {"Verbinde zu Interactive Brokers...", 5},
        {"Verbindung hergestellt", 10},
        {"Lade Daten für KO (1/4)...", 10},
        {"Lade Daten für XX (2/4)...", 22},
        {"Ticker XX nicht gefunden oder nicht handelbar – überspringe", 22},
        {"Lade Daten für T (3/4)...", 35},
        {"Lade Daten für NP (4/4)...", 47},
        {"Keine Live-Marktdaten für NP – überspringe", 47},
        {"5 Optionen gefunden, lade Marktdaten...", 60},
        {"Verarbeite Marktdaten...", 75},
        {"Lade Open Interest...", 72},
        {"Verarbeite Marktdaten...", 75},
        {"4 Optionen geladen", 90},
    };
    // Compares the whole list, so an extra, absent or reordered report fails the test as much as a
    // changed text.
    EXPECT_EQ(r.progress, expected_progress);

    // Nearest strike first, in scan order; the 0.05 bid was filtered out.
    EXPECT_EQ(strikes_of(r), (std::vector<double>{50.0, 45.0, 20.0, 15.0}));
    for (const auto& pos : r.result.portfolio->positions) {
        EXPECT_EQ(pos->contracts, 1);
        EXPECT_FALSE(pos->is_pareto);
        const Option& o = *pos->option;
        EXPECT_EQ(o.option_type, "put");
        EXPECT_EQ(o.premium, 1.00);
        EXPECT_EQ(o.dte, 14);
        EXPECT_EQ(o.open_interest, 500);
        EXPECT_EQ(o.delta_source, "Markt");
        EXPECT_EQ(o.data_source, "Live");
    }
    EXPECT_EQ(r.result.portfolio->positions[0]->option->spot_price, 50.0);

    const ScanSummary& s = r.summary;
    EXPECT_EQ(s.loaded, (std::vector<std::string>{"KO", "T"}));
    // The skipped tickers keep the order in which they were asked for. Their reasons are shorter
    // texts than the progress messages and do not name the ticker.
    EXPECT_EQ(s.skipped, (std::vector<SkippedTicker>{{"XX", fixed("nicht gefunden oder nicht handelbar")},
                                                     {"NP", fixed("keine Live-Marktdaten")}}));
    EXPECT_EQ(s.n_qualified, 5);
    EXPECT_EQ(s.n_with_market_data, 5);
    EXPECT_EQ(s.n_after_filter, 4);
    // One contract for one reason accounts for the step from 5 contracts with market data to 4
    // after the filter.
    EXPECT_EQ(s.filter_reasons, (FilterReasons{{fixed("Bid < min. Prämie"), 1}}));

    // The log is compared character by character, which also pins the number formats: the strike
    // is written 14.0 and the bid 0.050.
    EXPECT_EQ(r.log,
              "[IB-Scan] 5 Kontrakte qualifiziert, lade Marktdaten...\n"
              "[IB-Scan] Marktdaten für 5 Kontrakte empfangen\n"
              "[IB-Scan] Qualifiziert: 5 | Mit Marktdaten: 5 | Nach Filter: 4\n"
              "[IB-Scan] Ausschlussgründe: Bid < min. Prämie: 1\n"
              "[IB-Scan]   — Bid < min. Prämie (Beispiele, Vorgabe in Klammern):\n"
              "[IB-Scan]     T Strike 14.0 Exp 2025-01-15: Bid=0.050, Vorgabe min_premium=0.2\n");
    EXPECT_TRUE(c.disconnected);
    EXPECT_EQ(c.open_lines(), 0) << "every stream is cancelled before the disconnect";
    EXPECT_EQ(c.client_id, 7);
}

// The window and the command line get codes, which they word in the language they choose: nothing
// the scan says on its own is a ready-made text.
TEST(ScanIb, EverythingTheScanSaysIsACodeWithAnEnglishText) {
    FakeIbClient c;
    default_market_data(c);
    c.stocks["KO"] = stock(50.0, {30.0, 45.0, 50.0, 55.0});
    c.stocks["T"] = stock(20.0, {14.0, 15.0, 20.0});
    c.stocks["NP"] = stock(0.0, {10.0});
    c.stocks["NP"].prices = {std::nullopt, NaN};
    c.stocks["NC"] = stock(30.0, {});
    // An empty chain list sends NC through the "no option chain" branch, so the three reasons for
    // skipping a ticker (not found, no price, no chain) all occur in this scan.
    c.stocks["NC"].chains = {};
    // Two options are meant to fail for different reasons: 14.0 on its low bid and 45.0 on the
    // wide gap between 1.00 and 1.40. The remaining three of five pass, as the last progress
    // message says.
    c.snapshot = [](const tws::Contract& k) {
        if (k.strike == 14.0) return quote(0.05, 0.10);
        if (k.strike == 45.0) return quote(1.00, 1.40);
        return quote(1.00, 1.05);
    };
    const ScanRun r = run(c, params({"KO", "XX", "T", "NP", "NC"}));
    ASSERT_FALSE(r.result.error) << *r.result.error;

    // Collects messages from each place a scan puts them: progress, skip reasons, filter reasons
    // and the example lines under a filter reason.
    std::vector<Message> said = r.progress_messages;
    for (const auto& [ticker, reason] : *r.summary.skipped) said.push_back(reason);
    for (const auto& [reason, count] : *r.summary.filter_reasons) said.push_back(reason);
    for (const auto& [reason, lines] : *r.summary.filter_details) said.insert(said.end(), lines.begin(), lines.end());
    // The sizes are checked so that the loop below cannot pass merely because the lists were
    // empty.
    ASSERT_EQ(r.summary.skipped->size(), 3u);
    ASSERT_EQ(r.summary.filter_reasons->size(), 2u);
    for (const Message& m : said) EXPECT_FALSE(holds_plain_text(m)) << m;

    std::vector<std::string> english;
    // The recorded messages are rendered a second time in English; the language is chosen at
    // rendering, so no second scan is needed.
    for (const Message& m : r.progress_messages) english.push_back(render_message(m, TextLanguage::English));
    EXPECT_EQ(english,
              (std::vector<std::string>{"Connecting to Interactive Brokers...", "Connected",
                                        "Loading data for KO (1/5)...", "Loading data for XX (2/5)...",
                                        "Ticker XX not found or not tradable – skipping", "Loading data for T (3/5)...",
                                        "Loading data for NP (4/5)...", "No live market data for NP – skipping",
                                        "Loading data for NC (5/5)...", "No option chain for NC – skipping",
                                        "5 options found, loading market data...", "Processing market data...",
                                        "Loading open interest...", "Processing market data...", "3 options loaded"}));

    // A failure the scan names itself, and one of the client's, come as codes too.
    FakeIbClient bad_chain;
    default_market_data(bad_chain);
    // "2025Q1" is not a calendar date, so reading the chain fails and the whole scan ends with an
    // error that carries the expiry and the ticker as arguments.
    bad_chain.stocks["KO"] = stock(50.0, {45.0}, {"2025Q1"});
    const ScanRun broken = run(bad_chain, params({"KO"}));
    ASSERT_TRUE(broken.result.error);
    EXPECT_EQ(broken.result.error->code, MessageCode::ScanInvalidChainExpiry);
    EXPECT_EQ(render_message(*broken.result.error, TextLanguage::English),
              "Invalid expiry '2025Q1' in the option chain of KO");
}

// The scan takes up to two readings, one per virtual second, and uses the first that is a positive
// number. With {absent, 42} that is 42; with {48, 99} the second value has no effect.
TEST(ScanIb, StockPriceIsTheFirstValidOneWithinTwoSeconds) {
    const struct {
        const char* name;
        std::vector<std::optional<double>> readings;
        // Empty means that no price is found and the ticker is skipped.
        std::optional<double> used;
    } cases[] = {
        {"valid at once", {48.0, 99.0}, 48.0},
        {"absent, then valid", {std::nullopt, 42.0}, 42.0},
        {"zero twice", {0.0, 0.0}, std::nullopt},
        {"NaN twice", {NaN, NaN}, std::nullopt},
        {"negative, then absent", {-1.0, std::nullopt}, std::nullopt},
        {"valid only on a third reading", {std::nullopt, std::nullopt, 40.0}, std::nullopt},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        // The strike 40 lies in the window for each price that can occur: 33.6 to 48 at a price of
        // 48, and 29.4 to 42 at 42. It would fit a price of 40 too, so the third-reading case
        // fails on time and not on the strike.
        c.stocks["KO"] = stock(0.0, {40.0});
        c.stocks["KO"].prices = k.readings;
        const ScanRun r = run(c, params({"KO"}));
        if (k.used) {
            ASSERT_FALSE(r.result.error) << k.name;
            EXPECT_EQ(r.result.portfolio->positions.at(0)->option->spot_price, k.used) << k.name;
        } else {
            EXPECT_EQ(r.summary.skipped, (std::vector<SkippedTicker>{{"KO", fixed("keine Live-Marktdaten")}}))
                << k.name;
            EXPECT_EQ(fixed_text(r.result.error),
                      "Keine Optionen gefunden. Prüfe Tickers, TWS-Verbindung und Marktdaten.");
            // The clock is virtual and the price is the one thing waited for in these cases, so it
            // can be compared with exactly two seconds.
            EXPECT_DOUBLE_EQ(c.clock, 2.0) << k.name << ": the price is waited for two seconds at most";
        }
        // At least one, because a successful scan goes on to cancel its option streams as well.
        EXPECT_GE(c.cancels, 1) << k.name << ": the stock stream is cancelled once read";
    }
}

TEST(ScanIb, TheFirstSmartChainIsUsedAndNoneSkipsTheTicker) {
    FakeIbClient c;
    default_market_data(c);
    c.stocks["KO"] = stock(50.0, {45.0});
    // Each chain has its own strike, so the result tells which one was read: 40 would mean the
    // first chain of any exchange, 50 the last SMART chain, and several strikes that chains were
    // merged.
    c.stocks["KO"].chains = {chain("CBOE", {IN_14_DAYS}, {40.0}), chain("SMART", {IN_14_DAYS}, {45.0}),
                             chain("SMART", {IN_14_DAYS}, {50.0})};
    c.stocks["T"] = stock(20.0, {});
    // A chain from another exchange does not stand in for SMART, so T is treated as having none.
    // The report comes at 35 percent, halfway through the 10 to 60 of loading with two tickers.
    c.stocks["T"].chains = {chain("CBOE", {IN_14_DAYS}, {18.0})};
    const ScanRun r = run(c, params({"KO", "T"}));
    EXPECT_EQ(strikes_of(r), (std::vector<double>{45.0}));
    EXPECT_EQ(r.summary.skipped, (std::vector<SkippedTicker>{{"T", fixed("keine Optionskette")}}));
    EXPECT_NE(std::find(r.progress.begin(), r.progress.end(),
                        std::pair<std::string, int>{"Keine Optionskette für T – überspringe", 35}),
              r.progress.end());
}

// Runs on the default parameters, whose window is 14 to 50 days. Changing these defaults changes
// the expected list.
TEST(ScanIb, ExpiryWindowIncludesBothEnds) {
    FakeIbClient c;
    default_market_data(c);
    // 13, 14, 50 and 51 days after 2025-01-01.
    c.stocks["KO"] = stock(50.0, {45.0}, {"20250114", "20250115", "20250220", "20250221"});
    const ScanRun r = run(c, params({"KO"}));
    std::vector<std::string> expiries;
    for (const auto& pos : r.result.portfolio->positions) expiries.push_back(format_date(pos->option->expiry));
    EXPECT_EQ(expiries, (std::vector<std::string>{"2025-01-15", "2025-02-20"}));
}

TEST(ScanIb, StrikeWindowBoundsAndCap) {
    std::vector<double> fine;  // 70.0 to 100.0 in steps of 0.2: 151 strikes
    // Each strike is computed from its index instead of adding 0.2 repeatedly, so rounding errors
    // do not pile up. 0.2 steps are still inexact in binary, which is why these strikes are
    // compared with a tolerance.
    for (int i = 0; i <= 150; ++i) fine.push_back(70.0 + i / 5.0);
    // The window is where two ranges overlap: 0.7 to `upper` times the price, and min_strike to
    // max_strike, both ends included. At 50 the lower end is 35.0, so 34.99 is out. Of the strikes
    // inside, the nearest are kept, up to max_per_exp and never more than 100 per expiry.
    const struct {
        const char* name;
        double price;
        std::vector<double> chain;
        double min_strike, max_strike, upper;
        int max_per_exp;
        std::size_t expected_count;
        // Just the beginning of the expected order, nearest strike first. On equal distance the
        // chain's order decides: at 50, both 50.5 and 49.5 are 0.5 away, and 50.5 comes first
        // because the chain lists it first.
        std::vector<double> expected_first;
    } cases[] = {
        {"S=50 takes 35.0 to 50.0", 50.0, {30.0, 34.99, 35.0, 42.5, 50.0, 50.01, 60.0}, 10.0, 300.0, 1.0, 100, 3, {50.0, 42.5, 35.0}},
        {"min_strike bounds too", 50.0, {35.0, 42.5, 50.0}, 40.0, 300.0, 1.0, 100, 2, {50.0, 42.5}},
        {"max_strike bounds too", 50.0, {35.0, 42.5, 50.0}, 10.0, 45.0, 1.0, 100, 2, {42.5, 35.0}},
        {"equal distance keeps chain order", 50.0, {50.5, 49.5, 45.0}, 10.0, 300.0, 1.1, 100, 3, {50.5, 49.5, 45.0}},
        {"151 in window: the 100 nearest", 100.0, fine, 10.0, 300.0, 1.0, 100, 100, {100.0, 99.8}},
        {"200 per expiry still gives 100", 100.0, fine, 10.0, 300.0, 1.0, 200, 100, {100.0}},
        {"5 per expiry", 100.0, fine, 10.0, 300.0, 1.0, 5, 5, {100.0, 99.8, 99.6}},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        c.stocks["KO"] = stock(k.price, k.chain);
        ScanParameters p = params({"KO"});
        p.min_strike = k.min_strike;
        p.max_strike = k.max_strike;
        p.max_strikes_per_exp = k.max_per_exp;
        p.upper_moneyness = k.upper;
        // Well above the 100 contracts a case can yield, so the limit for the whole scan has no
        // part in the counts.
        p.max_contracts = 1000;
        const ScanRun r = run(c, p);
        // Counts qualified contracts rather than positions, so the filters that run on market data
        // cannot hide a mistake in choosing the strikes.
        EXPECT_EQ(r.summary.n_qualified, static_cast<int>(k.expected_count)) << k.name;
        const auto opened = opened_options(c);
        ASSERT_GE(opened.size(), k.expected_first.size()) << k.name;
        for (std::size_t i = 0; i < k.expected_first.size(); ++i)
            EXPECT_NEAR(r.result.portfolio->positions.at(i)->option->strike, k.expected_first[i], 1e-9) << k.name;
    }
    // The smallest strike of the 100 nearest to 100 with a 0.2 step is 80.2.
    FakeIbClient c;
    default_market_data(c);
    c.stocks["KO"] = stock(100.0, fine);
    const ScanRun r = run(c, params({"KO"}));
    const auto s = strikes_of(r);
    // Nothing above 100.0 is in the window, so the 100 nearest run downwards from 100.0, and the
    // last one is 100 - 99 * 0.2 = 80.2.
    EXPECT_NEAR(*std::min_element(s.begin(), s.end()), 80.2, 1e-9);
}

// One request asks for every put of an expiry; when it fails, each strike is asked for by itself
// and a failing single drops only its contract.
TEST(ScanIb, AFailedExpiryRequestFallsBackToSingleContracts) {
    FakeIbClient c;
    default_market_data(c);
    std::vector<double> strikes;
    // Gives 38.0 to 50.0, which is 25 strikes per expiry and 50 contracts for the two expiries.
    for (int i = 0; i < 25; ++i) strikes.push_back(38.0 + i * 0.5);  // all within 0.7-1.0 of 50
    c.stocks["KO"] = stock(50.0, strikes, {IN_14_DAYS, "20250122"});
    c.expiry_fails = [](const tws::Contract& k) { return k.last_trade_date_or_contract_month == IN_14_DAYS; };
    // The rule matches 49.0 in either expiry, but the second expiry is answered by its one request
    // and never asks for singles. It loses nothing, so 24 + 25 = 49 contracts qualify.
    c.single_fails = [](const tws::Contract& k) { return k.strike == 49.0; };
    const ScanRun r = run(c, params({"KO"}));

    ASSERT_FALSE(r.result.error) << *r.result.error;
    const auto& asked = c.details_requests;
    // The asterisk in place of a strike marks the request for a whole expiry. It is sent once and
    // not repeated after it fails.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "KO 20250115 *"), 1);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "KO 20250122 *"), 1);
    // rfind with position 0 matches at the start of the string alone, which makes it a test for a
    // prefix. The 26 are the failed request for the expiry plus 25 singles.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& a) { return a.rfind("KO 20250115 ", 0) == 0; }),
              26) << "the failed expiry's 25 strikes one by one";
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& a) { return a.rfind("KO 20250122 ", 0) == 0; }),
              1) << "the other expiry needs no single requests";
    EXPECT_EQ(r.summary.n_qualified, 49) << "only the failing single is dropped";
    // Nearest strike first within each expiry, in the order of the expiries.
    ASSERT_EQ(r.result.portfolio->positions.size(), 49u);
    EXPECT_EQ(r.result.portfolio->positions[0]->option->strike, 50.0);
    EXPECT_EQ(r.result.portfolio->positions[1]->option->strike, 49.5);
    // 49.0 was dropped, so 48.5 moves up to third place.
    EXPECT_EQ(r.result.portfolio->positions[2]->option->strike, 48.5);
    // The first expiry fills the indexes 0 to 23 with its 24 contracts, so index 24 is the first
    // position of the second expiry.
    EXPECT_EQ(format_date(r.result.portfolio->positions[24]->option->expiry), "2025-01-22");

    // Contracts TWS does not know simply stay unqualified, without a report.
    FakeIbClient d;
    default_market_data(d);
    d.stocks["KO"] = stock(50.0, {40.0, 45.0, 50.0});
    // Restricts what the fake knows to this pair of expiry and strike; the request succeeds but
    // returns fewer contracts than the chain promised.
    d.stocks["KO"].listed = {{IN_14_DAYS, 45.0}};
    const ScanRun q = run(d, params({"KO"}));
    EXPECT_EQ(strikes_of(q), (std::vector<double>{45.0}));
    // Two reports for connecting, one for the ticker, one for the number of options, three for
    // market data and open interest, and the final one make eight.
    EXPECT_EQ(q.progress.size(), 8u) << "no report for the dropped contracts";
}

TEST(ScanIb, OnlyTheFirstMaxContractsGetMarketData) {
    FakeIbClient c;
    default_market_data(c);
    std::vector<double> strikes;
    for (int i = 0; i < 100; ++i) strikes.push_back(100.0 - i * 0.25);
    // Six expiries with 100 strikes each give 600 contracts. Contracts are taken in scan order, so
    // the default limit of 500 is used up by the first five expiries and cuts off exactly the
    // sixth.
    std::vector<std::string> expiries = {"20250115", "20250122", "20250129", "20250205", "20250212", "20250219"};
    c.stocks["KO"] = stock(100.0, strikes, expiries);
    ScanParameters p = params({"KO"});
    // With no minimum return the limit alone decides how many positions remain, which lets the
    // test expect 500 of them below.
    p.min_return = 0.0;
    const ScanRun r = run(c, p);

    EXPECT_EQ(r.summary.n_qualified, 600);
    EXPECT_EQ(r.summary.n_with_market_data, 500);
    // The limit applies before anything is quoted, so contracts beyond it cost neither a snapshot
    // nor an open-interest stream.
    EXPECT_EQ(c.snapshots_sent.size(), 500u);
    EXPECT_EQ(opened_options(c).size(), 500u);
    EXPECT_EQ(r.summary.n_beyond_cap, 100);
    // The ticker is named once, however many of its contracts were cut off.
    EXPECT_EQ(r.summary.tickers_beyond_cap, std::vector<std::string>{"KO"});
    EXPECT_EQ(fixed_text(beyond_cap_message(r.summary)),
              "KO: 100 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen");
    EXPECT_EQ(render_message(*beyond_cap_message(r.summary), TextLanguage::English),
              "KO: 100 contracts beyond the limit of 500 not quoted — raise Max. contracts");
    EXPECT_EQ(r.result.portfolio->positions.size(), 500u);
    for (const auto& pos : r.result.portfolio->positions)
        EXPECT_NE(format_date(pos->option->expiry), "2025-02-19") << "the sixth expiry lies beyond the cap";
    EXPECT_NE(r.log.find("[IB-Scan] 600 Kontrakte qualifiziert"), std::string::npos);
    EXPECT_NE(r.log.find("[IB-Scan] Marktdaten für 500 Kontrakte empfangen"), std::string::npos);
}

// An open-interest stream is done when its figure arrives or TWS ends it, and at the latest after
// 12 seconds; the scan waits for nothing beyond that.
TEST(ScanIb, OpenInterestIsWaitedForUntilItArrivesOrTwelveSeconds) {
    // The expected time is 1 second for the price plus the wait for open interest: 1 + 12 = 13 if
    // something never arrives, 1 + 5 = 6 if it comes after five seconds. The extra 0.25 leaves
    // room for the steps in which the scan waits.
    const struct {
        const char* name;
        std::function<std::optional<double>(const tws::Contract&, double)> oi;
        double min_clock, max_clock;  // virtual seconds of the whole scan; the price takes 1
        // One silent stream is enough for the full wait, yet figures that did arrive are kept: in
        // the third case the strikes 36, 38 and 40 have one, which makes 3 of 9. A figure of 0
        // counts as arrived.
        int with_open_interest;
    } cases[] = {
        {"never arrives", [](const tws::Contract&, double) { return std::optional<double>(); }, 13.0, 13.25, 0},
        {"arrives at once", [](const tws::Contract&, double) { return std::optional<double>(0.0); }, 1.0, 1.25, 9},
        {"only a third arrives", [](const tws::Contract& k, double) {
             return k.strike <= 40.0 ? std::optional<double>(300.0) : std::nullopt; }, 13.0, 13.25, 3},
        {"arrives after 5 s", [](const tws::Contract&, double t) {
             return t >= 5.0 ? std::optional<double>(300.0) : std::nullopt; }, 6.0, 6.25, 9},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        c.open_interest = k.oi;
        c.stocks["KO"] = stock(50.0, {36.0, 38.0, 40.0, 42.0, 44.0, 46.0, 48.0, 50.0, 49.0});
        ScanParameters p = params({"KO"});
        // Without this the options that have no figure would be filtered out, and there would be
        // nothing left to count.
        p.min_open_interest = 0;
        const ScanRun r = run(c, p);
        ASSERT_FALSE(r.result.error) << k.name;
        EXPECT_GE(c.clock, k.min_clock) << k.name;
        EXPECT_LE(c.clock, k.max_clock) << k.name;
        int with = 0;
        // The bool adds 1 for a position that has a figure and 0 for one that has none.
        for (const auto& pos : r.result.portfolio->positions) with += pos->option->open_interest.has_value();
        EXPECT_EQ(with, k.with_open_interest) << k.name;
        EXPECT_EQ(c.open_lines(), 0) << k.name << ": every stream cancelled";
    }
}

TEST(ScanIb, OpenInterestSubscriptionsStayWithinTheLineBudget) {
    FakeIbClient c;
    default_market_data(c);
    // 200 contracts do not fit into 95 lines at once, so at least three windows are needed, and
    // streams have to be cancelled before others are opened.
    c.line_budget = 95;
    std::vector<double> strikes;
    for (int i = 0; i < 100; ++i) strikes.push_back(100.0 - i * 0.25);
    c.stocks["KO"] = stock(100.0, strikes, {"20250115", "20250122"});
    const ScanRun r = run(c, params({"KO"}));

    EXPECT_LE(c.max_open_lines, 95);
    // One stream per contract: nothing is refused here, so nothing is opened twice.
    EXPECT_EQ(opened_options(c).size(), 200u);
    EXPECT_EQ(r.result.portfolio->positions.size(), 200u) << "no option loses its open interest";
    for (const auto& pos : r.result.portfolio->positions) EXPECT_EQ(pos->option->open_interest, 500);
}

// TWS has fewer lines than the budget says (other windows hold the rest): refused open-interest
// streams are asked for again in the next window, and no option goes without.
TEST(ScanIb, OpenInterestStreamsRefusedForWantOfALineAreAskedForAgain) {
    FakeIbClient c;
    default_market_data(c);
    c.line_budget = 95;
    // The scan plans with line_budget, while tws_lines is what the fake really grants. Planning
    // for 95 with 60 available forces refusals.
    c.tws_lines = 60;
    std::vector<double> strikes;
    for (int i = 0; i < 100; ++i) strikes.push_back(100.0 - i * 0.25);
    c.stocks["KO"] = stock(100.0, strikes, {"20250115", "20250122"});
    const ScanRun r = run(c, params({"KO"}));

    ASSERT_FALSE(r.result.error) << *r.result.error;
    // Makes sure that refusals did happen; otherwise the checks below would pass without the
    // second request ever being used.
    EXPECT_GT(c.refused_streams, 0);
    EXPECT_LE(c.max_open_lines, 60);
    EXPECT_EQ(r.result.portfolio->positions.size(), 200u) << "no option loses its open interest";
    for (const auto& pos : r.result.portfolio->positions) EXPECT_EQ(pos->option->open_interest, 500);
}

// A contract that never finds a line gives up after a few windows instead of asking forever.
TEST(ScanIb, OpenInterestGivesUpOnAContractThatNeverGetsALine) {
    FakeIbClient c;
    default_market_data(c);
    // Streams for options are refused from the first one on, while the stock's price is still
    // read, so the scan does reach the open-interest step.
    c.tws_lines = 0;
    c.stocks["KO"] = stock(50.0, {45.0});
    ScanParameters p = params({"KO"});
    // Keeps the option in the result although its open interest stays unknown, so the last check
    // has a position to look at.
    p.min_open_interest = 0;
    const ScanRun r = run(c, p);
    ASSERT_FALSE(r.result.error) << *r.result.error;
    // There is one option, so the number of refusals equals the number of attempts made for it.
    EXPECT_EQ(c.refused_streams, OI_MAX_ATTEMPTS);
    // The attempts are spread over waits, and the bound catches a loop that keeps waiting in tiny
    // steps without getting anywhere.
    EXPECT_LT(c.waits.size(), 100u) << "no busy loop";
    ASSERT_EQ(r.result.portfolio->positions.size(), 1u);
    EXPECT_FALSE(r.result.portfolio->positions[0]->option->open_interest);
}

// What the client tells while the scan goes on lands in the log and in the progress, at the
// percentage of the step it happened in.
TEST(ScanIb, ClientNoticesGoToTheLogAndTheProgress) {
    FakeIbClient c;
    default_market_data(c);
    c.stocks["KO"] = stock(50.0, {45.0});
    c.stocks["T"] = stock(20.0, {18.0});
    // The first wait of a scan is the one for the first ticker's price, so the notice falls into
    // the step for T at 10 percent.
    c.notice_at_first_wait = "Verbindung nach 3 s wiederhergestellt";
    const ScanRun r = run(c, params({"T", "KO"}));
    ASSERT_FALSE(r.result.error);
    // Searching at position 0 alone checks that the log starts with the notice, ahead of the lines
    // about qualified contracts.
    EXPECT_EQ(r.log.rfind("[IB-Scan] Verbindung nach 3 s wiederhergestellt\n", 0), 0u) << r.log;
    const auto it = std::find(r.progress.begin(), r.progress.end(),
                              std::pair<std::string, int>{"Verbindung nach 3 s wiederhergestellt", 10});
    ASSERT_NE(it, r.progress.end());
    // The connection reports come before any notice, so there is an element in front of the one
    // found.
    EXPECT_EQ(*(it - 1), (std::pair<std::string, int>{"Lade Daten für T (1/2)...", 10}));
}

// Snapshots that never ended are counted in the log, the summary and the progress, so that a
// scan ending with "kein Bid" says why.
TEST(ScanIb, SnapshotsWithoutQuotesAreReported) {
    const struct {
        const char* name;
        std::set<double> silent_strikes;
        int expected;
    } cases[] = {
        {"none", {}, 0},
        {"two of four", {45.0, 47.0}, 2},
        {"all", {44.0, 45.0, 46.0, 47.0}, 4},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        c.stocks["KO"] = stock(50.0, {44.0, 45.0, 46.0, 47.0});
        // The lambda refers to k, which lives as long as the client in the same loop pass.
        c.snapshot_times_out = [&k](const tws::Contract& x) { return k.silent_strikes.count(x.strike) > 0; };
        const ScanRun r = run(c, params({"KO"}));
        // A scan whose contracts qualified but all dropped out later is not an error; it returns
        // an empty portfolio. The "all" case depends on this.
        ASSERT_FALSE(r.result.error) << k.name;
        EXPECT_EQ(r.summary.n_without_quotes, k.expected) << k.name;
        EXPECT_EQ(r.result.portfolio->positions.size(), 4u - static_cast<std::size_t>(k.expected)) << k.name;
        // Built for a count of 0 too, because the checks below then require that this text does
        // not appear.
        const std::string text = std::to_string(k.expected) + " Kontrakte ohne Kursdaten innerhalb von 30 s";
        const bool said = r.log.find("[IB-Scan] " + text + "\n") != std::string::npos;
        EXPECT_EQ(said, k.expected > 0) << k.name << "\n" << r.log;
        const bool shown = std::find(r.progress.begin(), r.progress.end(), std::pair<std::string, int>{text, 75}) !=
                           r.progress.end();
        EXPECT_EQ(shown, k.expected > 0) << k.name;
        // The closing report repeats the count, so it is still visible once the scan is over. With
        // two silent contracts it starts with "2 Optionen geladen" and the text follows after the
        // dash.
        const std::string done = std::to_string(4 - k.expected) + " Optionen geladen" + (k.expected > 0 ? " – " + text : "");
        EXPECT_EQ(r.progress.back(), (std::pair<std::string, int>{done, 90})) << k.name;
        if (k.expected > 0) {
            // A contract without quotes goes through the filters like any other and falls out for
            // having no bid. `at` throws when the reason is absent, which fails the test.
            EXPECT_EQ(r.summary.filter_reasons->at(fixed("kein Bid")), k.expected) << k.name;
        }
    }
}

TEST(ScanIb, ConnectionFailureNamesHostAndPortAndSkipsEveryTicker) {
    FakeIbClient c;
    c.connect_error = "Verbindung abgelehnt";
    ScanParameters p = params({"KO", "T"});
    p.host = "10.1.2.3";
    p.port = 4002;
    const ScanRun r = run(c, p);
    EXPECT_EQ(fixed_text(r.result.error),
              "Verbindung zu TWS/IB Gateway fehlgeschlagen (10.1.2.3:4002): Verbindung abgelehnt");
    EXPECT_TRUE(r.result.portfolio->positions.empty());
    // Compares the whole summary. The counts stay unset because the scan never got that far, which
    // is different from the counts of 0 it reports when it ran and found nothing.
    ScanSummary expected;
    expected.loaded = std::vector<std::string>{};
    expected.skipped = std::vector<SkippedTicker>{{"KO", fixed("Verbindung fehlgeschlagen")},
                                                  {"T", fixed("Verbindung fehlgeschlagen")}};
    EXPECT_EQ(r.summary, expected);
    // Distinguishes a summary that a scan has filled, even one that failed to connect, from one
    // that was never touched.
    EXPECT_TRUE(r.summary.has_any_member());
    EXPECT_FALSE(ScanSummary{}.has_any_member());
    // The report about connecting is the only one; the failure itself is told through the result.
    EXPECT_EQ(r.progress.size(), 1u);
}

TEST(ScanIb, FailureMidScanReturnsItsTextAndTheTickersLoadedSoFar) {
    FakeIbClient c;
    default_market_data(c);
    c.stocks["KO"] = stock(50.0, {45.0});
    c.stocks["T"] = stock(20.0, {18.0});
    // Thrown while T's chain is fetched, after KO was handled and ZZ was skipped, so the summary
    // has something to show for both.
    c.chain_throws["T"] = [] { throw IbConnectionError("TWS hat die Verbindung während des Scans geschlossen"); };
    // Every KO option would fail the filters; on failure KO still counts as loaded.
    c.snapshot = [](const tws::Contract&) { return quote(0.01, 0.02); };
    const ScanRun r = run(c, params({"KO", "ZZ", "T"}));

    EXPECT_EQ(fixed_text(r.result.error), "TWS hat die Verbindung während des Scans geschlossen");
    EXPECT_TRUE(r.result.portfolio->positions.empty());
    EXPECT_TRUE(c.disconnected);
    // The counts and filter reasons are left unset: the failure comes before the market data step
    // that would fill them.
    ScanSummary expected;
    expected.loaded = std::vector<std::string>{"KO"};
    expected.skipped = std::vector<SkippedTicker>{{"ZZ", fixed("nicht gefunden oder nicht handelbar")}};
    EXPECT_EQ(r.summary, expected);

    // The same market without the failure: KO's options all fail the filters, so it is not loaded.
    c.chain_throws.clear();
    // The same client is used for the second run, so the flag left by the first must not carry
    // over.
    c.disconnected = false;
    const ScanRun ok = run(c, params({"KO", "ZZ"}));
    ASSERT_FALSE(ok.result.error);
    // What `loaded` means depends on the outcome: after a failure it names tickers that had
    // contracts, after a completed scan those with at least one option that passed the filters.
    EXPECT_EQ(ok.summary.loaded, std::vector<std::string>{});
}

// Every expiry of the chain is read before any contract is qualified, so a bad one ends the
// scan before anything of that ticker was sent.
TEST(ScanIb, ExpiryThatIsNotADateEndsTheScanBeforeQualifying) {
    FakeIbClient c;
    default_market_data(c);
    c.stocks["T"] = stock(20.0, {18.0});
    // The bad expiry stands between two valid ones, so the test would notice if the scan sent the
    // first expiry before reading the rest.
    c.stocks["KO"] = stock(50.0, {45.0}, {"20250115", "2025Q1", "20250122"});
    const ScanRun r = run(c, params({"T", "KO"}));
    EXPECT_EQ(fixed_text(r.result.error), "Ungültiges Verfallsdatum '2025Q1' in der Optionskette von KO");
    EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"T"}) << "KO had no contract qualified";
    // T: the stock, then its one expiry; KO: only the stock.
    EXPECT_EQ(c.details_requests, (std::vector<std::string>{"T", "KO", "T 20250115 *"}));
    EXPECT_TRUE(c.disconnected);
}

// A refused cancel is ignored; a connection lost while cancelling ends the scan, for the
// stock's stream and for the open-interest streams alike.
TEST(ScanIb, FailedCancelIsIgnoredButALostConnectionEndsTheScan) {
    // What counts as loaded depends on when the connection goes. The stock's stream is cancelled
    // before any option qualifies, so the list is empty; the open-interest streams are cancelled
    // after that, so KO is in it.
    const struct {
        const char* name;
        const char* sec_type;
        bool connection_lost;
        std::vector<std::string> loaded_on_failure;
    } cases[] = {
        {"stock stream refused", "STK", false, {}},
        {"open-interest stream refused", "OPT", false, {}},
        {"stock stream, connection lost", "STK", true, {}},
        {"open-interest stream, connection lost", "OPT", true, {"KO"}},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        c.stocks["KO"] = stock(50.0, {45.0, 50.0});
        c.cancel_failure = [&k](const tws::Contract& contract) {
            // Cancels of the other kind of stream go through normally, so each case tests one
            // place in the scan.
            if (contract.sec_type != k.sec_type) return;
            // The type of the exception decides, not its text: IbConnectionError ends the scan,
            // while the IbError below is ignored.
            if (k.connection_lost) throw IbConnectionError("TWS hat die Verbindung während des Scans geschlossen");
            throw IbError("Abmeldung abgelehnt");
        };
        const ScanRun r = run(c, params({"KO"}));
        if (k.connection_lost) {
            EXPECT_EQ(fixed_text(r.result.error), "TWS hat die Verbindung während des Scans geschlossen") << k.name;
            EXPECT_TRUE(r.result.portfolio->positions.empty()) << k.name;
            EXPECT_EQ(r.summary.loaded, k.loaded_on_failure) << k.name;
        } else {
            ASSERT_FALSE(r.result.error) << k.name << ": " << *r.result.error;
            EXPECT_EQ(strikes_of(r), (std::vector<double>{50.0, 45.0})) << k.name;
        }
        EXPECT_TRUE(c.disconnected) << k.name;
    }
}

TEST(ScanIb, NothingQualifiedGivesTheNoOptionsError) {
    // No market data is set up because with an empty ticker list the scan never asks for any.
    FakeIbClient c;
    const ScanRun r = run(c, params({}));
    EXPECT_EQ(fixed_text(r.result.error), "Keine Optionen gefunden. Prüfe Tickers, TWS-Verbindung und Marktdaten.");
    EXPECT_EQ(r.log, "[IB-Scan] Qualifiziert: 0 (keine Kontrakte von IB bestätigt)\n");
    ScanSummary expected;
    // A member that is set but empty is not equal to one that was never set. Here the scan ran to
    // its end, so lists and counts are present and show nothing and 0.
    expected.loaded = std::vector<std::string>{};
    expected.skipped = std::vector<SkippedTicker>{};
    expected.n_qualified = 0;
    expected.n_with_market_data = 0;
    expected.n_after_filter = 0;
    expected.filter_reasons = FilterReasons{};
    EXPECT_EQ(r.summary, expected);
    EXPECT_TRUE(c.disconnected);
}

TEST(ScanIb, ClientIdIsRandomFromOneTo9999UnlessGiven) {
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        FakeIbClient c;
        // Calls scan_ib without the run helper, which would fill in 7. The empty ticker list keeps
        // the thirty scans short.
        ScanParameters p = params({});
        std::ostringstream log;
        scan_ib(p, c, TODAY, log);
        EXPECT_GE(c.client_id, 1);
        EXPECT_LE(c.client_id, 9999);
        seen.insert(c.client_id);
    }
    // Thirty equal draws out of 9999 ids are so unlikely that a single value means the id is not
    // drawn anew.
    EXPECT_GT(seen.size(), 1u) << "a new id for every scan";
}

// Live is what TWS delivers without being asked, so that setting sends no type request at all. The
// others send theirs before the first stream, so that the stock's price already follows the
// setting.
TEST(ScanIbMarketData, TheTypeIsAskedForOnceRightAfterConnectingAndNeverForLiveOnly) {
    const struct {
        MarketDataSetting setting;
        std::vector<std::string> first_calls;
    } cases[] = {
        {MarketDataSetting::Live, {"connect", "stream KO"}},
        {MarketDataSetting::Frozen, {"connect", "type 2", "stream KO"}},
        {MarketDataSetting::Delayed, {"connect", "type 3", "stream KO"}},
        {MarketDataSetting::DelayedFrozen, {"connect", "type 4", "stream KO"}},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        c.stocks["KO"] = stock(50.0, {45.0, 50.0});
        ScanParameters p = params({"KO"});
        p.market_data = k.setting;
        const ScanRun r = run(c, p);
        const std::string name = market_data_setting_name(k.setting);
        ASSERT_FALSE(r.result.error) << name;
        ASSERT_GE(c.calls.size(), k.first_calls.size()) << name;
        // Compares just the beginning of the call list; what follows the first stream is not the
        // subject here. The count of type requests below covers the rest of the scan.
        EXPECT_EQ(std::vector<std::string>(c.calls.begin(), c.calls.begin() + std::ptrdiff_t(k.first_calls.size())),
                  k.first_calls)
            << name;
        EXPECT_EQ(c.market_data_types.size(), k.setting == MarketDataSetting::Live ? 0u : 1u) << name;
        // Live options and the underlying's price, whatever was asked for.
        for (const auto& pos : r.result.portfolio->positions) EXPECT_EQ(pos->option->data_source, "Live") << name;
        if (k.setting == MarketDataSetting::Live) {
            // With the live setting these members stay unset rather than empty, and the log has no
            // line about the kind of market data.
            EXPECT_FALSE(r.summary.market_data || r.summary.underlying_prices || r.summary.data_sources) << name;
            EXPECT_EQ(r.log.find("[IB-Scan] Marktdaten:"), std::string::npos) << name;
        } else {
            EXPECT_EQ(r.summary.market_data, name);
            EXPECT_EQ(r.summary.underlying_prices, (std::vector<UnderlyingPrice>{{"KO", 50.0, "Live"}})) << name;
            // The counts cover the options that passed, here the strikes 45 and 50. The underlying
            // has its own list above.
            EXPECT_EQ(r.summary.data_sources, (std::map<std::string, int>{{"Live", 2}})) << name;
            EXPECT_NE(r.log.find("[IB-Scan] Marktdaten: " + render_message(market_data_setting_report(k.setting))),
                      std::string::npos)
                << r.log;
        }
    }
}

// A closing price is used when both readings gave nothing and the setting is not Live, and it must
// be above 0. A reading always goes first: 48.5 is used although a close of 49 is there.
TEST(ScanIbMarketData, TheUnderlyingsPriceFollowsTheSetting) {
    const struct {
        const char* name;
        MarketDataSetting setting;
        std::vector<std::optional<double>> readings;
        // Decides the label of a price that was read: a delayed one becomes "Verzögert", a frozen
        // one "Schlusskurs", the same label that a closing price gets.
        int price_type;
        std::optional<double> close;
        std::optional<UnderlyingPrice> priced;  // absent: skipped
        const char* skip_reason;
    } cases[] = {
        {"live only: a close is no price", MarketDataSetting::Live, {std::nullopt, std::nullopt},
         tws::market_data::LIVE, 49.0, std::nullopt, "keine Live-Marktdaten"},
        {"frozen: the close after both readings", MarketDataSetting::Frozen, {std::nullopt, std::nullopt},
         tws::market_data::LIVE, 49.0, UnderlyingPrice{"KO", 49.0, "Schlusskurs"}, nullptr},
        {"delayed last", MarketDataSetting::Delayed, {48.5}, tws::market_data::DELAYED, 49.0,
         UnderlyingPrice{"KO", 48.5, "Verzögert"}, nullptr},
        {"frozen last", MarketDataSetting::DelayedFrozen, {48.7}, tws::market_data::FROZEN, std::nullopt,
         UnderlyingPrice{"KO", 48.7, "Schlusskurs"}, nullptr},
        {"nothing at all", MarketDataSetting::DelayedFrozen, {std::nullopt, std::nullopt}, tws::market_data::LIVE,
         std::nullopt, std::nullopt, "keine Marktdaten"},
        {"a close of 0 is none", MarketDataSetting::Delayed, {std::nullopt, std::nullopt}, tws::market_data::LIVE, 0.0,
         std::nullopt, "keine Marktdaten"},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        // Both strikes lie in the window at each price used. For 48.5 it runs from 33.95 to 48.5,
        // for 49 from 34.3 to 49, so a priced ticker ends with positions.
        c.stocks["KO"] = stock(0.0, {40.0, 45.0});
        c.stocks["KO"].prices = k.readings;
        c.stocks["KO"].price_type = k.price_type;
        c.stocks["KO"].close = k.close;
        ScanParameters p = params({"KO"});
        p.market_data = k.setting;
        const ScanRun r = run(c, p);
        if (k.priced) {
            ASSERT_FALSE(r.result.error) << k.name << ": " << *r.result.error;
            EXPECT_EQ(r.result.portfolio->positions.at(0)->option->spot_price, k.priced->price) << k.name;
            EXPECT_EQ(r.summary.underlying_prices, std::vector<UnderlyingPrice>{*k.priced}) << k.name;
        } else {
            EXPECT_EQ(fixed_text(r.result.error),
                      "Keine Optionen gefunden. Prüfe Tickers, TWS-Verbindung und Marktdaten.")
                << k.name;
            EXPECT_EQ(r.summary.skipped, (std::vector<SkippedTicker>{{"KO", fixed(k.skip_reason)}})) << k.name;
            // The wording follows the setting: "Live" is left out when other kinds of data were
            // accepted as well.
            const std::string said = k.setting == MarketDataSetting::Live ? "Keine Live-Marktdaten für KO – überspringe"
                                                                          : "Keine Marktdaten für KO – überspringe";
            EXPECT_NE(std::find(r.progress.begin(), r.progress.end(), std::pair<std::string, int>{said, 10}),
                      r.progress.end())
                << k.name;
        }
    }
}

// A scan that got no option price at all says why and where to change it, and a scan that asked
// for everything TWS can give does not send the user there.
TEST(ScanIbMarketData, WithoutAnyOptionPriceTheSummaryCarriesTheHint) {
    // Carries an error code and no prices, and is marked as ended, so the scan does not wait for
    // more.
    const auto refused = [](const tws::Contract&) {
        tws::Quote q;
        q.error_code = 10089;
        q.ended = true;
        return q;
    };
    // TWS sends -1 for a side without a quote. The close of 1.1 does not count as an option price,
    // so the hint is still due.
    const auto closed = [](const tws::Contract&) {
        tws::Quote q;
        q.bid = -1.0;
        q.ask = -1.0;
        q.close = 1.1;
        return q;
    };
    // One of three options has no bid and carries a notice code, while the other two are priced. A
    // single usable price is enough for the hint to stay away.
    const auto partly = [](const tws::Contract& k) {
        tws::Quote q = quote(1.0, 1.05);
        if (k.strike == 40.0) {
            q.bid.reset();
            q.notice_code = 10090;
        }
        return q;
    };
    // Split in two because the error code and the number of refused requests go in between when
    // TWS gave a reason.
    const std::string head = "Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement";
    const std::string tail = " – siehe Einstellungen › TWS-Verbindung › Marktdaten";
    const struct {
        const char* name;
        MarketDataSetting setting;
        std::function<tws::Quote(const tws::Contract&)> snapshot;
        // Set when the stock itself is refused. No option is then asked for, so the hint counts 1
        // request in the singular instead of the 3 option requests.
        std::optional<int> stock_error;
        std::optional<std::string> hint;
    } cases[] = {
        {"options refused", MarketDataSetting::Live, refused, std::nullopt, head + " (TWS-Fehler 10089 bei 3 Anfragen)" + tail},
        {"market closed", MarketDataSetting::Live, closed, std::nullopt, head + tail},
        {"closed, delayed asked for", MarketDataSetting::Delayed, closed, std::nullopt, head + tail},
        {"closed, everything asked for", MarketDataSetting::DelayedFrozen, closed, std::nullopt, std::nullopt},
        {"one option without a bid", MarketDataSetting::Live, partly, std::nullopt, std::nullopt},
        {"the stock refused", MarketDataSetting::Live, refused, 10089, head + " (TWS-Fehler 10089 bei 1 Anfrage)" + tail},
        {"the stock refused, frozen asked for", MarketDataSetting::Frozen, refused, 10089,
         head + " (TWS-Fehler 10089 bei 1 Anfrage)" + tail},
        {"the stock refused, everything asked for", MarketDataSetting::DelayedFrozen, refused, 10089, std::nullopt},
    };
    for (const auto& k : cases) {
        FakeIbClient c;
        default_market_data(c);
        c.snapshot = k.snapshot;
        c.stocks["KO"] = stock(50.0, {40.0, 45.0, 50.0});
        c.stocks["KO"].error_code = k.stock_error;
        ScanParameters p = params({"KO"});
        p.market_data = k.setting;
        const ScanRun r = run(c, p);
        EXPECT_EQ(fixed_text(r.summary.market_data_hint), k.hint) << k.name;
        if (k.hint) {
            EXPECT_NE(r.log.find("[IB-Scan] " + *k.hint + "\n"), std::string::npos) << k.name << "\n" << r.log;
        }
        // Without a stock price nothing qualifies, so the scan ends with the general error. With a
        // stock price but no option prices it succeeds with an empty result and the hint.
        if (k.stock_error) {
            // The error text stays what it always was; the hint comes beside it.
            EXPECT_EQ(fixed_text(r.result.error),
                      "Keine Optionen gefunden. Prüfe Tickers, TWS-Verbindung und Marktdaten.")
                << k.name;
        } else {
            ASSERT_FALSE(r.result.error) << k.name;
        }
    }
}

TEST(ScanIbMarketData, PassingOptionsAreCountedByKind) {
    FakeIbClient c;
    default_market_data(c);
    c.stocks["KO"] = stock(50.0, {40.0, 42.5, 45.0, 47.5, 50.0});
    c.snapshot = [](const tws::Contract& k) {
        tws::Quote q = quote(1.0, 1.05);
        // Below 45 gives 40 and 42.5 as delayed, below 50 gives 45 and 47.5 as delayed-frozen, and
        // 50 itself is live.
        const int type = k.strike < 45.0 ? tws::market_data::DELAYED
                         : k.strike < 50.0 ? tws::market_data::DELAYED_FROZEN
                                           : tws::market_data::LIVE;
        q.bid_type = q.ask_type = q.market_data_type = type;
        if (k.strike == 50.0) q.model_computation.reset();  // an estimated delta on live prices
        return q;
    };
    ScanParameters p = params({"KO"});
    p.market_data = MarketDataSetting::DelayedFrozen;
    const ScanRun r = run(c, p);
    ASSERT_FALSE(r.result.error) << *r.result.error;
    std::map<double, std::string> sources;
    // Keyed by strike, so the check does not depend on the order of the positions.
    for (const auto& pos : r.result.portfolio->positions) sources[pos->option->strike] = *pos->option->data_source;
    EXPECT_EQ(sources, (std::map<double, std::string>{
                           {40.0, "Verzögert"}, {42.5, "Verzögert"}, {45.0, "Schlusskurs"}, {47.5, "Schlusskurs"},
                           {50.0, "Letzte"}}));
    // Two delayed, two delayed-frozen and one live price with an estimated delta add up to the
    // five options. That last one is labelled "Letzte" instead of "Live".
    EXPECT_EQ(r.summary.data_sources,
              (std::map<std::string, int>{{"Letzte", 1}, {"Schlusskurs", 2}, {"Verzögert", 2}}));
    EXPECT_FALSE(r.summary.market_data_hint);
}

// The detail reports count the contracts quoted so far up to all of them, and the estimate of the
// time left shrinks to nothing.
TEST(ScanIb, DetailReportsCountTheQuotedContractsAndTheTimeLeft) {
    FakeIbClient c;
    default_market_data(c);
    std::vector<double> strikes;
    // Runs from 50.0 down to 40.25, inside the window of 35 to 50. Together with T's three strikes
    // that makes the 43 contracts expected at the end.
    for (int i = 0; i < 40; ++i) strikes.push_back(50.0 - i * 0.25);
    c.stocks["KO"] = stock(50.0, strikes);
    c.stocks["T"] = stock(20.0, {14.0, 15.0, 20.0});
    std::vector<ScanProgress> details;
    std::vector<std::pair<Message, int>> texts;
    std::ostringstream log;
    ScanParameters p = params({"KO", "T"});
    p.client_id = 7;
    // Called directly because the run helper has no callback for details. The summary is not
    // needed here, hence the null pointer.
    const ScanResult r = scan_ib(p, c, TODAY, log, [&](const Message& t, int pct) { texts.emplace_back(t, pct); },
                                 nullptr, [&](const ScanProgress& d) { details.push_back(d); });
    ASSERT_FALSE(r.error) << *r.error;
    // Detail reports also come between two texts, so there may be more of them, but not fewer.
    ASSERT_GE(details.size(), texts.size()) << "every text comes with its counts";
    // Starts at 1 because each report is compared with the one before it. The count may stand
    // still but must not fall.
    for (std::size_t i = 1; i < details.size(); ++i) {
        EXPECT_GE(details[i].contracts_quoted, details[i - 1].contracts_quoted) << i;
        EXPECT_LE(details[i].contracts_quoted, details[i].contracts_to_quote) << i;
        // The estimate is optional and may be absent from a report; where there is one it must not
        // be negative.
        if (details[i].seconds_left) {
            EXPECT_GE(*details[i].seconds_left, 0.0) << i;
        }
    }
    // The last report through either callback carries the same message, so a display that uses
    // only the details still ends on the right text.
    EXPECT_EQ(details.back().text, texts.back().first);
    EXPECT_EQ(details.back().contracts_quoted, 43);
    EXPECT_EQ(details.back().contracts_to_quote, 43);
    ASSERT_TRUE(details.back().seconds_left);
    EXPECT_DOUBLE_EQ(*details.back().seconds_left, 0.0);
    // Looks for at least one positive estimate. Without this, a scan that reported 0 seconds left
    // from beginning to end would satisfy the checks above.
    const auto with_estimate = std::find_if(details.begin(), details.end(), [](const ScanProgress& d) {
        return d.seconds_left && *d.seconds_left > 0.0;
    });
    ASSERT_NE(with_estimate, details.end()) << "an estimate while work is left";
}
