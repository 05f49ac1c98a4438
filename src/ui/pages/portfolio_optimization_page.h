// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 1 of the window, where a put seller works every day: the scanner settings with the Scan
// button, the optimization settings, the options overview (option chart, options table, option
// detail) and the portfolio overview (portfolio chart, optimized portfolios, metrics, positions).
// It runs the scan and the optimization on their workers behind the modal progress dialog and
// keeps the manual portfolio ("Custom") in step across chart, table, lists and metrics.
//
// The page reads and writes the window's shared state only through the WindowState it is given,
// and follows the state's signals: a new working set, new results or a new scan report from
// anywhere (its own runs, the quick optimization, a session file) show here.

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"
#include "core/scanner/ib_scan_summary.h"
#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/tws_client.h"
#include "core/session/session.h"
#include "core/support/message.h"
#include "ui/pages/ticker_history_source.h"
#include "ui/widgets/record_metatypes.h"

class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;

namespace velmora {

namespace ui {
class WrappingGrid;
}

class IvHistoryChart;
class MainTileGroupBox;
class OptimizationSettingsWidget;
class OptimizedPortfolioListWidget;
class ParetoChart;
class PortfolioListWidget;
class PortfolioMetricsWidget;
class PortfolioParetoChart;
class PortfolioTableWidget;
class RunController;
class RunWorker;
class ScannerSettingsTile;
class SingleViewWidget;
class WindowState;

class PortfolioOptimizationPage : public QWidget {
    Q_OBJECT
public:
    explicit PortfolioOptimizationPage(WindowState* state, QWidget* parent = nullptr);
    ~PortfolioOptimizationPage() override;

    // Upper tiles exactly half the stacked widget's width (at least 300); the lower tiles at most
    // half beside each other, or the whole width one above the other where half would cut their
    // content. Does nothing unless the page is current.
    void _update_portfolio_page_max_widths();
    bool lower_tiles_stacked() const { return lower_stacked_; }
    // The page became current: tile widths, and results shared by another run are shown.
    void page_shown();
    void retranslate_ui();
    // Settings › TWS Connection.
    void show_tws_connection_dialog();
    // Asks for a file and writes the options table there as CSV.
    void export_options_csv();
    // Writes the options table, as sorted on screen, to `path`; the error text, empty on success.
    QString export_options_csv_to(const QString& path) const;
    // The scanner inputs as a scan would take them now (the positions page's rolls keep to their
    // window of days).
    ScanParameters scanner_inputs() const;
    // The scan's client time base; tests run the real waits time-scaled.
    void set_scan_client_options(const tws::TwsClientOptions& options) { scan_client_options_ = options; }

