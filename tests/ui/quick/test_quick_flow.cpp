// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QPointer>
#include <QTest>

#include <iostream>
#include <memory>
#include <set>
#include <variant>

#include <qcustomplot.h>

#include "../../scanner/sim_process.h"
#include "core/model/data_provider.h"
#include "core/portfolio/quick_optimization.h"
#include "core/support/i18n.h"
#include "core/support/number_format.h"
#include "ui/widgets/main_tile_group_box.h"
#include "core/support/resources.h"
#include "message_boxes.h"
#include "quick_fixtures.h"
#include "ui/main_window.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/quick_optimization_flow.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/workers/quick_optimization_worker.h"
#include "core/scanner/scan_report.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/triangle_weight_widget.h"
#include "ui/window_menus.h"
#include "ui/qt_translations.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::answer_message_boxes;
using velmora::test::SeenBox;

namespace {

// Exercises the quick optimization at three levels: the scan status line as a plain function, the
// worker thread on its own, and a whole MainWindow whose page is filled in and whose Optimize
// button is clicked. Live cases scan a simulated TWS process, reached through a port given to the
// worker or stored in the settings; test mode needs no such process. Settings and language are
// shared by the whole test program, so the fixture resets them around each test. Message boxes are
// answered while a run is going on, since a modal box would otherwise block it.
constexpr int RUN_TIMEOUT_MS = 120000;
// Time scale of the simulator for ordinary live runs. The cancel and close tests pass 1.0 instead,
// which leaves its waits in real seconds.
constexpr double SIM_SCALE = 0.05;

// What one worker run reported. progress and counts grow together, so index i in both belongs to
// the same report; outcome holds a result once done is true and is default-built before that.
struct WorkerRun {
    std::vector<std::pair<QString, int>> progress;
    std::vector<std::optional<ProgressCounts>> counts;  // beside each progress report
    QuickRunOutcome outcome;
    bool done = false;
};

// Runs a worker to its end, collecting its signals on this (the GUI) thread.
WorkerRun run_worker(QuickOptimizationWorker& worker) {
    WorkerRun r;
    // Lives in the calling thread, so signals emitted from the worker thread are queued to it and
    // the lambdas write r without a lock. The connections end with the receiver when this function
    // returns, before a late signal could reach a result that is gone.
    QObject receiver;
    QObject::connect(&worker, &QuickOptimizationWorker::progress, &receiver,
                     [&r](const QString& t, int p, const std::optional<ProgressCounts>& counts) {
                         r.progress.emplace_back(t, p);
                         r.counts.push_back(counts);
                     });
    QObject::connect(&worker, &QuickOptimizationWorker::finished, &receiver, [&r](const QuickRunOutcome& outcome) {
        r.outcome = outcome;
        r.done = true;
    });
    worker.start();
    // qWaitFor keeps the event loop turning, without which the queued signals would not arrive.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(QTest::qWaitFor([&r] { return r.done; }, RUN_TIMEOUT_MS));
    // The finished signal can be handled while the thread is still leaving run(). Callers destroy
    // the worker soon afterwards, and a QThread must not be destroyed while it runs.
    worker.wait();
    return r;
}

// Two tickers of the simulator, and the quick page's inputs for a run on them.
const char* const KO_AND_T = R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
                                             "T": {"spot": 22.4, "volatility": 0.3}}})";
// The tickers are typed in lower case with a blank, while the tests expect KO and T in the scan,
// so the page's reading of the field is covered too.
void ask_for_ko_and_t(MainWindow& w) {
    test::quick_tickers(test::quick_page(&w))->setText("ko, t");
    test::quick_capital(test::quick_page(&w))->setText("$ 20000");
}

class QuickFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removing the group name removes the keys below it, here tws/port and tws/market_data, so
        // a port stored by one test does not send the next one to a simulator that has ended.
        QSettings().remove("tws");
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
    }
    void TearDown() override {
        QSettings().remove("tws");
        i18n::set_language("en");
        apply_qt_translations("en");  // the menu switch installs Qt's catalogue too
    }

    // Clicks Optimize and waits for the run's end, answering every message box on the way.
    std::vector<SeenBox> optimize(MainWindow& w) {
        return answer_message_boxes([&w] {
            // click() runs the connected slots before it returns. A request that is turned down,
            // such as one without tickers, has therefore shown its box already, and the wait below
            // ends at once because no run is in progress.
            test::quick_optimize_button(test::quick_page(&w))->click();
            EXPECT_TRUE(QTest::qWaitFor([&w] { return !test::quick_page(&w)->is_optimizing(); }, RUN_TIMEOUT_MS));
        });
    }
};

}  // namespace

