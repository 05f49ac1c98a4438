// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs through the whole window that a test needs before it looks at the pages, each awaited to
// its end: a scan and an optimization of the test data, an expected value, the test book.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

#include "ui/main_window.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/positions_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/window_parts.h"

namespace velmora::test {

inline constexpr int WINDOW_RUN_WAIT_MS = 120000;
inline constexpr int PORTFOLIO_ROW = 1;
inline constexpr int EV_ROW = 2;
inline constexpr int POSITIONS_ROW = 3;

inline bool run_ended(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < WINDOW_RUN_WAIT_MS) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Scans the test data (test mode on), puts the table's first `added` options into the manual
// portfolio and optimizes.
inline ::testing::AssertionResult scan_and_optimize(MainWindow& w, int added) {
    sidebar(&w)->setCurrentRow(PORTFOLIO_ROW);
    PortfolioOptimizationPage* page = portfolio_page(&w);
    scan_button(page)->click();
    if (!run_ended([&] { return scan_button(page)->isEnabled(); })) return ::testing::AssertionFailure() << "the scan did not end";
    for (int row = 0; row < added; ++row) add_from_table(page, row);
    QPushButton* optimize = settings_panel(page)->optimize_btn;
    optimize->click();
    if (!run_ended([&] { return optimize->isEnabled(); }))
        return ::testing::AssertionFailure() << "the optimization did not end";
    return ::testing::AssertionSuccess();
}

// Calculates the expected value of the page's option with `paths` paths.
inline ::testing::AssertionResult calculate_expected_value(MainWindow& w, int paths) {
    sidebar(&w)->setCurrentRow(EV_ROW);
    for (auto* stepper : ev_page(&w)->findChildren<IntStepperInput*>())
        if (stepper->property("evParam") == "n_paths") stepper->setValue(paths);
    QSignalSpy shown(ev_page(&w), &ExpectationValuePage::outcome_shown);
    w.findChild<QPushButton*>("evRunButton")->click();
    if (shown.isEmpty() && !shown.wait(WINDOW_RUN_WAIT_MS))
        return ::testing::AssertionFailure() << "the expected value did not come";
    return ::testing::AssertionSuccess();
}

// Loads the account's book (the test book in test mode) on the positions page.
inline ::testing::AssertionResult load_test_book(MainWindow& w) {
    sidebar(&w)->setCurrentRow(POSITIONS_ROW);
    QPushButton* load = load_positions_button(positions_page(&w));
    load->click();
    if (!run_ended([&] { return load->isEnabled() && w.state()->account_book(); }))
        return ::testing::AssertionFailure() << "the book did not load";
    return ::testing::AssertionSuccess();
}

}  // namespace velmora::test
