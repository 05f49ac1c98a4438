// SPDX-License-Identifier: GPL-3.0-or-later
// Timing of the expected-value page, driven offscreen as a user drives it: the largest run the page
// allows (50,000 paths, one year to expiry, default rules) from the click on Calculate to the figures
// painted, how often the window thread ran and the busy indicator was painted meanwhile, and how
// long hiding the page blocks when it ends such a run. Prints one line per figure.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/model/date.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/workers/ev_worker.h"

using namespace velmora;

namespace {

constexpr int REPEATS = 5;
constexpr int LARGEST_RUN = 50000;
constexpr int TICK_MS = 10;
constexpr double TARGET_MS = 500.0;

// User plus system time of the whole process, so the work of all its threads is counted, not just
// the window thread's.
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts paint events of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Only watches: the base class returns false, so the event still reaches the widget.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(o, e);
    }
};

// Takes a copy, so sorting leaves the caller's order alone. Five values give the third smallest,
// an even count the upper of the middle two. The vector must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    i18n::initialize(resource_path("i18n"));

    // Declared before the page, which is given a pointer to it, so that it is destroyed after the
    // page.
    WindowState state;
    Option one_year;
    one_year.ticker = "KO";
    one_year.strike = 95.0;
    one_year.expiry = add_days(today_local(), 365);
    one_year.option_type = "put";
    one_year.premium = 6.2;
    one_year.spot_price = 100.0;
    one_year.implied_volatility = 0.25;
    auto options = std::make_shared<Portfolio>();
    options->positions.push_back(make_position(std::make_shared<Option>(one_year), 1));
    // The working set has to be in place before the page refreshes its options from it below.
    state.set_working_set(options);

    ExpectationValuePage page(&state);
    page.resize(1500, 1000);
    page.show();
    page._refresh_options_from_source();
    // The steppers are told apart by their evParam property; only the path count is changed, the
    // other inputs keep their defaults.
    for (auto* s : page.findChildren<IntStepperInput*>())
        if (s->property("evParam") == "n_paths") s->setValue(LARGEST_RUN);
    // Both widgets are found by object name, so a rename in the page must be repeated here:
    // findChild() returns null for a name it doesn't find.
    auto* button = page.findChild<QPushButton*>("evRunButton");
    auto* progress = page.findChild<QProgressBar*>("evProgress");
    PaintCounter progress_paints;
    progress->installEventFilter(&progress_paints);
    app.processEvents();

    std::printf("largest run: %d paths, 365 days, default rules; %d repeats\n", LARGEST_RUN, REPEATS);
    std::vector<double> to_signal, to_painted, max_gap, ticks_per_s, indicator_paints, cpu_per_wall, cpu_ms;
    for (int i = 0; i < REPEATS; ++i) {
        QElapsedTimer clock;
        QElapsedTimer since_tick;
        double gap = 0.0;
        int ticks = 0;
        // The timer fires only while the window thread's event loop runs, so a blocked thread
        // shows up as a late tick. The gap includes the interval itself: an idle loop reads about
        // 10 ms, not 0, and a block of 80 ms reads at least 80.
        QTimer ticker;
        ticker.setInterval(TICK_MS);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, double(since_tick.nsecsElapsed()) / 1e6);
            since_tick.restart();
            ++ticks;
        });
        progress_paints.paints = 0;
        // The spy must be connected before the click, and the counter reset, so that they cover
        // this run alone.
        QSignalSpy shown(&page, &ExpectationValuePage::outcome_shown);
        const double c0 = cpu_seconds();
        clock.start();
        since_tick.start();
        ticker.start();
        button->click();
        // wait() runs the event loop until the signal comes or two minutes pass. That is what lets
        // the ticker fire and the indicator paint while the run is computed.
        shown.wait(120000);
        const double signal_ms = double(clock.nsecsElapsed()) / 1e6;
        // grab() renders synchronously without returning to the event loop, so its time is in the
        // painted figure but not in the longest pause or the tick count.
        page.grab();  // every widget painted with the new figures and chart
        const double painted_ms = double(clock.nsecsElapsed()) / 1e6;
        ticker.stop();
        const double cpu = cpu_seconds() - c0;
        to_signal.push_back(signal_ms);
        to_painted.push_back(painted_ms);
        max_gap.push_back(gap);
        // Ticks are divided by the time to the signal, the span in which they could fire: 40 ticks
        // in 400 ms are 100 per second.
        ticks_per_s.push_back(ticks / (signal_ms / 1e3));
        indicator_paints.push_back(progress_paints.paints);
        // Average number of cores kept busy: 1.6 s of processor time in 0.4 s of wall time gives
        // 4.
        cpu_per_wall.push_back(cpu / (painted_ms / 1e3));
        cpu_ms.push_back(cpu * 1e3);
    }
    std::printf("  click -> figures painted       median %8.1f ms  best %8.1f ms  (target < %.0f ms)\n",
                median(to_painted), *std::min_element(to_painted.begin(), to_painted.end()), TARGET_MS);
    std::printf("  click -> outcome signal        median %8.1f ms  best %8.1f ms\n", median(to_signal),
                *std::min_element(to_signal.begin(), to_signal.end()));
    std::printf("  window thread: longest pause   median %8.1f ms  (timer every %d ms, %.0f ticks/s)\n",
                median(max_gap), TICK_MS, median(ticks_per_s));
    std::printf("  busy indicator paints per run  median %8.0f\n", median(indicator_paints));
    std::printf("  process cpu time per run       median %8.1f ms\n", median(cpu_ms));
    std::printf("  process cpu / wall             median %8.2f  (machine has %d cores; below that, others use them)\n",
                median(cpu_per_wall), QThread::idealThreadCount());

    std::vector<double> hide_ms;
    for (int i = 0; i < REPEATS; ++i) {
        // The previous round hid the page, so it is shown and painted again before the next click.
        page.show();
        app.processEvents();
        button->click();
        QElapsedTimer pause;
        // Serves events for 100 ms, so that the run gets going and the hide falls in the middle of
        // it.
        pause.start();
        while (pause.elapsed() < 100) app.processEvents(QEventLoop::AllEvents, 5);
        // Asked before hide(), because hiding ends the run and the answer would be lost. The
        // worker pointer may be null.
        const bool running = page.worker() && page.worker()->isRunning();
        QElapsedTimer clock;
        clock.start();
        page.hide();
        hide_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Such a round still counts in the figures below although it stopped nothing, so this note
        // tells the reader to discount it.
        if (!running) std::printf("  (run %d had ended before the page was hidden)\n", i);
    }
    std::printf("  hide during the run blocks     median %8.1f ms  worst %8.1f ms\n", median(hide_ms),
                *std::max_element(hide_ms.begin(), hide_ms.end()));
    // The target is only printed for comparison; missing it does not change the exit code.
    return 0;
}