// The line needs both n_qualified and n_after_filter; with one of them missing there is no text at
// all. The loaded and skipped parts are added when their lists hold something, so an empty loaded
// list leaves just the two counts.
TEST(QuickScanStatus, OneLineOfCountsLoadedAndSkippedTickers) {
    ScanSummary full;
    full.n_qualified = 120;
    full.n_after_filter = 45;
    full.loaded = std::vector<std::string>{"AAPL", "KO"};
    full.skipped = std::vector<SkippedTicker>{{"XYZ", text_message("unbekannt")}, {"ABC", text_message("keine Kette")}};
    ScanSummary counts_only;
    counts_only.n_qualified = 3;
    counts_only.n_after_filter = 0;
    counts_only.loaded = std::vector<std::string>{};
    ScanSummary half_counts;
    half_counts.n_qualified = 3;
    struct Case { std::optional<ScanSummary> summary; std::optional<QString> text; } cases[] = {
        {std::nullopt, std::nullopt},
        {ScanSummary{}, std::nullopt},
        {full, "120 Optionen gefunden, 45 nach Filter. AAPL, KO geladen. XYZ übersprungen (unbekannt); ABC übersprungen (keine Kette)"},
        {counts_only, "3 Optionen gefunden, 0 nach Filter"},
        {half_counts, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(_format_ib_scan_status(c.summary), c.text);
}

TEST_F(QuickFlowTest, TestModeWorkerReportsItsStepsAndUsesTheCapitalsSettings) {
    // Test mode with no tickers and no port: the worker takes its options from the built-in test
    // data, which is why the scan fields of the outcome are expected to stay empty below.
    QuickOptimizationWorker worker({}, 10000, TopsisWeights{}, true, "", std::nullopt, std::nullopt);
    const WorkerRun r = run_worker(worker);
    std::vector<int> percents;
    for (const auto& [text, p] : r.progress) percents.push_back(p);
    EXPECT_EQ(percents, (std::vector<int>{10, 30, 35, 100}));
    EXPECT_EQ(r.progress.front().first, "Loading test data...");
    EXPECT_EQ(r.progress.back().first, "Optimization complete");
    EXPECT_FALSE(r.outcome.error.has_value());
    EXPECT_FALSE(r.outcome.scan_status.has_value());
    EXPECT_EQ(r.outcome.scan_portfolio, nullptr);
    EXPECT_FALSE(r.outcome.scan_summary.has_value());
    const auto& settings = r.outcome.result.settings;
    ASSERT_TRUE(settings.has_value());
    EXPECT_DOUBLE_EQ(settings->margin, 10000);
    // The lower bound is 90 percent of the capital: 0.9 * 10000 = 9000, while a single underlying
    // may take the full 10000.
    EXPECT_DOUBLE_EQ(settings->min_capital, 9000);
    EXPECT_DOUBLE_EQ(settings->max_invest_per_underlying, 10000);
    ASSERT_FALSE(r.outcome.result.portfolios.empty());
    // The worker hands on what the core function returned: the recommendation and the best three.
    ASSERT_TRUE(r.outcome.result.recommendation.has_value());
    EXPECT_FALSE(r.outcome.result.best.empty());
    for (const auto& p : r.outcome.result.portfolios) {
        // Both bounds allow a tolerance of 100, so totals from 8900 to 10100 pass.
        EXPECT_GE(p->total_capital, 9000 - 100) << p->name;
        EXPECT_LE(p->total_capital, 10000 + 100) << p->name;
    }
}

// A live run's scan quotes at most the cap it was given, names what the cap left out, and
// reports its counts with every scan text (only those: test data and optimization have none).
TEST_F(QuickFlowTest, LiveWorkerScansWithItsCapAndReportsTheScansCounts) {
    test::SimProcess sim(SIM_SCALE, KO_AND_T);
    ASSERT_GT(sim.port(), 0);
    QuickOptimizationWorker worker({"KO", "T"}, 20000, TopsisWeights{}, false, "", sim.port(), 61);
    // Set before run_worker starts the thread, so the scan begins with the cap in place.
    worker.set_max_contracts(50);
    const WorkerRun r = run_worker(worker);
    ASSERT_TRUE(r.outcome.scan_summary);
    const ScanSummary& s = *r.outcome.scan_summary;
    ASSERT_TRUE(s.n_qualified && s.n_with_market_data && s.n_beyond_cap);
    EXPECT_EQ(*s.n_with_market_data, 50);
    // What qualified is either quoted or beyond the cap: with 80 qualified contracts, 50 are
    // quoted and 30 are left out.
    EXPECT_EQ(*s.n_beyond_cap, *s.n_qualified - 50);
    EXPECT_EQ(s.tickers_beyond_cap, std::vector<std::string>{"T"});

    // Guards the loop below, which reads both lists with the same index.
    ASSERT_EQ(r.counts.size(), r.progress.size());
    // Reports of the worker itself rather than of its scan. The comparison in the loop works both
    // ways: these texts must come without counts, and a text outside this set must come with them.
    const std::set<QString> own_steps = {"Options scanned", "Starting portfolio optimization...", "Optimization complete"};
    int with_counts = 0;
    for (std::size_t i = 0; i < r.progress.size(); ++i) {
        const QString& text = r.progress[i].first;
        EXPECT_EQ(r.counts[i].has_value(), !own_steps.count(text)) << i << ": " << text.toStdString();
        with_counts += r.counts[i].has_value();
        if (r.counts[i]) {
            EXPECT_LE(r.counts[i]->contracts_to_quote, 50) << i;
        }
    }
    // Without this the loop would also pass if the scan had sent no reports of its own.
    EXPECT_GT(with_counts, 3);
}

TEST_F(QuickFlowTest, TestModeRunShowsThreePlacesAndHandsTheResultsToTheSharedState) {
    MainWindow w;
    test::test_mode_action(&w)->setChecked(true);
    // Test mode does not read the tickers field; the results below still equal those of the
    // built-in options.
    test::quick_tickers(test::quick_page(&w))->setText("IGNORED");
    test::quick_capital(test::quick_page(&w))->setText("$ 50000");
    // Both spies are attached before the run, so the single emissions expected further down cover
    // all of it.
    QSignalSpy working_set(w.state(), &WindowState::working_set_changed);
    QSignalSpy shared(w.state(), &WindowState::shared_results_changed);
    const auto boxes = optimize(w);
    EXPECT_TRUE(boxes.empty());

    // The same core call as `velmora-cli quick --test --capital 50000` with the triangle's weights.
    Portfolio options;
    for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    // The weights come from the page because the run behind the button used them too; other
    // weights would change the scores and could change the recommendation.
    const auto tw = test::quick_page(&w)->get_topsis_weights();
    const QuickOptimizationResult cli = run_quick_optimization(options, 50000, topsis_weights_from_map(tw));
    ASSERT_FALSE(cli.error.has_value());

    const auto& state = *w.state();
    // The sizes must agree before the loop compares the portfolios by value. The two runs built
    // separate objects, so comparing pointers would fail.
    ASSERT_EQ(state.optimized_portfolios().size(), cli.portfolios.size());
    for (std::size_t i = 0; i < cli.portfolios.size(); ++i)
        EXPECT_EQ(*state.optimized_portfolios()[i], *cli.portfolios[i]) << i;
    // The portfolio page's list offers the same results, those of fronts 1 to 3.
    std::size_t listed = 0, on_fronts = 0;
    auto* selector = w.findChild<OptimizedPortfolioListWidget*>("portfolioSelectorList");
    ASSERT_NE(selector, nullptr);
    // An entry may carry no selection or one of another kind, so an item counts only if its
    // variant holds a portfolio.
    for (int i = 0; i < selector->count(); ++i)
        if (const auto choice = OptimizedPortfolioListWidget::item_selection(selector->item(i));
            choice && std::holds_alternative<OptimizedPortfolioPtr>(*choice))
            ++listed;
    // Each comparison adds 0 or 1, which counts the portfolios whose front lies between 1 and 3.
    for (const auto& p : cli.portfolios) on_fronts += p->pareto_rank >= 1 && p->pareto_rank <= 3;
    EXPECT_EQ(listed, on_fronts);
    ASSERT_NE(state.recommended_portfolio(), nullptr);
    EXPECT_EQ(*state.recommended_portfolio(), *cli.recommendation->portfolio);

    auto* page = test::quick_page(&w);
    ASSERT_EQ(page->result_boxes().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(page->result_boxes()[i]->findChild<QLabel*>("quickDetailScore")->text(),
                  QString::fromStdString(format_fixed(round_half_even(cli.best[i].score, 3), 3)));
    EXPECT_EQ(page->charts_tile()->findChildren<QCustomPlot*>().size(), 2);

    // The working set holds each option used by the portfolios once, as one contract.
    ASSERT_NE(state.all_portfolio(), nullptr);
    // Collects option addresses, not values: an option shared by several portfolios counts once
    // here, just as it appears once in the working set.
    std::set<const Option*> used;
    for (const auto& p : cli.portfolios)
        for (const auto& pos : p->positions) used.insert(pos->option.get());
    EXPECT_EQ(state.all_portfolio()->positions.size(), used.size());
    for (const auto& pos : state.all_portfolio()->positions) EXPECT_EQ(pos->contracts, 1);
    // One emission each: the run hands over its working set and its results in one go rather than
    // portfolio by portfolio.
    EXPECT_EQ(working_set.count(), 1);
    EXPECT_EQ(shared.count(), 1);

    EXPECT_EQ(w.statusBar()->currentMessage(), QString("Quick Optimization completed: %1 portfolios found, %2 options.")
                                              .arg(cli.portfolios.size())
                                              .arg(used.size()));
    EXPECT_TRUE(test::quick_optimize_button(page)->isEnabled());
    EXPECT_EQ(test::quick_optimize_button(page)->text(), "Optimize");
    EXPECT_NE(w.findChild<QuickOptimizationWorker*>(), nullptr);  // stays registered until the next request
}

TEST_F(QuickFlowTest, ASecondRunReplacesTheFirstWorkerAndItsResults) {
    MainWindow w;
    test::test_mode_action(&w)->setChecked(true);
    optimize(w);
    // A QPointer turns null when its object is destroyed, which makes the replacement of the first
    // worker and of its result box visible after the second run.
    QPointer<QuickOptimizationWorker> first = w.findChild<QuickOptimizationWorker*>();
    QPointer<QFrame> first_box = test::quick_page(&w)->result_boxes().at(0);
    test::quick_capital(test::quick_page(&w))->setText("$ 20000");
    optimize(w);
    // Carries out deletions that are still waiting as posted events. Without it the null checks
    // below would depend on how far the event loop had got.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(first_box.isNull());
    auto* second = w.findChild<QuickOptimizationWorker*>();
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->settings().margin, 20000);
    // The same tolerance of 100 as in the worker test, now on the second capital: results of the
    // first run would not be bounded by 20100.
    for (const auto& p : w.state()->optimized_portfolios()) EXPECT_LE(p->total_capital, 20000 + 100);
}

TEST_F(QuickFlowTest, AClickWaitingWhileARunStartsIsIgnored) {
    MainWindow w;
    test::test_mode_action(&w)->setChecked(true);
    optimize(w);  // a registered worker: the next start lets pending events run
    auto* button = test::quick_optimize_button(test::quick_page(&w));
    QSignalSpy requests(test::quick_page(&w), &QuickOptimizationPage::optimize_requested);
    const QPoint centre = button->rect().center();
    // postEvent only queues the press and the release. They reach the button when the next run
    // lets events through, like a real click made at that moment. The release reports no button
    // held, as the left one has just gone up.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                            {}));
    optimize(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The one request is the click made by optimize() itself. A second one would mean that the
    // queued click had started another run, and the worker count below would then show a leftover.
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(w.findChildren<QuickOptimizationWorker*>().size(), 1);
}

TEST_F(QuickFlowTest, NoTickersOutsideTestModeStartsNothing) {
    MainWindow w;
    // Blanks and commas alone give an empty ticker list, the same as an empty field.
    test::quick_tickers(test::quick_page(&w))->setText(" , ,");
    const auto boxes = optimize(w);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, "Please enter at least one ticker or enable test mode (Help menu).");
    EXPECT_EQ(w.statusBar()->currentMessage(), "Please enter at least one ticker.");
    EXPECT_EQ(w.findChild<QuickOptimizationWorker*>(), nullptr);
    EXPECT_TRUE(test::quick_optimize_button(test::quick_page(&w))->isEnabled());
}

TEST_F(QuickFlowTest, LiveFailuresNameTheCauseAndHintAtTheFiltersOnlyAfterAScan) {
    struct Case {
        const char* name;
        QByteArray market;
        QString tickers;
        // These core messages are expected in German although the window runs in English; just the
        // frame around them, such as "Optimization failed:", is translated.
        QString error;
        QString status_line;  // empty: no scan status and no filter hint
    } cases[] = {
        {"every ticker unknown: the scan finds nothing", R"({"tickers": {"GONE": {"spot": 50, "fail": "unknown"}}})",
         "gone", "Keine Optionen gefunden. Prüfe Tickers, TWS-Verbindung und Marktdaten.", ""},
        // Calm market: only the at-the-money puts pay enough, and their deltas lie below -0.4.
        {"every option outside the delta range", R"({"tickers": {"FLAT": {"spot": 300, "volatility": 0.08}}})", "FLAT",
         "Keine Optionen im Delta-Bereich [-0.4, -0.05].", "nach Filter. FLAT geladen"},
    };
    for (const auto& c : cases) {
        test::SimProcess sim(SIM_SCALE, c.market);
        ASSERT_GT(sim.port(), 0) << c.name;
        // The window's runs take the port from the stored settings, so it is written before the
        // window is built. Each case has its own simulator and therefore its own port.
        QSettings().setValue("tws/port", sim.port());
        MainWindow w;
        test::quick_tickers(test::quick_page(&w))->setText(c.tickers);
        const auto boxes = optimize(w);
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].title, "Error") << c.name;
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning) << c.name;
        const QString hint = "Check scanner filters (premium, spread, return, open interest, delta).";
        // The cause must come first in both cases. What follows it depends on whether the scan had
        // a status to report.
        EXPECT_TRUE(boxes[0].text.startsWith("Optimization failed:\n" + c.error)) << c.name << boxes[0].text.toStdString();
        if (c.status_line.isEmpty()) {
            // An exact match rules out any addition: a scan that found no options gives neither a
            // status nor the filter hint.
            EXPECT_EQ(boxes[0].text, "Optimization failed:\n" + c.error) << c.name;
        } else {
            // The hint closes the text after a blank line, with the scan status somewhere between
            // it and the cause.
            EXPECT_TRUE(boxes[0].text.endsWith("\n\n" + hint)) << c.name;
            EXPECT_TRUE(boxes[0].text.contains(c.status_line)) << c.name << boxes[0].text.toStdString();
        }
        EXPECT_EQ(w.statusBar()->currentMessage(), "Quick Optimization failed: " + c.error) << c.name;
        // A failed run leaves the page without results and the shared state untouched.
        EXPECT_TRUE(test::quick_page(&w)->results_tile()->isHidden()) << c.name;
        EXPECT_TRUE(w.state()->optimized_portfolios().empty()) << c.name;
        EXPECT_TRUE(test::quick_optimize_button(test::quick_page(&w))->isEnabled()) << c.name;
    }
}

