// SPDX-License-Identifier: GPL-3.0-or-later
#include "ev_page_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <limits>

#include "cli_runner.h"
#include "ui/main_window.h"
#include "ui/pages/ev_texts.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/exit_contribution_bar_widget.h"
#include "ui/workers/ev_worker.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::ev_option;
using velmora::test::EvPageTest;
using velmora::test::MessageBoxCatcher;
using velmora::test::PageHarness;

namespace {

// This is the lower limit of the path input, which keeps runs short. The chart holds one value per
// path, so the constant is also the expected chart size.
constexpr int SMALL_RUN = 2000;
// How far below the top edge of the view, in pixels, the results may start and still count as
// scrolled to the top.
constexpr int NEAR_TOP_PX = 20;

// Keeps the event loop running for at least the given time, in slices of up to 10 ms, so that
// queued signals and layout work are handled. Tests use it to let the page settle, and to show
// that nothing more arrives, which waiting for a signal cannot do.
void process_events_for(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Everything a run leaves on the page, as label texts and raw chart values. The default comparison
// is exact for the doubles too, so two runs are equal only if they agree bit for bit in the chart,
// not merely in the rounded labels.
struct Figures {
    std::vector<QString> labels;
    std::vector<double> chart;
    bool operator==(const Figures&) const = default;
};

// Builds a new page for each option, so two results can differ only through the option itself and
// not through anything an earlier run left behind.
Figures calculate_figures(const Option& option) {
    PageHarness h;
    h.use_options({option});
    h.whole("n_paths")->setValue(SMALL_RUN);
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failed run the function still returns what the page
    // shows.
    EXPECT_TRUE(h.calculate());
    return {h.figures(), h.chart_values()};
}

}  // namespace

TEST_F(EvPageTest, ResultBoxesAppearWithTheFirstOutcome) {
    PageHarness h;
    h.use_test_options();
    // isVisible is true only when the widget and all its parents are shown. Without this call the
    // checks for hidden boxes would pass for the wrong reason, and the later checks for visible
    // ones would fail.
    h.page.show();
    for (const char* name : {"evChartGroup", "evContributionGroup", "evResultGroup", "evRiskGroup", "evExitGroup",
                             "evOptGroup"})
        EXPECT_FALSE(h.box(name)->isVisible()) << name;
    EXPECT_FALSE(h.progress()->isVisible());
    for (const QString& t : h.figures()) EXPECT_EQ(t, "—");

    h.whole("n_paths")->setValue(SMALL_RUN);
    // The spy must exist before the click, or an outcome sent early would go uncounted.
    QSignalSpy shown(&h.page, &ExpectationValuePage::outcome_shown);
    h.run_button()->click();
    // The running state is checked before the event loop gets control again. The worker's result
    // cannot have been handled yet, so these lines do not depend on how fast the run is.
    EXPECT_FALSE(h.run_button()->isEnabled());
    EXPECT_TRUE(h.progress()->isVisible());
    EXPECT_EQ(h.progress()->maximum(), 0);  // busy indicator
    ASSERT_TRUE(shown.wait(120000));

    EXPECT_TRUE(h.run_button()->isEnabled());
    EXPECT_FALSE(h.progress()->isVisible());
    for (const char* name : {"evChartGroup", "evContributionGroup", "evResultGroup", "evRiskGroup", "evExitGroup",
                             "evOptGroup"})
        EXPECT_TRUE(h.box(name)->isVisible()) << name;
    EXPECT_TRUE(h.value("ev_mean").endsWith(" $"));
    EXPECT_TRUE(h.value("prob_profit").endsWith("%"));
    EXPECT_TRUE(h.value("prob_by_reason").startsWith("Stop: "));
    EXPECT_EQ(h.chart_values().size(), std::size_t(SMALL_RUN));
    // One contribution for each way a path can end: stop, buyback, maximum time and expiry.
    EXPECT_EQ(h.find<ExitContributionBarWidget>("evContributionBars")->contributions().size(), 4u);
}

TEST_F(EvPageTest, RepeatedRunsGiveIdenticalFigures) {
    PageHarness h;
    h.use_test_options();
    h.whole("n_paths")->setValue(SMALL_RUN);
    ASSERT_TRUE(h.calculate());
    const Figures first{h.figures(), h.chart_values()};
    // The second run happens on the same page with the same inputs, so it also shows that no
    // random state is carried over from the first run into the next.
    ASSERT_TRUE(h.calculate());
    const Figures second{h.figures(), h.chart_values()};
    EXPECT_EQ(first, second);
    // Guards the comparison above, which would also hold if neither run had put any figures on the
    // page.
    EXPECT_NE(first.labels[0], "—");

    // With 3000 paths the chart already differs in length, so this check does not depend on single
    // values being different.
    h.whole("n_paths")->setValue(SMALL_RUN + 1000);  // other inputs, other figures
    ASSERT_TRUE(h.calculate());
    EXPECT_NE(h.chart_values(), first.chart);
}

TEST_F(EvPageTest, MissingSpotAndVolatilityFallBack) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // Only spot and volatility vary; days and strike stay at 45 and 90. Any difference between two
    // results therefore comes from those two fields.
    auto with = [](std::optional<double> spot, std::optional<double> iv) {
        Option o = ev_option(45, 90.0);
        o.spot_price = spot;
        o.implied_volatility = iv;
        return o;
    };
    // The reference run has a spot of 100, which is what the page derives for a strike of 90 when
    // the spot is missing: 90 / 0.9 = 100. A spot of 0 must count as missing as well.
    const Figures spot_from_strike = calculate_figures(with(100.0, 0.3));
    EXPECT_EQ(calculate_figures(with(std::nullopt, 0.3)), spot_from_strike);  // 90 / 0.9
    EXPECT_EQ(calculate_figures(with(0.0, 0.3)), spot_from_strike);
    // The counter-check: a real spot of 95 must be used as it is. Without it the test would pass
    // even if the page ignored the spot altogether.
    EXPECT_NE(calculate_figures(with(95.0, 0.3)), spot_from_strike);

