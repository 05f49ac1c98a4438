// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 1 of the window, where a put seller works every day: the scanner settings with the Scan
// button, the optimization settings, the options overview (option chart, options table, option
// detail) and the portfolio overview (portfolio chart, optimized portfolios, metrics, positions).
// It runs the scan and the optimization on their workers behind the modal progress dialog and
// keeps the manual portfolio ("Custom") in step across chart, table, lists and metrics.
//
// The page reads and writes the window's shared state only through the WindowState it is given.
// Other parts of the program hand it options and results through _apply_portfolio,
// _update_scan_report and the state's shared_results_changed signal.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/models.h"
#include "core/scanner/ib_scan_summary.h"
#include "core/scanner/tws/tws_client.h"
#include "core/session/session.h"
#include "core/support/message.h"
#include "ui/widgets/record_metatypes.h"

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QThread;

namespace velmora {

namespace ui {
class WrappingGrid;
}

class ClickableLabel;
class DoubleStepperInput;
class IntStepperInput;
class MainTileGroupBox;
class OptimizationProgressDialog;
class OptimizationSettingsWidget;
class OptimizationWorker;
class OptimizedPortfolioListWidget;
class ParetoChart;
class PortfolioListWidget;
class PortfolioMetricsWidget;
class PortfolioParetoChart;
class PortfolioTableWidget;
class SingleViewWidget;
class WindowState;

inline constexpr int _MAIN_TILE_CONTENT_MARGINS = 9;
inline constexpr int _PARETO_CHART_MIN_HEIGHT = 180;
// Room for a handful of rows in the options table and for every metric beside the lists.
inline constexpr int LOWER_PANES_MIN_HEIGHT = 250;
// How long scan results and scan failures stay in the status bar.
inline constexpr int SCAN_STATUS_TIMEOUT_MS = 20000;

class PortfolioOptimizationPage : public QWidget {
    Q_OBJECT
public:
    explicit PortfolioOptimizationPage(WindowState* state, QWidget* parent = nullptr);
    // Stops a running scan or optimization and waits for it, so closing the window never leaves
    // a thread behind.
    ~PortfolioOptimizationPage() override;

    // --- Called by the window.
    // Upper tiles exactly half the stacked widget's width (at least 300); the lower tiles at most
    // half beside each other, or the whole width one above the other where half would cut their
    // content.
    void _update_portfolio_page_max_widths();
    bool lower_tiles_stacked() const { return lower_stacked_; }
    // The page became current: tile widths, and results shared by another run are shown.
    void _on_page_shown();
    void retranslate_ui();
    void _on_testmode_toggled(bool state);
    void _show_tws_connection_dialog();
    // Asks for a file and writes the options table there as CSV.
    void export_options_csv();
    // The error text, empty on success.
    QString _export_options_csv_to(const QString& path) const;
    void stop_workers();

    // --- Scan workflow.
    void scan_ib();
    void _scan_testmode();
    std::vector<std::string> _parse_tickers() const;
    // Makes a set of options the working set (options without delta are left out); also used
    // by the quick optimization.
    void _apply_portfolio(const PortfolioPtr& portfolio);
    void _update_scan_report(const Portfolio& portfolio, const std::optional<ScanSummary>& summary,
                             const Message& source = Message{MessageCode::ReportSourceIbScan});
    void _show_scan_report_dialog();
    void _on_ib_scanned(const PortfolioPtr& portfolio, const std::optional<Message>& error,
                        const std::optional<QString>& status);

    // --- Manual portfolio and active option.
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

    // --- Optimization run.
    void _run_optimization();
    void _on_optimization_finished(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                   const std::optional<Message>& error);
    void _on_optimized_portfolio_selected(const std::optional<PortfolioSelection>& value);
    void _on_portfolio_chart_clicked(const PortfolioSelection& value);
    void _refresh_portfolio_chart();
    OptimizedPortfolioPtr _build_custom_portfolio() const;
    // The state's shared results become this page's results: list, chart, portfolio tile.
    void _show_shared_results();

    // --- Session files (portfolio_page_session.cpp).
    // The page's part of a session: scanner and optimization inputs, working set, manual
    // portfolio, active option, results with recommendation and choice, scan summary and log.
    void collect_session(Session& session) const;
    // Shows a session's part as the page had it; its records become the state's.
    void restore_session(const Session& session);
    // --- Portfolio risk (portfolio_page_risk.cpp).
    // The "Risk…" button at the foot of the portfolio tile asks for the risk of the portfolio shown.
    void _build_risk_action();
    void _on_risk_clicked();

    // The scan's client time base; tests run the real waits time-scaled.
    tws::TwsClientOptions scan_client_options;