TEST_F(QuickFlowTest, LiveRunShowsTheScanStatusWithTheResult) {
    test::SimProcess sim(SIM_SCALE, KO_AND_T);
    ASSERT_GT(sim.port(), 0);
    QSettings().setValue("tws/port", sim.port());
    MainWindow w;
    ask_for_ko_and_t(w);
    // Attached before the click, so that the run's outcome can be read from the signal after the
    // page has gone idle.
    QSignalSpy ended(w.findChild<QuickOptimizationFlow*>("quickOptimizationFlow"), &QuickOptimizationFlow::run_ended);
    const auto boxes = optimize(w);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    ASSERT_EQ(ended.count(), 1);
    // First emission, first argument: the outcome travels in the signal as a QVariant and is
    // copied out here.
    const auto outcome = ended.at(0).at(0).value<QuickRunOutcome>();
    ASSERT_TRUE(outcome.scan_summary.has_value());
    EXPECT_EQ(w.state()->last_scan_summary().has_value(), true);
    const QString status = _format_ib_scan_status(outcome.scan_summary).value_or("");
    EXPECT_TRUE(status.contains("KO, T geladen")) << status.toStdString();
    const auto n = w.state()->optimized_portfolios().size();
    ASSERT_GT(n, 0u);
    // The scan status leads and the optimizer's count follows it on the same line, both taken from
    // this run.
    EXPECT_EQ(w.statusBar()->currentMessage(), status + " Optimization: " + QString::number(n) + " Portfolios.");
    EXPECT_FALSE(test::quick_page(&w)->result_boxes().empty());
}