    // The reference for a missing volatility is a run with 0.22 given explicitly; zero, NaN and no
    // value must all lead to it. NaN needs care because any ordered comparison with it is false,
    // so a test for values of zero or less would let it through.
    const Figures fallback_vol = calculate_figures(with(100.0, 0.22));
    EXPECT_EQ(calculate_figures(with(100.0, 0.0)), fallback_vol);
    EXPECT_EQ(calculate_figures(with(100.0, NaN)), fallback_vol);
    EXPECT_EQ(calculate_figures(with(100.0, std::nullopt)), fallback_vol);
    EXPECT_NE(calculate_figures(with(100.0, 0.4)), fallback_vol);
}

TEST_F(EvPageTest, WithoutRulesEveryPathExpires) {
    PageHarness h;
    h.use_test_options();
    h.whole("n_paths")->setValue(SMALL_RUN);
    // With stop and buyback off, and the exit mode still at its default without a maximum holding
    // time, expiry is the only way left for a path to end.
    h.find<QCheckBox>("evStopCheck")->setChecked(false);
    h.find<QCheckBox>("evBuybackCheck")->setChecked(false);
    ASSERT_TRUE(h.calculate());
    EXPECT_EQ(h.value("prob_by_reason"), "Stop: 0.0%, Buyback: 0.0%, Max time: 0.0%, Expiry: 100.0%");
    // No path was stopped, so there is no average loss to show. The number becomes a dash while
    // the unit stays, which sets it apart from the plain dash of a label that was never filled.
    EXPECT_EQ(h.value("avg_loss_given_stop"), "— $");
    const auto& bars = h.find<ExitContributionBarWidget>("evContributionBars")->contributions();
    // at() throws for a key that is not there, so a reason without paths must still be present
    // with a contribution of 0.
    EXPECT_EQ(bars.at("stop"), 0.0);
    EXPECT_EQ(bars.at("buyback"), 0.0);
}

