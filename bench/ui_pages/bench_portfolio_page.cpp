// SPDX-License-Identifier: GPL-3.0-or-later
// Times the portfolio page as a user meets it, offscreen: a test-mode Scan until the 100 options
// are in table, chart, detail view and status line, and Optimize at the panel's defaults until
// the fronts and the recommendation are shown. Each figure is measured twice: until the page
// has applied the result, and until the window has also been painted with it.
//
//   build/bin/bench_portfolio_page [repeats]

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/main_window.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/window_state.h"
#include "ui/velmora_application.h"
#include "ui/widgets/optimization_settings_widget.h"

using namespace velmora;

namespace {

struct Figures {
    std::vector<double> applied, painted;
};

// Clicks `button`, runs the event loop until it is enabled again (the result has arrived and
// been applied), then paints the whole window.
void time_click(MainWindow& window, QPushButton* button, Figures& out) {
    QElapsedTimer t;
    t.start();
    button->click();
    while (!button->isEnabled()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    out.applied.push_back(t.nsecsElapsed() / 1e6);
    (void)window.grab();
    out.painted.push_back(t.nsecsElapsed() / 1e6);
}

void print(const char* name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %7.1f ms   min %7.1f ms   max %7.1f ms   (n=%zu)\n", name, ms[ms.size() / 2], ms.front(),
                ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never touch the user's settings.
    QTemporaryDir settings_dir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
    QCoreApplication::setOrganizationName("VelmoraBench");
    QCoreApplication::setApplicationName("VelmoraBench");
    VelmoraApplication app(argc, argv);
    i18n::initialize(resource_path("i18n"));
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    MainWindow window;
    window.show();
    window.findChild<QListWidget*>("sidebar")->setCurrentRow(1);
    window.findChild<QAction*>("testModeAction")->setChecked(true);
    auto* scan_button = window.findChild<QPushButton*>("scanIbButton");
    auto* optimize_button = window.findChild<QPushButton*>("optimizeButton");
    QCoreApplication::processEvents();

    Figures scan, optimize;
    time_click(window, scan_button, scan);  // warm-up: first layout of the tiles
    time_click(window, optimize_button, optimize);
    scan = {};
    optimize = {};
    for (int i = 0; i < repeats; ++i) {
        time_click(window, scan_button, scan);
        time_click(window, optimize_button, optimize);
    }
    const auto& set = window.state()->all_portfolio();
    std::printf("test-mode scan: %zu options; optimize: %zu portfolios\n", set ? set->positions.size() : 0,
                window.state()->optimized_portfolios().size());
    print("Scan (test mode), applied", scan.applied);
    print("Scan (test mode), painted", scan.painted);
    print("Optimize (defaults), applied", optimize.applied);
    print("Optimize (defaults), painted", optimize.painted);
    std::printf("last status: %s\n", qPrintable(window.statusBar()->currentMessage()));
    return 0;
}