// The quick page's cap reaches its scan, and what the cap left out leads the line, in German too.
TEST_F(QuickFlowTest, LiveRunNamesTheTickersBeyondThePagesCap) {
    test::SimProcess sim(SIM_SCALE, KO_AND_T);
    ASSERT_GT(sim.port(), 0);
    QSettings().setValue("tws/port", sim.port());
    MainWindow w;
    ask_for_ko_and_t(w);
    test::quick_max_contracts(test::quick_page(&w))->setValue(50);
    // Both languages use the same window and simulator. The spy is made anew in each round, so a
    // count of 1 refers to that round's run.
    for (const char* language : {"en", "de"}) {
        i18n::set_language(language);
        QSignalSpy ended(test::quick_flow(&w), &QuickOptimizationFlow::run_ended);
        const auto boxes = optimize(w);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
        ASSERT_EQ(ended.count(), 1) << language;
        const auto outcome = ended.at(0).at(0).value<QuickRunOutcome>();
        ASSERT_TRUE(outcome.scan_summary && outcome.scan_summary->n_beyond_cap) << language;
        EXPECT_EQ(outcome.scan_summary->n_with_market_data, 50) << language;
        EXPECT_EQ(outcome.scan_summary->tickers_beyond_cap, std::vector<std::string>{"T"}) << language;
        const QString lead = std::string(language) == "en"
                                 ? QString("T: %1 contracts beyond the limit of 50 not quoted — raise Max. contracts. ")
                                 : QString("T: %1 Kontrakte über dem Limit von 50 nicht abgefragt – Max. Kontrakte erhöhen. ");
        const QString line = w.statusBar()->currentMessage();
        // The sentence about the cap comes before the usual status. With 30 contracts left out,
        // the English line starts "T: 30 contracts beyond the limit of 50 not quoted".
        EXPECT_TRUE(line.startsWith(lead.arg(*outcome.scan_summary->n_beyond_cap) + *outcome.scan_status))
            << language << ": " << line.toStdString();
        ASSERT_TRUE(w.state()->last_scan_report());
        // The scan report keeps its German wording in both rounds, unlike the status bar's line.
        EXPECT_TRUE(w.state()->last_scan_report()->contains("Kontrakte über dem Limit von 50 nicht abgefragt"));
    }
}