TEST_F(EvPageTest, AnExpiredOptionIsReportedWithoutAWorker) {
    // An option that expires today, with 0 days left, counts as expired just like one that expired
    // two days ago.
    for (int days : {0, -2}) {
        PageHarness h;
        h.use_options({ev_option(days)});
        h.page.show();
        // The outcome is reported on this path too, although no worker is started, so callers can
        // wait for the end of a calculation in the same way.
        ASSERT_TRUE(h.calculate());
        EXPECT_EQ(h.page.worker(), nullptr) << days;
        // The message takes the place of the main figure and the other labels stay at their dash.
        // Chart and contributions stay hidden because there are no paths to draw.
        EXPECT_EQ(h.value("ev_mean"), "Option expired") << days;
        EXPECT_EQ(h.value("ev_median"), "—") << days;
        EXPECT_TRUE(h.box("evResultGroup")->isVisible()) << days;
        EXPECT_TRUE(h.box("evOptGroup")->isVisible()) << days;
        EXPECT_FALSE(h.box("evChartGroup")->isVisible()) << days;
        EXPECT_FALSE(h.box("evContributionGroup")->isVisible()) << days;
        EXPECT_TRUE(h.run_button()->isEnabled()) << days;
    }
}

TEST_F(EvPageTest, ACalculationFailureShowsItsOwnText) {
    PageHarness h;
    Option far = ev_option(45);
    far.expiry = add_days(today_local(), 365 * 41);  // longer than the engine's time grid allows
    h.use_options({ev_option(45), far});
    h.page.show();
    h.whole("n_paths")->setValue(SMALL_RUN);
    ASSERT_TRUE(h.calculate());
    // A good run comes first so that the labels hold real figures. The median is kept to show
    // later which labels a failure rewrites and which it leaves alone.
    const QString previous_median = h.value("ev_median");

    h.combo("evOptionCombo")->setCurrentIndex(1);
    // The catcher has to be in place before the failing run, since a message box that nobody
    // closes could block the test.
    MessageBoxCatcher boxes;
    ASSERT_TRUE(h.calculate());
    process_events_for(50);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Expected value – Error");
    EXPECT_EQ(boxes.seen[0].text, "Calculation failed.\n\nthe time grid has too many steps");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(h.value("ev_mean"), "Error");
    EXPECT_EQ(h.value("prob_by_reason"), "the time grid has too many steps");
    // A failure writes only the main figure and the reason line. The median label keeps its old
    // text even though another option has been chosen in between.
    EXPECT_EQ(h.value("ev_median"), previous_median);
    // The chart belongs to the earlier option, so it must not be visible next to the error. The
    // boxes with labels are shown, since the error text stands in them.
    EXPECT_FALSE(h.box("evChartGroup")->isVisible());
    EXPECT_TRUE(h.box("evRiskGroup")->isVisible());
    EXPECT_TRUE(h.run_button()->isEnabled());
    EXPECT_FALSE(h.progress()->isVisible());
}

TEST_F(EvPageTest, FiguresThatCannotBeShownAreReported) {
    PageHarness h;
    h.use_test_options();
    h.page.show();
    h.whole("n_paths")->setValue(SMALL_RUN);
    ASSERT_TRUE(h.calculate());
    const std::vector<double> chart = h.chart_values();

    // The map holds ev_mean alone, so the first figure found missing is ev_median, the one named
    // in the message below. The two chart values passed along with it must not reach the chart.
    ev::SummaryMap broken;  // a summary without its figures
    broken.push_back({"ev_mean", 1.0});
    MessageBoxCatcher boxes;
    // As the worker would deliver it.
    QMetaObject::invokeMethod(&h.page, "_on_finished", Qt::DirectConnection, Q_ARG(velmora::ev::SummaryMap, broken),
                              Q_ARG(std::vector<double>, std::vector<double>({1.0, 2.0})));
    // The slot was called directly and has already returned. This time is for the message box,
    // which may only come up once the event loop runs.
    process_events_for(50);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Expected value – Error");
    EXPECT_EQ(boxes.seen[0].text, "Result could not be displayed.\n\nthe summary has no figure 'ev_median'");
    EXPECT_EQ(h.value("ev_mean"), "Error");
    EXPECT_EQ(h.value("prob_by_reason"), "the summary has no figure 'ev_median'");
    // Unlike a failed calculation after a change of option, this leaves the chart visible: the
    // option is the same, so the earlier run still belongs to it.
    EXPECT_TRUE(h.box("evChartGroup")->isVisible());
    EXPECT_EQ(h.chart_values(), chart);  // the chart keeps the last good run
}

