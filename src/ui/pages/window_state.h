// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state the three pages share: the working set of scanned options, the manual portfolio,
// the optimization results with their recommendation and the last scan report. The main window
// owns one and hands it to each page; pages change it only on the GUI thread and announce
// changes through its signals, so no page reaches into another or into the window.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "core/model/models.h"
#include "core/scanner/ib_scan_summary.h"

class QAction;
class QStatusBar;

namespace velmora {

class WindowState : public QObject {
    Q_OBJECT
public:
    WindowState(QAction* testmode_action, QStatusBar* status, QObject* parent = nullptr);

    PortfolioPtr _all_portfolio;
    std::vector<PositionPtr> _selected_positions;
    PositionPtr _active_position;
    std::vector<OptimizedPortfolioPtr> _shared_optimized_portfolios;
    std::vector<OptimizedPortfolioPtr> _optimized_portfolios;
    std::optional<PortfolioSelection> _selected_optimized = PortfolioSelection{CustomPortfolioChoice{}};
    OptimizedPortfolioPtr _recommended_portfolio;
    std::optional<QString> _last_scan_report;
    // The summary the last report was built from, and when the working set was loaded (UTC);
    // both are kept in session files.
    std::optional<ScanSummary> _last_scan_summary;
    std::optional<QDateTime> _scan_time;

    // Owned by the window; the pages read the check and report to the user through them.
    QAction* const testmode_action;
    QStatusBar* const status;

    bool test_mode() const;

    // A scan, an optimization or a quick optimization runs behind its progress dialog: until it
    // ends the window takes no input except File › Exit, closing, and the dialog's Cancel. The
    // runs say when they begin and end; the window listens.
    void begin_run();
    void end_run();
    bool run_active() const { return runs_ > 0; }

signals:
    void run_active_changed(bool active);
    // The window closes while a run goes: every run is asked to stop at once.
    void stop_runs_requested();
    // A new working set was applied (after a scan or a quick optimization).
    void working_set_changed();
    // Results shared by a finished optimization run or quick optimization.
    void shared_results_changed();
    // An option was added to the manual portfolio, raised or taken out of it.
    void manual_portfolio_changed();

private:
    int runs_ = 0;
};

}  // namespace velmora