// The stored market data setting reaches the quick run's scan: on an account without option
// data, "Live, else delayed" gives delayed options, and the status line counts them.
TEST_F(QuickFlowTest, LiveRunTakesTheStoredMarketDataSetting) {
    test::SimProcess sim(SIM_SCALE, KO_AND_T,
                         {"--mixed-account"});
    ASSERT_GT(sim.port(), 0);
    QSettings().setValue("tws/port", sim.port());
    // Stored beside the port before the window exists, so the run finds both in the settings.
    QSettings().setValue("tws/market_data", "delayed");
    MainWindow w;
    ask_for_ko_and_t(w);
    QSignalSpy ended(w.findChild<QuickOptimizationFlow*>("quickOptimizationFlow"), &QuickOptimizationFlow::run_ended);
    const auto boxes = optimize(w);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    ASSERT_EQ(ended.count(), 1);
    const auto outcome = ended.at(0).at(0).value<QuickRunOutcome>();
    ASSERT_TRUE(outcome.scan_portfolio);
    const auto& scanned = outcome.scan_portfolio->positions;
    ASSERT_FALSE(scanned.empty());
    // The data source is a stored value and reads the same under the English interface; its
    // translation, "delayed", appears in the status line alone.
    for (const auto& p : scanned) EXPECT_EQ(p->option->data_source, "Verzögert");
    // As each scanned option is delayed, the number in brackets equals the size of the scanned
    // portfolio: 12 positions would give " (12 delayed)".
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QString(" (%1 delayed) Optimization: ").arg(scanned.size())))
        << w.statusBar()->currentMessage().toStdString();
}