TEST_F(EvPageTest, LeavingThePageDuringARunDiscardsIt) {
    MainWindow w;
    w.show();
    test::test_mode_action(&w)->setChecked(true);
    test::sidebar(&w)->setCurrentRow(2);
    ExpectationValuePage* page = test::ev_page(&w);
    auto* button = page->findChild<QPushButton*>("evRunButton");
    auto* progress = page->findChild<QProgressBar*>("evProgress");
    // The page sits in a real window here, without the harness lookups, so the input is found by
    // the evParam property that the page sets on it.
    auto* n_paths = [&]() -> IntStepperInput* {
        for (auto* s : page->findChildren<IntStepperInput*>())
            if (s->property("evParam") == "n_paths") return s;
        return nullptr;
    }();
    ASSERT_NE(n_paths, nullptr);
    // Collects the figure labels by their name prefix. findChildren goes through the same widget
    // tree in the same order, so two calls can be compared position by position.
    auto figures = [&] {
        std::vector<QString> out;
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->objectName().startsWith("evValue_")) out.push_back(l->text());
        return out;
    };

    n_paths->setValue(SMALL_RUN);
    QSignalSpy shown(page, &ExpectationValuePage::outcome_shown);
    button->click();
    ASSERT_TRUE(shown.wait(120000));
    const std::vector<QString> previous = figures();

    // The upper limit of the path input makes the run long enough to be still going when the page
    // is left.
    n_paths->setValue(50000);
    button->click();
    ASSERT_NE(page->worker(), nullptr);
    // A QPointer turns null when its object is deleted. The check below can therefore accept
    // either a deleted worker or a stopped one without touching freed memory.
    QPointer<EVWorker> worker = page->worker();
    test::sidebar(&w)->setCurrentRow(0);  // hides the page
    // The run has to be given up while the page is being hidden, not at some later time, so the
    // page is idle as soon as the sidebar call returns.
    EXPECT_EQ(page->worker(), nullptr);
    EXPECT_TRUE(worker.isNull() || !worker->isRunning());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(progress->isVisible());
    // Gives a result that was already queued by the worker time to arrive. The count must stay at
    // 1, the outcome of the first run, and the figures must still be the earlier ones.
    process_events_for(300);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(figures(), previous);

    // Coming back must show the earlier results with an idle page: the discarded run leaves no
    // trace, neither a disabled button nor a hidden chart.
    test::sidebar(&w)->setCurrentRow(2);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(page->findChild<QGroupBox*>("evChartGroup")->isVisible());
    EXPECT_EQ(figures(), previous);
}

