// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the time from the Optimize click (test mode, capital 50,000, default weights) to the
// three boxes and both charts painted, and the weight triangle's paint time while dragging.
// Run it under a real display (Xvfb) or with QT_QPA_PLATFORM=offscreen.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <qcustomplot.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/model/data_provider.h"
#include "core/portfolio/quick_optimization.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/main_window.h"
#include "ui/workers/quick_optimization_worker.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/widgets/triangle_weight_widget.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the real window and the core and prints how long they take. click_to_results clicks the
// Optimize button and pumps the event loop until the page is idle and repainted; it returns the
// wall times and leaves the CPU times in cpu_ms, so main reads cpu_ms after it. main then times
// the core call alone with the same capital, and triangle_paint drags across the weight triangle
// frame by frame. Samples are reduced to a median and a worst value by stats.
constexpr int CLICK_RUNS = 9;
constexpr int PAINT_FRAMES = 600;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process (GUI and worker threads): on a loaded machine the wall time
// also counts the time other programs held the cores.
double process_cpu_ms() {
    // This clock adds up the time of the process's threads, so with several busy cores the
    // difference can exceed the wall time. 2 s and 500,000,000 ns give 2500 ms.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Stats {
    double median = 0, worst = 0;
};

// Takes a copy because it sorts. The list must not be empty. Nine values give the fifth as the
// median; with an even count such as 600 the upper of the two middle values is taken.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

std::vector<double> cpu_ms;

Stats click_to_results(MainWindow& w) {
    auto* page = w.findChild<QuickOptimizationPage*>("quickOptimizationPage");
    std::vector<double> ms;
    // Counts from 0 to CLICK_RUNS inclusive: ten clicks, of which run 0 is left out of the figures
    // and nine remain.
    for (int run = 0; run <= CLICK_RUNS; ++run) {
        const auto start = Clock::now();
        const double cpu_start = process_cpu_ms();
        QTest::mouseClick(page->findChild<QPushButton*>("quickOptimizeButton"), Qt::LeftButton);
        const double started = ms_since(start);
        std::atomic<double> worker_done{0};
        auto* worker = w.findChild<QuickOptimizationWorker*>("quickOptimizationWorker");
        // The direct connection runs the lambda in the emitting thread, so the time does not
        // include a wait for the GUI event loop; the value is atomic because two threads may touch
        // it.
        QObject::connect(worker, &QuickOptimizationWorker::finished, worker, [&] { worker_done = ms_since(start); },
                         Qt::DirectConnection);
        double shown = 0;
        auto shown_conn = QObject::connect(w.state(), &WindowState::shared_results_changed, [&] { shown = ms_since(start); });
        while (page->is_optimizing()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // On screen: the window is painted with the new boxes and charts.
        QCoreApplication::processEvents();
        // repaint() paints before it returns, whereas update() would queue the painting and leave
        // it out of the time.
        w.repaint();
        const double t = ms_since(start);
        if (run > 0) cpu_ms.push_back(process_cpu_ms() - cpu_start);
        // The lambda refers to start and shown, which end with this pass, so it must be
        // disconnected before the next click.
        QObject::disconnect(shown_conn);
        if (run > 0)
            std::printf("  run %d: worker started %.1f, worker finished %.1f, results built %.1f, painted %.1f ms\n", run,
                        started, worker_done.load(), shown, t);
        if (page->result_boxes().size() != 3 || page->findChildren<QCustomPlot*>().size() != 2) {
            std::fprintf(stderr, "unexpected result: %zu boxes\n", page->result_boxes().size());
            return {};
        }
        if (run > 0) ms.push_back(t);  // the first run warms caches
    }
    return stats(ms);
}

Stats triangle_paint(TriangleWeightWidget& triangle) {
    std::vector<double> ms;
    const auto& g = *triangle.triangle_corners();
    QTest::mousePress(&triangle, Qt::LeftButton, {}, g.top.toPoint());
    for (int i = 0; i < PAINT_FRAMES; ++i) {
        const double f = double(i) / PAINT_FRAMES;
        // The point travels as f grows: half a base width beside the top corner at f = 0, a
        // quarter of the width beside the middle of the left edge at f = 0.5.
        const QPointF p = g.top + f * (g.bottom_left - g.top) + (1 - f) * 0.5 * (g.bottom_right - g.bottom_left);
        const auto start = Clock::now();
        QMouseEvent move(QEvent::MouseMove, p, triangle.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        // sendEvent delivers at once, so no moves are merged in the queue and each frame handles
        // one move.
        QApplication::sendEvent(&triangle, &move);
        triangle.repaint();
        ms.push_back(ms_since(start));
    }
    QTest::mouseRelease(&triangle, Qt::LeftButton, {}, g.top.toPoint());
    return stats(ms);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    i18n::initialize(resource_path("i18n"));
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) std::fprintf(stderr, "window not exposed; figures are offscreen\n");
    w.findChild<QAction*>("testModeAction")->setChecked(true);
    w.findChild<QLineEdit*>("quickCapitalEdit")->setText("$ 50000");

    const Stats click = click_to_results(w);
    std::printf("click to three boxes and two charts painted (test mode, $50,000): median %.1f ms, worst %.1f ms "
                "over %d runs (target < 300 ms)\n",
                click.median, click.worst, CLICK_RUNS);

    const Stats cpu = stats(cpu_ms);
    std::printf("  of which process CPU time (all threads): median %.1f ms, worst %.1f ms\n", cpu.median, cpu.worst);

    Portfolio options;
    for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    std::vector<double> core_ms;
    for (int i = 0; i < CLICK_RUNS; ++i) {
        const auto start = Clock::now();
        run_quick_optimization(options, 50000, TopsisWeights{0.333, 0.333, 0.334});
        core_ms.push_back(ms_since(start));
    }
    std::printf("  the core call alone (run_quick_optimization): median %.1f ms\n", stats(core_ms).median);

    const Stats paint = triangle_paint(*w.findChild<TriangleWeightWidget*>("quickWeightTriangle"));
    // A median of 4 ms is printed as 250 frames/s.
    std::printf("triangle drag step (move event + synchronous repaint): median %.3f ms, worst %.3f ms over %d frames "
                "-> %.0f frames/s at the median (target >= 60)\n",
                paint.median, paint.worst, PAINT_FRAMES, 1000.0 / paint.median);
    return 0;
}