TEST_F(QuickFlowTest, ResultHandlerIgnoresResultsWithoutAWorkerAndKeepsEarlierResultsWhenNothingIsFound) {
    MainWindow w;
    // Hands a made-up outcome straight to the flow's result handler and returns the boxes it
    // opened, so that endings can be tried out that a real run would not give on demand.
    const auto deliver = [&w](const std::vector<OptimizedPortfolioPtr>& p, const OptionalMessage& error,
                              const OptionalText& scan_status = std::nullopt) {
        QuickRunOutcome outcome;
        outcome.result.portfolios = p;
        outcome.error = error;
        outcome.scan_status = scan_status;
        return answer_message_boxes([&] {
            // Called by name as a direct call, so the handler has finished before the boxes are
            // returned. The argument type is written with its namespace because invokeMethod
            // compares type names as text.
            QMetaObject::invokeMethod(test::quick_flow(&w), "_on_quick_optimization_finished", Qt::DirectConnection,
                                      Q_ARG(velmora::QuickRunOutcome, outcome));
        });
    };
    const auto p = test::make_quick_portfolio({{"KO", 50, 1, -0.2}}, 0.3);
    EXPECT_TRUE(deliver({p}, std::nullopt).empty());
    EXPECT_TRUE(w.state()->optimized_portfolios().empty());  // no worker registered: ignored

    test::test_mode_action(&w)->setChecked(true);
    // This real run leaves both things the rest of the test needs: a worker that stays registered,
    // so that delivered outcomes are no longer ignored, and earlier results that must survive.
    optimize(w);
    const auto shown = test::quick_page(&w)->result_boxes();
    const auto shared = w.state()->optimized_portfolios();
    // No portfolios and no error is not a failure: no box opens, and just the status line says
    // that nothing was found.
    EXPECT_TRUE(deliver({}, std::nullopt).empty());
    EXPECT_EQ(w.statusBar()->currentMessage(), "No portfolios found.");
    // Compares widget pointers, so boxes rebuilt with the same content would fail too.
    EXPECT_EQ(test::quick_page(&w)->result_boxes(), shown);
    EXPECT_EQ(w.state()->optimized_portfolios(), shared);

    const QString no_positions =
        "Keine Optionen zum Optimieren vorhanden. (0 Positionen übergeben – ggf. alle durch Scanner-Filter "
        "ausgefiltert.)";
    const auto boxes = deliver({}, Message{MessageCode::OptNoPositions});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Optimization failed:\n" + no_positions);  // no scan: no hint
    EXPECT_EQ(test::quick_page(&w)->result_boxes(), shown);

    // After a scan, the filter hint follows the optimizer's two input errors, whatever their text,
    // and no other failure.
    const QString hint = "\n\nKO geladen\n\nCheck scanner filters (premium, spread, return, open interest, delta).";
    // The last two cases carry the words "Keine Optionen" under other message codes and must get
    // no hint: the code decides, not the text.
    const struct {
        Message error;
        bool hinted;
    } after_scan[] = {
        {Message{MessageCode::OptNoPositions}, true},
        {Message{MessageCode::OptNoOptionsInDeltaRange, {{"delta_min", -0.4}, {"delta_max", -0.05}}}, true},
        {Message{MessageCode::OptRunFailed, {{"description", text_message("Keine Optionen")}}}, false},
        {text_message("Keine Optionen"), false},
    };
    for (const auto& c : after_scan) {
        // The scan status passed here is what allows a hint at all; the same OptNoPositions error
        // without one gave none above.
        const auto seen = deliver({}, c.error, QString("KO geladen"));
        ASSERT_EQ(seen.size(), 1u) << c.error;
        EXPECT_EQ(seen[0].text.endsWith(hint), c.hinted) << c.error << ": " << seen[0].text.toStdString();
        EXPECT_TRUE(seen[0].text.startsWith("Optimization failed:\n" + QString::fromStdString(render_message(c.error))))
            << c.error;
    }
}

