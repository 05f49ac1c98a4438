// SPDX-License-Identifier: GPL-3.0-or-later
// Wall time of the charts' redraws against their speed targets, headless (offscreen unless a
// platform is set):   build/bin/bench_ui_charts [repeats]
// A redraw is the chart's update call plus the repaint of the widget it queues.

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "chart_samples.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "optimizer/timing.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/pareto_chart.h"
#include "ui/charts/portfolio_pareto_chart.h"

using namespace velmora;

namespace {

constexpr int DEFAULT_REPEATS = 30;
// The names in the case table spell out 500, and 300 for three fronts of PORTFOLIOS_PER_FRONT, so
// changing a count means changing those strings too.
constexpr int OPTION_COUNT = 500;
constexpr int PORTFOLIOS_PER_FRONT = 100;
constexpr double REDRAW_TARGET_MS = 30.0;
// The charts' place on the portfolio page: the top of a wide tile.
constexpr int CHART_WIDTH = 1200;
constexpr int CHART_HEIGHT = 450;

struct Case {
    const char* name;
    std::function<void()> run;
    double target_ms;  // 0: shown for comparison only
};

// sendEvent() handles the move before it returns, which is why the event can live on the stack.
// The global position is derived from the local one so that the two agree.
void move_mouse(QWidget* widget, QPointF to) {
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi() gives 0 for text that is not a number, and max() turns that into one run, so the
    // median has at least one sample.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_REPEATS;
    i18n::initialize(resource_path("i18n"));

    const PortfolioPtr options = bench::marked_options(OPTION_COUNT);
    // Needs at least eight options. The active one, index 3, is among the eight shown.
    const std::vector<PositionPtr> shown(options->positions.begin(), options->positions.begin() + 8);
    const PositionPtr active = options->positions[3];
    ParetoChart option_chart;
    option_chart.resize(CHART_WIDTH, CHART_HEIGHT);
    option_chart.show();
    option_chart.update_portfolio(options, shown, active);

    // The list is interleaved by front, so index = 3 * i + rank - 1: entry 4 is "Front 2 - 2",
    // entry 10 "Front 2 - 4" and entry 30 "Front 1 - 11".
    const std::vector<OptimizedPortfolioPtr> fronts = bench::three_fronts(PORTFOLIOS_PER_FRONT);
    // A copy, so that halving its delta from -1.04 to -0.52 leaves the front's own entry as it
    // was.
    const OptimizedPortfolioPtr custom = std::make_shared<OptimizedPortfolio>(*fronts[4]);
    custom->total_delta *= 0.5;
    PortfolioParetoChart portfolio_chart;
    portfolio_chart.resize(CHART_WIDTH, CHART_HEIGHT);
    portfolio_chart.show();
    portfolio_chart.update_portfolios(fronts, PortfolioSelection{fronts[10]}, custom, fronts[30]);
    // The first show, layout and paint happen here and stay out of the timed runs.
    app.processEvents();

    ChartPlot* option_plot = option_chart.plot();
    const ParetoChart::Point& a = option_chart.points()[0];
    const ParetoChart::Point& b = option_chart.points()[1];
    bool at_a = false;
    // The lambdas capture main's locals by reference and run in this order. The update and hover
    // cases end with an event loop turn because their repaint is queued; the replot cases need
    // none, since rpImmediateRefresh repaints within the call.
    const Case cases[] = {
        {"option chart: update_portfolio, 500 options",
         [&] {
             option_chart.update_portfolio(options, shown, active);
             app.processEvents();
         },
         REDRAW_TARGET_MS},
        {"option chart: replot only, 500 options",
         [&] { option_plot->replot(QCustomPlot::rpImmediateRefresh); }, 0.0},
        {"portfolio chart: update_portfolios, 300 in 3 fronts",
         [&] {
             portfolio_chart.update_portfolios(fronts, PortfolioSelection{fronts[10]}, custom, fronts[30]);
             app.processEvents();
         },
         REDRAW_TARGET_MS},
        {"portfolio chart: replot only, 300 in 3 fronts",
         [&] { portfolio_chart.plot()->replot(QCustomPlot::rpImmediateRefresh); }, 0.0},
        {"option chart: hover move between two points",
         [&] {
             // Flipping the target makes each run a real change of position, starting with a.
             at_a = !at_a;
             const auto& p = at_a ? a : b;
             move_mouse(option_plot, option_plot->to_pixel(p.x, p.y));
             app.processEvents();
         },
         0.0},
    };

    std::printf("chart redraws at %dx%d, median of %d runs\n", CHART_WIDTH, CHART_HEIGHT, repeats);
    std::printf("%-54s %10s %10s  %s\n", "case", "median ms", "target ms", "");
    bool all_met = true;
    for (const Case& c : cases) {
        const double ms = bench::median_ms(c.run, repeats);
        // A target of 0 counts as met, so comparison rows can't affect the exit code.
        const bool met = c.target_ms <= 0.0 || ms < c.target_ms;
        all_met = all_met && met;
        if (c.target_ms > 0.0)
            std::printf("%-54s %10.2f %10.0f  %s\n", c.name, ms, c.target_ms, met ? "ok" : "MISSED");
        else
            std::printf("%-54s %10.2f %10s\n", c.name, ms, "-");
    }
    // Hover is the last case, so its box should still be up here. If it isn't, the moves hit no
    // point and their time means nothing, hence the failure whatever the targets say.
    if (!option_plot->info_box()->visible()) {
        std::printf("the hover rows did not show the info box\n");
        return 1;
    }
    return all_met ? 0 : 1;
}