    // Widgets.
    QLineEdit* tickers_edit = nullptr;
    IntStepperInput* min_days_spin = nullptr;
    IntStepperInput* max_days_spin = nullptr;
    DoubleStepperInput* lower_moneyness_spin = nullptr;
    DoubleStepperInput* upper_moneyness_spin = nullptr;
    DoubleStepperInput* min_return_spin = nullptr;
    IntStepperInput* min_open_interest_spin = nullptr;
    DoubleStepperInput* min_premium_spin = nullptr;
    DoubleStepperInput* min_strike_spin = nullptr;
    DoubleStepperInput* max_strike_spin = nullptr;
    DoubleStepperInput* bid_ask_spread_spin = nullptr;
    QPushButton* scan_ib_btn = nullptr;
    QPushButton* risk_btn = nullptr;
    ClickableLabel* scan_report_label = nullptr;
    MainTileGroupBox* _config_group = nullptr;
    MainTileGroupBox* _optimization_settings_group = nullptr;
    OptimizationSettingsWidget* optimization_settings = nullptr;
    MainTileGroupBox* _options_overview_group = nullptr;
    ParetoChart* pareto_chart = nullptr;
    PortfolioTableWidget* portfolio_table = nullptr;
    SingleViewWidget* single_view = nullptr;
    MainTileGroupBox* _portfolio_overview_group = nullptr;
    PortfolioParetoChart* portfolio_pareto_chart = nullptr;
    QLabel* _portfolios_label = nullptr;
    OptimizedPortfolioListWidget* portfolio_selector = nullptr;
    PortfolioMetricsWidget* portfolio_metrics = nullptr;
    QGroupBox* _selected_options_group = nullptr;
    PortfolioListWidget* portfolio_list = nullptr;

    // The running or last scan worker (live or test data), and the optimization worker.
    QThread* ib_worker = nullptr;
    OptimizationWorker* optimization_worker = nullptr;
    QPointer<OptimizationProgressDialog> scan_progress_dialog;
    QPointer<OptimizationProgressDialog> optimization_progress_dialog;

signals:
    // The portfolio shown (manual, optimized or recommended), with its name, for the risk dialog.
    void risk_requested(const std::vector<velmora::PositionPtr>& positions, const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A text key (the English text) with its German default, or a lookup key with its English default.
    using TextPair = std::pair<QString, QString>;
    struct ScannerLabelInfo {
        QWidget* column;
        TextPair caption;
        TextPair tooltip;
    };

    void _build_layout();
    QWidget* _build_scanner_tile();
    QWidget* _build_options_overview_tile();
    QWidget* _build_portfolio_overview_tile();
    void _wire();
    QWidget* _scanner_column(QWidget* input, const TextPair& caption, const TextPair& tooltip);
    bool _showing_manual_portfolio() const;
    // `net_return`: the portfolio's annualized return on capital after fees, as list and chart show it.
    void _show_positions(const std::vector<PositionPtr>& positions, std::optional<double> max_margin,
                         std::optional<double> net_return);
    void _keep_selection_after_rebuild();
    // The manual portfolio becomes the chosen one: list entry, panels and chart marker.
    void _show_manual_portfolio();
    std::optional<double> _manual_return() const;
    void _update_manual_metrics();
    void _open_scan_dialog(const QString& title, const QString& message);
    void _cancel_scan();
    void _close_scan_dialog();
    void _cancel_optimization();
    // Why a run that ended without an error found no portfolio, as the command line says it.
    QString _empty_result_diagnosis() const;
    // Asks the running scan and optimization to stop, without waiting for them.
    void _request_stop();
    double _max_capital() const;
    // Beside each other when `half` holds both lower tiles' content, else stacked at the `full`
    // width; the option detail goes below the table where even that is too narrow.
    void _arrange_lower_tiles(int half, int full);
    // Both lower splitters take their shares from their content at their next real width.
    void _share_lower_splitters();
    // The option detail as tall as its rows at its width.
    void _fit_detail_height();

    WindowState* state_;
    QScrollArea* scroll_area_ = nullptr;
    QBoxLayout* lower_row_ = nullptr;
    bool lower_stacked_ = false;
    QSplitter* options_splitter_ = nullptr;
    QSplitter* portfolio_splitter_ = nullptr;
    QScrollArea* detail_area_ = nullptr;
    // Cancel was pressed: the run's result, whatever it is, leaves the page as it was.
    bool scan_cancelled_ = false;
    bool optimization_cancelled_ = false;
    // The stepper grids of the two upper tiles, wrapped when a tile is narrow.
    std::unique_ptr<ui::WrappingGrid> _scanner_grid;
    std::unique_ptr<ui::WrappingGrid> _settings_grid;
    std::vector<ScannerLabelInfo> _scanner_label_infos;
};

}  // namespace velmora