TEST_F(QuickFlowTest, ALanguageSwitchRetranslatesThePage) {
    MainWindow w;
    QAction* german = test::language_action(w, "Deutsch");
    ASSERT_NE(german, nullptr);
    // Goes through the menu action while the window is open, so texts already on the page must
    // change in place.
    german->trigger();
    auto* page = test::quick_page(&w);
    EXPECT_EQ(page->settings_tile()->title(), "Einstellungen");
    EXPECT_EQ(test::quick_optimize_button(page)->text(), "Optimieren");
    // grab() paints the widget although the window is not shown; the caption is read after that
    // paint.
    test::quick_triangle(page)->grab();
    EXPECT_TRUE(test::quick_triangle(page)->caption_labels()[0]->text().startsWith("Rendite\n"));
}

TEST_F(QuickFlowTest, GermanTextsOfTheFlow) {
    // Set before the window is built, so this covers texts created in German rather than switched
    // over later.
    i18n::set_language("de");
    MainWindow w;
    test::quick_tickers(test::quick_page(&w))->setText(",");
    const auto boxes = optimize(w);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Fehler");
    EXPECT_EQ(boxes[0].text, "Bitte geben Sie mindestens einen Ticker ein oder aktivieren Sie den Testmodus (Menü Hilfe).");
    EXPECT_EQ(w.statusBar()->currentMessage(), "Bitte mindestens einen Ticker eingeben.");
    // The same window goes on after the refused request, which shows that the refusal left the
    // page ready for a run.
    test::test_mode_action(&w)->setChecked(true);
    optimize(w);
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("Schnelle Optimierung abgeschlossen: "));
    EXPECT_TRUE(w.statusBar()->currentMessage().endsWith(" Optionen."));
}

// A gateway that stops answering after the connection: unstopped, the quick run's scan would
// wait out its request timeouts (real seconds here).
const QByteArray SILENT_GATEWAY = R"({"silent_from": {"message": 9, "count": 1},
                                       "tickers": {"KO": {"spot": 61.8, "volatility": 0.3}}})";