// In a window too small for inputs and results, Calculate scrolls the page to its results and the
// status line says how the run ended, for figures and for a failure.
TEST_F(EvPageTest, AfterARunThePageScrollsToTheResultsAndTheStatusLineSaysSo) {
    Option far = ev_option(45);
    far.expiry = add_days(today_local(), 365 * 41);  // longer than the engine's time grid allows
    // Both ways a run can end go through the same steps and differ only in the option and in the
    // status text expected for it.
    const struct {
        const char* name;
        Option option;
        QString status;
    } cases[] = {
        {"figures", ev_option(45), "Expected value of " + ui::option_display_name(ev_option(45)) + " calculated."},
        {"failure", far, "Expected value not calculated: the time grid has too many steps"},
    };
    for (const auto& c : cases) {
        MainWindow w;
        // The size is small enough that inputs and results do not fit together. The test relies on
        // that and checks it below through the scroll bar's maximum.
        w.resize(1280, 720);
        w.show();
        auto portfolio = std::make_shared<Portfolio>();
        portfolio->positions.push_back(make_position(std::make_shared<Option>(c.option), 1));
        w.state()->set_working_set(portfolio);
        test::sidebar(&w)->setCurrentRow(2);
        ExpectationValuePage* page = test::ev_page(&w);
        // A scroll area places its widget inside a viewport, so the area itself is the page's
        // grandparent. Another container in between would make the cast return null.
        auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr) << c.name;
        for (auto* s : page->findChildren<IntStepperInput*>())
            if (s->property("evParam") == "n_paths") s->setValue(SMALL_RUN);
        // The layout must be finished before the scroll position is read. Starting from 0 is what
        // proves that a later position above 0 comes from the run.
        process_events_for(50);
        EXPECT_EQ(area->verticalScrollBar()->value(), 0) << c.name;
        MessageBoxCatcher boxes;
        QSignalSpy shown(page, &ExpectationValuePage::outcome_shown);
        page->findChild<QPushButton*>("evRunButton")->click();
        // wait() only reports signals that arrive after it is called. An outcome already sent
        // during the click would be missed, so the spy's list is checked first.
        ASSERT_TRUE(!shown.isEmpty() || shown.wait(120000)) << c.name;
        process_events_for(50);
        EXPECT_EQ(w.statusBar()->currentMessage(), c.status) << c.name;
        // The first result (the chart, else the figures) at the view's top, not the inputs.
        QGroupBox* results = page->findChild<QGroupBox*>("evChartGroup");
        // After a failure the chart is hidden, and the figures box with the error text is then the
        // first result on the page.
        if (!results->isVisible()) results = page->findChild<QGroupBox*>("evResultGroup");
        ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << c.name << ": the page fits without scrolling";
        EXPECT_GT(area->verticalScrollBar()->value(), 0) << c.name;
        // Converts the top of the results box into viewport coordinates, where 0 is the upper edge
        // of the visible part and a negative value means that it was scrolled out of view.
        const int top = results->mapTo(area->viewport(), QPoint(0, 0)).y();
        EXPECT_GE(top, 0) << c.name;
        EXPECT_LT(top, area->viewport()->height() / 2) << c.name;
        // At the view's top, unless the page ends before it could get there.
        const QScrollBar* bar = area->verticalScrollBar();
        // A top of 12 passes at once. A top of 150 passes only if the bar is at its maximum,
        // because then there is no page left below to scroll further.
        EXPECT_TRUE(top <= NEAR_TOP_PX || bar->value() == bar->maximum()) << c.name << ": " << top;
    }
}

TEST_F(EvPageTest, ClosingTheWindowDuringARunEndsTheWorker) {
    // The window is held by a pointer so that the test can destroy it before its own end and look
    // at the worker afterwards.
    auto w = std::make_unique<MainWindow>();
    w->show();
    test::test_mode_action(&*w)->setChecked(true);
    test::sidebar(&*w)->setCurrentRow(2);
    for (auto* s : test::ev_page(&*w)->findChildren<IntStepperInput*>())
        if (s->property("evParam") == "n_paths") s->setValue(50000);
    test::ev_page(&*w)->findChild<QPushButton*>("evRunButton")->click();
    QPointer<EVWorker> worker = test::ev_page(&*w)->worker();
    ASSERT_FALSE(worker.isNull());
    w->close();
    // Closing must already stop the thread. Destroying a QThread that is still running aborts the
    // program, so the window may not be deleted before this holds.
    EXPECT_TRUE(worker.isNull() || !worker->isRunning());
    w.reset();  // no running thread may be left behind
    // The pointer becomes null only when the worker object has been deleted, so this shows that it
    // goes with the window at the latest.
    EXPECT_TRUE(worker.isNull());
}

