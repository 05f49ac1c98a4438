// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session with every part filled the way the window fills it, and a few records that only a
// long day at the window produces: raised contract counts in the manual portfolio, an option
// that only an earlier optimization's portfolio still uses, quick results that are not the
// page's current results, texts with umlauts, quotes and line breaks, and the account's book.

#include <QDateTime>

#include <algorithm>

#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "core/model/test_history.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/positions/book_figures.h"
#include "core/positions/synthetic_book.h"
#include "core/session/session.h"
#include "test_support.h"

namespace velmora::test {

// `option_count` of the synthetic options (10 to 100) form the working set.
inline Session rich_session(std::size_t option_count = 100) {
    Session s;
    s.scan_time = QDateTime(QDate(2025, 1, 17), QTime(14, 30, 5), Qt::UTC);
    auto working = std::make_shared<Portfolio>();
    std::vector<OptionPtr> options = get_pareto_test_options();
    options.resize(std::min(options.size(), option_count));
    for (auto& o : options) working->positions.push_back(make_position(o, 1));
    compute_pareto_front(*working);
    // Values the scanner leaves absent or may bring in later versions.
    Option& bare = *working->positions[7]->option;
    bare.gamma = bare.theta = bare.vega = std::nullopt;
    bare.open_interest = std::nullopt;
    working->positions[8]->option->data_source = "Verzögert";
    working->positions[8]->option->delta_source = "Markt";
    s.working_set = working;

    working->positions[3]->contracts = 3;
    s.manual_portfolio = {working->positions[3], working->positions[5], working->positions[9]};
    s.active_position = working->positions[5];

    OptimizationSettings settings;
    settings.pop_size = 24;
    settings.n_gen = 4;
    settings.margin = 40000.0;
    s.portfolios = optimize_portfolio(*working, settings).portfolios;
    std::vector<OptimizedPortfolioPtr> front;
    for (const auto& p : s.portfolios)
        if (p->pareto_rank == 1) front.push_back(p);
    TopsisWeights weights{0.6, 0.3, 0.1};
    if (auto rec = recommend_portfolio(front, weights)) s.recommended = rec->portfolio;
    s.selected = PortfolioSelection{s.portfolios.at(1)};
    s.optimization = SessionOptimization{settings, TopsisWeights{0.6, 0.3, 0.1}};

    // An earlier quick run's result, still on the quick page: its option left the working set.
    auto earlier = std::make_shared<OptimizedPortfolio>(*s.portfolios.front());
    earlier->name = "Front 1 - 9";
    auto gone = std::make_shared<Option>(*working->positions[0]->option);
    gone->ticker = "GONE";
    earlier->positions.push_back(make_position(gone, 2));
    SessionQuick quick;
    quick.tickers = "ko, t ,MO";
    quick.capital = 25000.0;
    quick.weights = {0.2, 0.3, 0.5};
    quick.shown = std::vector<OptimizedPortfolioPtr>{earlier, s.portfolios.front()};
    quick.shown_weights = {0.25, 0.25, 0.5};
    quick.max_contracts = 2500;
    s.quick = quick;

    ScanSummary summary;
    summary.loaded = std::vector<std::string>{"KO", "T"};
    summary.skipped = std::vector<SkippedTicker>{{"XYZ", fixed("nicht gefunden oder nicht handelbar")}};
    summary.n_qualified = 120;
    summary.n_with_market_data = 118;
    summary.n_after_filter = 45;
    summary.n_without_quotes = 2;
    summary.filter_reasons = FilterReasons{{fixed("Spread zu groß"), 12}, {fixed("kein Bid"), 3}};
    // A file keeps example lines and the hint as texts: they come back as Text messages.
    summary.filter_details =
        FilterDetails{{fixed("Spread zu groß"), {text_message("KO Strike 60.0 Exp 2025-02-21: Spread=0.150")}}};
    summary.market_data = "delayed-frozen";
    summary.underlying_prices = std::vector<UnderlyingPrice>{{"KO", 61.8, "Verzögert"}, {"T", 22.4, "Schlusskurs"}};
    summary.data_sources = std::map<std::string, int>{{"Schlusskurs", 4}, {"Verzögert", 8}};
    summary.market_data_hint = text_message("Keine Live-Kurse");
    TickerVolatility ko = test_ticker_volatility("KO", Date{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{17}});
    TickerVolatility t;
    t.ticker = "T";
    t.iv_now = t.iv_low = t.iv_high = 0.22;
    t.history_days = 3;
    t.history_source = HISTORY_SOURCE_SCANS;
    t.reason = text_message(
        "keine Berechtigung für historische Daten (TWS-Fehler 162); zu wenig IV-Verlauf (3 Tage, mindestens 20)");
    // A reason without parameters comes back as its code, the others as the texts they were.
    TickerVolatility mo;
    mo.ticker = "MO";
    mo.reason = Message{MessageCode::VolatilityNoImpliedVolatility};
    summary.volatility = std::vector<TickerVolatility>{ko, t, mo};
    summary.history_problem = text_message("Verlaufsdatenbank gesperrt");
    s.scan_summary = summary;
    s.scan_report = "Ergebnis-Protokoll – IB Scan\n\n  - \"quoted\"\ttab\n";
    s.scanner = SessionScanner{"KO, T", 7, 60, 0.75, 1.05, 0.125, 50, 0.3, 12.5, 250.0, 0.15, 35.0, 1200};

    // The test-mode book, with what only a live read brings: a position without any quote, a
    // short put without expected values and notes with umlauts and quotes.
    BookSettings book_settings;
    book_settings.params.n_paths = 2000;
    book_settings.params.stop_type_absolute = true;
    book_settings.window = RollWindow{10, 45};
    auto book = std::make_shared<AccountBook>(evaluate_book(synthetic_account_reading(today_local()), book_settings,
                                                           today_local()));
    book->source = BOOK_SOURCE_TEST;
    auto unquoted = std::make_shared<BookPosition>();
    unquoted->ticker = "ZZZZ";
    unquoted->type = "option";
    unquoted->right = "put";
    unquoted->strike = 7.5;
    unquoted->expiry = add_days(today_local(), -1);
    unquoted->dte = -1;
    unquoted->quantity = -3;
    unquoted->avg_cost = 21.5;
    unquoted->multiplier = 100;
    unquoted->open_premium = 0.215;
    unquoted->capital = 2250.0;
    unquoted->ev_error = "Kein Kurs des Basiswerts – keine Erwartungswerte";
    book->positions.push_back(unquoted);
    book->notes = {"PFE: keine Optionskette – keine Roll-Kandidaten", "1 von 7 Positionen ohne \"Kurs\""};
    book->account.currency.reset();
    book->account.free_cash.reset();
    s.positions = SessionPositions{book, QDateTime(QDate(2025, 1, 17), QTime(15, 2, 9), Qt::UTC)};
    return s;
}

}  // namespace velmora::test