// Cancel stops the quick run (its scan of a silent gateway, or its optimization) at once; the
// page keeps its earlier results and the status says the run was cancelled.
TEST_F(QuickFlowTest, CancelStopsTheRunAndKeepsTheEarlierResults) {
    test::SimProcess sim(1.0, SILENT_GATEWAY);
    ASSERT_GT(sim.port(), 0);
    QSettings().setValue("tws/port", sim.port());
    MainWindow w;
    w.show();
    test::test_mode_action(&w)->setChecked(true);
    // A test-mode run first, so that there are results on the page and in the shared state for the
    // cancelled runs to leave alone.
    optimize(w);
    const auto shown = test::quick_page(&w)->result_boxes();
    const auto shared = w.state()->optimized_portfolios();
    ASSERT_FALSE(shown.empty());

    struct Case {
        const char* name;
        bool test_mode;
    };
    for (const Case c : {Case{"scan of a silent gateway", false}, Case{"optimization", true}}) {
        test::test_mode_action(&w)->setChecked(c.test_mode);
        test::quick_tickers(test::quick_page(&w))->setText("KO");
        // A plain click instead of optimize(), which would wait for the end of the run and leave
        // nothing to cancel.
        test::quick_optimize_button(test::quick_page(&w))->click();
        ASSERT_NE(w.findChild<QuickOptimizationWorker*>(), nullptr) << c.name;
        // Held in a QPointer because the dialog may be deleted when the run ends.
        QPointer<OptimizationProgressDialog> dialog = w.findChild<OptimizationProgressDialog*>();
        ASSERT_TRUE(dialog) << c.name;
        // The progress dialog must not be modal.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
        if (!c.test_mode) {
            // Waits until the scan reports that it is loading, so that Cancel meets a request the
            // gateway leaves unanswered. The optimization case cancels straight away.
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->message().startsWith("Lade"); }, 5000)) << c.name;
        }
        QElapsedTimer t;
        t.start();
        // An unexpected failure box would be answered and recorded here instead of blocking the
        // test, and the check below then reports it.
        std::vector<SeenBox> boxes = answer_message_boxes([&] {
            dialog->cancel_button()->click();
            EXPECT_TRUE(QTest::qWaitFor([&w] { return !test::quick_page(&w)->is_optimizing(); }, 10000));
        });
        const qint64 ms = t.elapsed();
        std::cout << "[ cancel ] quick run, " << c.name << ": ended " << ms << " ms after Cancel" << std::endl;
        // The bound separates a real stop from a scan that merely ran into its timeouts, which
        // take real seconds with this simulator.
        EXPECT_LT(ms, 2000) << c.name;
        EXPECT_TRUE(boxes.empty()) << c.name << ": a cancel is no failure";
        EXPECT_EQ(w.statusBar()->currentMessage(), "Quick Optimization cancelled.") << c.name;
        // The same widgets as before the run, in both rounds: neither a cancelled scan nor a
        // cancelled optimization clears the page.
        EXPECT_EQ(test::quick_page(&w)->result_boxes(), shown) << c.name;
        EXPECT_EQ(w.state()->optimized_portfolios(), shared) << c.name;
        EXPECT_TRUE(w.centralWidget()->isEnabled()) << c.name;
    }
}

// Closing the window during a quick run stops it at once.
TEST_F(QuickFlowTest, ClosingTheWindowStopsTheQuickRun) {
    test::SimProcess sim(1.0, SILENT_GATEWAY);
    ASSERT_GT(sim.port(), 0);
    QSettings().setValue("tws/port", sim.port());
    auto w = std::make_unique<MainWindow>();
    w->show();
    test::quick_tickers(test::quick_page(&*w))->setText("KO");
    test::quick_optimize_button(test::quick_page(&*w))->click();
    // The worker is a child of the window and may be deleted along with it, so a QPointer watches
    // it.
    QPointer<QuickOptimizationWorker> worker = w->findChild<QuickOptimizationWorker*>();
    ASSERT_TRUE(worker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isRunning(); }, 5000));
    // Gives the scan time to connect and get stuck on the silent gateway; closing right after the
    // start would test an easier case.
    QTest::qWait(300);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(w->close());
    // wait() blocks this thread without handling events, so the worker has to end without any help
    // from the GUI thread after the close.
    ASSERT_TRUE(worker->wait(5000));
    const qint64 ms = t.elapsed();
    std::cout << "[ close ] quick run ended " << ms << " ms after the window closed" << std::endl;
    EXPECT_LT(ms, 2000);
    w.reset();
}

// After a quick run the keyboard focus is back on Optimize, where the user was.
TEST_F(QuickFlowTest, FocusReturnsToOptimizeAfterTheRun) {
    MainWindow w;
    w.show();
    w.activateWindow();
    // focusWidget() names a widget only while one of the application's windows is active, so the
    // focus checks need this first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    test::test_mode_action(&w)->setChecked(true);
    // Clicking through click() does not move the focus as a mouse would, so the starting point is
    // set by hand.
    test::quick_optimize_button(test::quick_page(&w))->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), test::quick_optimize_button(test::quick_page(&w)));
    optimize(w);
    // The focus may come back slightly after the page reports the end of the run, so it is waited
    // for instead of being checked once.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::focusWidget() == test::quick_optimize_button(test::quick_page(&w)); }, 2000))
        << "focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}