TEST_F(EvPageTest, WindowAndCommandLineAgree) {
    PageHarness h;
    h.use_test_options();  // the page's first option is the command line's --test-option 0
    h.whole("n_paths")->setValue(SMALL_RUN);
    // Drift and buyback are moved away from their defaults so that agreement also covers the
    // passing on of inputs, not only two sets of equal defaults.
    h.decimal("drift_pct")->setValue(3.5);
    h.find<QCheckBox>("evBuybackCheck")->setChecked(false);
    ASSERT_TRUE(h.calculate());

    QTemporaryDir dir;
    const QString pnl_path = dir.filePath("pnl.txt");
    // The arguments repeat the inputs set on the page. The seed has to be the one the page uses,
    // or the paths and with them all figures would differ.
    const test::CliResult r = test::cli({"ev", "--test-option", "0", "--n-paths", QString::number(SMALL_RUN),
                                         "--drift-pct", "3.5", "--buyback-enabled", "false", "--seed", "42", "--pnl",
                                         pnl_path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject summary = r.json();

    QFile f(pnl_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<double> cli_pnl;
    // A newline at the end of the file leaves an empty last piece after the split. It would be
    // read as 0 and add a path that does not exist, so empty pieces are skipped.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) cli_pnl.push_back(line.toDouble());
    // The values are compared exactly and in order, so the file must hold enough digits to give
    // back the same doubles and must be sorted as the chart is.
    EXPECT_EQ(h.chart_values(), cli_pnl);

    struct Row {
        const char* key;
        bool amount;  // else a fraction
    };
    const Row rows[] = {{"ev_mean", true},          {"ev_median", true},         {"worst_case", true},
                        {"var_95", true},           {"var_99", true},            {"cvar_95", true},
                        {"cvar_99", true},          {"std_dev", true},           {"avg_loss_given_stop", true},
                        {"prob_profit", false},     {"prob_breakeven", false},   {"expected_return_margin", false},
                        {"expected_return_annualized", false}, {"prob_itm_at_expiry", false}};
    for (const Row& row : rows) {
        const QJsonValue v = summary.value(row.key);
        const std::optional<double> number = v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
        const QString expected = row.amount ? ui::amount_text(number) : ui::fraction_text(number);
        EXPECT_EQ(h.value(row.key), expected) << row.key;
    }
    const QJsonObject shares = summary.value("prob_by_reason").toObject();
    // The shares are fractions and are shown in percent with one decimal, so 0.25 becomes "25.0%".
    // The order of the four reasons is fixed by the text, not by the JSON object.
    EXPECT_EQ(h.value("prob_by_reason"),
              QStringLiteral("Stop: %1%, Buyback: %2%, Max time: %3%, Expiry: %4%")
                  .arg(ui::fixed_text(shares.value("stop").toDouble() * 100, 1),
                       ui::fixed_text(shares.value("buyback").toDouble() * 100, 1),
                       ui::fixed_text(shares.value("max_time").toDouble() * 100, 1),
                       ui::fixed_text(shares.value("expiry").toDouble() * 100, 1)));
}

TEST_F(EvPageTest, ALanguageSwitchRewritesTheFiguresOnThePage) {
    PageHarness h;
    h.use_test_options();
    h.whole("n_paths")->setValue(SMALL_RUN);
    ASSERT_TRUE(h.calculate());
    const QString english = h.value("prob_by_reason");
    ASSERT_TRUE(english.startsWith("Stop: "));
    i18n::set_language("de");
    h.page.retranslate_ui();
    // The expected German text is made from the English one by exchanging the words only. The
    // numbers must therefore stay the same, which shows that the last result is rewritten and not
    // calculated anew. "Stop" is the same in both languages.
    EXPECT_EQ(h.value("prob_by_reason"),
              QString(english).replace("Buyback", "Rückkauf").replace("Max time", "Max. Zeit").replace("Expiry", "Verfall"));
    EXPECT_EQ(h.find<QGroupBox>("evChartGroup")->title(), "Monte Carlo: Ergebnis über Simulationsläufe (aufsteigend)");
}

// The chosen option stays chosen while the set still holds it (a return to the page, a language
// switch, a new scan with the same contract), and the figures on the page always belong to the
// option shown: choosing another one clears them.
TEST_F(EvPageTest, TheChosenOptionStaysAndFiguresBelongToTheOptionShown) {
    PageHarness h;
    h.use_options({ev_option(30, 50.0), ev_option(30, 55.0), ev_option(30, 60.0)});
    // The last option, with strike 60, is chosen because it can be told from the default selection
    // and moves to another position in the next set.
    h.combo("evOptionCombo")->setCurrentIndex(2);
    h.whole("n_paths")->setValue(SMALL_RUN);
    ASSERT_TRUE(h.calculate());
    const std::vector<QString> figures = h.figures();
    ASSERT_NE(figures[0], "—");

    h.page._refresh_options_from_source();  // what a return to the page does
    EXPECT_EQ(h.combo("evOptionCombo")->currentIndex(), 2);
    EXPECT_EQ(h.figures(), figures);
    // The page is never shown in this test, so isVisible would be false throughout. isVisibleTo
    // asks whether the box would appear if the page were shown.
    EXPECT_TRUE(h.box("evResultGroup")->isVisibleTo(&h.page));

    // A new scan: the same contract comes back with other options before it.
    h.use_options({ev_option(30, 45.0), ev_option(30, 60.0), ev_option(30, 50.0)});
    // Strike 60 has moved from position 2 to position 1. The selection has to follow the contract
    // itself; keeping the old index would land on strike 50.
    EXPECT_EQ(h.combo("evOptionCombo")->currentIndex(), 1);
    EXPECT_EQ(h.figures(), figures) << "the same option: its figures stay";

    // Another option: figures of the one before go.
    h.combo("evOptionCombo")->setCurrentIndex(0);
    EXPECT_FALSE(h.box("evResultGroup")->isVisibleTo(&h.page));
    EXPECT_FALSE(h.box("evChartGroup")->isVisibleTo(&h.page));

    // A set without the chosen option: the first is chosen, and no figures stand under it.
    h.combo("evOptionCombo")->setCurrentIndex(1);
    // A new run for strike 60 puts figures back on the page. Without it the boxes would already be
    // hidden and the check after the next change of set would prove nothing.
    ASSERT_TRUE(h.calculate());
    EXPECT_TRUE(h.box("evResultGroup")->isVisibleTo(&h.page));
    h.use_options({ev_option(30, 70.0), ev_option(30, 75.0)});
    // Strike 60 is not in the new set. Index 0 is the fallback, and since that is another contract
    // the figures must go even though the user chose nothing.
    EXPECT_EQ(h.combo("evOptionCombo")->currentIndex(), 0);
    EXPECT_FALSE(h.box("evResultGroup")->isVisibleTo(&h.page));
}

// Choosing another option while a calculation runs drops it: its figures would stand under the
// wrong option.
TEST_F(EvPageTest, ChoosingAnotherOptionDuringARunDropsIt) {
    PageHarness h;
    h.use_options({ev_option(30, 50.0), ev_option(30, 55.0)});
    // A long run at the upper limit, so that it is still going when the selection changes.
    h.whole("n_paths")->setValue(50000);
    QSignalSpy shown(&h.page, &ExpectationValuePage::outcome_shown);
    h.run_button()->click();
    ASSERT_NE(h.page.worker(), nullptr);
    h.combo("evOptionCombo")->setCurrentIndex(1);
    // The run is dropped within the change of selection itself, so there is no moment at which its
    // result could be shown under the second option.
    EXPECT_EQ(h.page.worker(), nullptr);
    EXPECT_TRUE(h.run_button()->isEnabled());
    process_events_for(300);
    // No outcome is reported for a dropped run, even after time for late signals. Code that waits
    // for outcome_shown must therefore not expect one after a change of option.
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(h.box("evResultGroup")->isVisibleTo(&h.page));
}