    // Session files (portfolio_page_session.cpp).
    // The page's part of a session: scanner and optimization inputs, working set, manual
    // portfolio, active option, results with recommendation and choice, scan summary and log.
    void collect_session(Session& session) const;
    // Shows a session's part as the page had it; its records become the state's.
    void restore_session(const Session& session);

signals:
    // The portfolio shown (manual, optimized or recommended), with its name, for the risk dialog.
    void risk_requested(const std::vector<velmora::PositionPtr>& positions, const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The runs' results, as their workers deliver them.
    void _on_ib_scanned(const velmora::PortfolioPtr& portfolio, const std::optional<velmora::Message>& error,
                        const std::optional<QString>& status, const std::optional<velmora::ScanSummary>& summary);
    void _on_optimization_finished(const std::vector<velmora::OptimizedPortfolioPtr>& portfolios,
                                   const std::optional<velmora::Message>& error);

private:
    // Layout (portfolio_optimization_page.cpp, portfolio_page_layout.cpp).
    void _build_layout();
    QWidget* _build_options_overview_tile();
    QWidget* _build_portfolio_overview_tile();
    void _wire();
    void _on_testmode_toggled(bool state);
    // Beside each other when `half` holds both lower tiles' content, else stacked at the `full`
    // width; the option detail goes below the table where even that is too narrow.
    void _arrange_lower_tiles(int half, int full);
    // Both lower splitters take their shares from their content at their next real width.
    void _share_lower_splitters();
    // The option detail as tall as its rows at its width.
    void _fit_detail_height();

    // Scan workflow (portfolio_page_scan.cpp).
    void scan_ib();
    void _scan_testmode();
    // The status line follows the scan's progress while it runs.
    void _follow_scan_progress(RunWorker* worker);
    // Makes a set of options the working set (options without delta are left out).
    void _apply_portfolio(const PortfolioPtr& portfolio);
    void _update_scan_report(const PortfolioPtr& portfolio, const std::optional<ScanSummary>& summary,
                             const Message& source = Message{MessageCode::ReportSourceIbScan});
    void _show_scan_report_dialog();
    // The state's working set or scan report changed: table, charts, tiles and the log's link.
    void _show_working_set();
    void _show_scan_report_link();

    // Manual portfolio and active option (portfolio_page_manual.cpp).
    void _on_option_selected(const PositionPtr& position);
    void _on_add_to_portfolio(const PositionPtr& position);
    void _on_table_add_requested(int row);
    void _on_table_selection_changed();
    void _on_portfolio_item_clicked(const PositionPtr& position);
    void _on_portfolio_remove_requested(const PositionPtr& position);
    void _add_position_to_portfolio(const PositionPtr& position);
    std::vector<PositionPtr> _get_current_displayed_positions() const;
    void _refresh_chart_colors();
    static bool _option_matches(const Position& a, const Position& b);
    bool _showing_manual_portfolio() const;
    // The detail view shows the option (null: none), with its ticker's volatility context and chart.
    void _show_option_detail(const PositionPtr& position);
    void _update_manual_metrics();
    double _max_capital() const;

    // Optimization run (portfolio_page_optimization.cpp).
    void _run_optimization();
    void _on_optimized_portfolio_selected(const std::optional<PortfolioSelection>& value);
    void _on_portfolio_chart_clicked(const PortfolioSelection& value);
    void _refresh_portfolio_chart();
    OptimizedPortfolioPtr _build_custom_portfolio() const;
    // The state's shared results become this page's results: list, chart, portfolio tile.
    void _show_shared_results();
    // `net_return`: the portfolio's annualized return on capital after fees, as list and chart show it.
    // The chosen portfolio's metrics and positions (none for a front's header line).
    void _show_chosen_positions();
    void _show_positions(const std::vector<PositionPtr>& positions, std::optional<double> max_margin,
                         std::optional<double> net_return);
    void _keep_selection_after_rebuild();
    // The manual portfolio becomes the chosen one: list entry, panels and chart marker.
    void _show_manual_portfolio();
    std::optional<double> _manual_return() const;
    // Why a run that ended without an error found no portfolio, as the command line says it.
    QString _empty_result_diagnosis() const;

    // Portfolio risk (portfolio_page_risk.cpp): the "Risk…" button at the foot of the portfolio
    // tile asks for the risk of the portfolio shown.
    void _build_risk_action();
    void _retranslate_risk_action();
    void _on_risk_clicked();

    // How long scan results and scan failures stay in the status bar.
    static constexpr int SCAN_STATUS_TIMEOUT_MS = 20000;

    WindowState* state_;
    tws::TwsClientOptions scan_client_options_;
    RunController* scan_run_ = nullptr;
    RunController* optimization_run_ = nullptr;
    // What the last optimization run was given, for the diagnosis of an empty result.
    PortfolioPtr run_options_;
    std::optional<OptimizationSettings> run_settings_;

    // Tiles and the widgets in them.
    ScannerSettingsTile* _config_group = nullptr;
    MainTileGroupBox* _optimization_settings_group = nullptr;
    OptimizationSettingsWidget* optimization_settings = nullptr;
    MainTileGroupBox* _options_overview_group = nullptr;
    ParetoChart* pareto_chart = nullptr;
    PortfolioTableWidget* portfolio_table = nullptr;
    SingleViewWidget* single_view = nullptr;
    IvHistoryChart* iv_chart = nullptr;
    TickerHistorySource ticker_history_;
    MainTileGroupBox* _portfolio_overview_group = nullptr;
    PortfolioParetoChart* portfolio_pareto_chart = nullptr;
    QLabel* _portfolios_label = nullptr;
    OptimizedPortfolioListWidget* portfolio_selector = nullptr;
    PortfolioMetricsWidget* portfolio_metrics = nullptr;
    QGroupBox* _selected_options_group = nullptr;
    PortfolioListWidget* portfolio_list = nullptr;
    QPushButton* risk_btn = nullptr;

    QScrollArea* scroll_area_ = nullptr;
    QBoxLayout* lower_row_ = nullptr;
    bool lower_stacked_ = false;
    QSplitter* options_splitter_ = nullptr;
    QSplitter* portfolio_splitter_ = nullptr;
    QScrollArea* detail_area_ = nullptr;
    // The optimization settings' stepper grid, wrapped when its tile is narrow.
    std::unique_ptr<ui::WrappingGrid> _settings_grid;
};

}  // namespace velmora
