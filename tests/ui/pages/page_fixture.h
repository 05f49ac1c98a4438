// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window for page tests: English, no stored TWS settings, helpers to drive the portfolio
// page and wait for its workers.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>

#include <functional>
#include <memory>

#include "core/model/data_provider.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "core/support/tws_settings.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/window_state.h"
#include "ui/charts/pareto_chart.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/sortable_portfolio_proxy.h"
#include "ui/ui_lookup.h"
#include "ui/window_parts.h"

namespace velmora::test {

inline bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The TWS connection the window's next scan uses: the simulator on loopback.
inline void store_connection(int port, int client_id) {
    QSettings s;
    s.setValue("tws/host", "127.0.0.1");
    s.setValue("tws/port", port);
    s.setValue("tws/client_id", client_id);
    s.sync();
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests close windows; the application must not take that as the end of the program.
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings().remove(i18n::SETTINGS_KEY);
        QSettings().remove(TWS_SETTINGS_GROUP);
        i18n::initialize(resource_path("i18n"));
        window = std::make_unique<MainWindow>();
        page = test::portfolio_page(window.get());
        state = window->state();
        test::sidebar(window.get())->setCurrentRow(1);
    }
    void TearDown() override {
        window.reset();
        i18n::set_language("en");
        apply_qt_translations("en");  // the menu switch installs Qt's catalogue too
        QSettings().remove(TWS_SETTINGS_GROUP);
    }

    // Presses Scan and waits until the result has been applied (the button is enabled again).
    void scan() {
        test::scan_button(page)->click();
        ASSERT_TRUE(wait_until([&] { return test::scan_button(page)->isEnabled(); }, 60000)) << "the scan did not end";
    }
    void scan_test_data() {
        test::test_mode_action(window.get())->setChecked(true);
        scan();
    }
    void optimize() {
        QPushButton* button = test::settings_panel(page)->optimize_btn;
        button->click();
        ASSERT_TRUE(wait_until([&] { return button->isEnabled(); }, 60000)) << "the optimization did not end";
    }
    QString status() const { return window->statusBar()->currentMessage(); }
    // The progress dialog of the scan or optimization going on, or null.
    OptimizationProgressDialog* progress_dialog() const { return shown_progress_dialog(window.get()); }
    int table_rows() const { return test::options_table(page)->proxy() ? test::options_table(page)->proxy()->rowCount() : 0; }

    std::unique_ptr<MainWindow> window;
    PortfolioOptimizationPage* page = nullptr;
    WindowState* state = nullptr;
};

}  // namespace velmora::test
