// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/portfolio_optimization_page.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/model/data_provider.h"
#include "core/model/setting_ranges.h"
#include "core/support/i18n.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/iv_history_chart.h"
#include "ui/charts/pareto_chart.h"
#include "ui/charts/portfolio_pareto_chart.h"
#include "ui/pages/scanner_settings_tile.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/sortable_portfolio_proxy.h"
#include "ui/widgets/table_csv.h"
#include "ui/widgets/wrapping_grid.h"
#include "ui/workers/ib_scan_worker.h"
#include "ui/workers/optimization_worker.h"
#include "ui/pages/run_controller.h"

namespace velmora {

namespace {

// Lays out the scanner, optimization, options and portfolio tiles, connects them to the shared
// window state and fits them to the width at hand. The constructor makes the two run controllers,
// then the widgets, then the connections, each step using objects from the ones before. Changes of
// the working set, scan report, test mode and shared results arrive as signals of WindowState, and
// the page answers by showing its data again. Resizes and changes in a tile's content lead to
// _update_portfolio_page_max_widths, which fixes the tile widths before the lower tiles and the
// wrapping grids are arranged. The CSV export reads the table's proxy.
constexpr int PARETO_CHART_MIN_HEIGHT = 180;
// Room for a handful of rows in the options table and for every metric beside the lists.
constexpr int LOWER_PANES_MIN_HEIGHT = 250;
constexpr int PAGE_MARGIN = 16;
constexpr int PAGE_SPACING = 12;
constexpr int ROW_SPACING = 12;
constexpr int GRID_SPACING = 12;
constexpr int MIN_TILE_WIDTH = 300;
constexpr int MIN_GRID_COLUMNS = 2;
// Room for a stepper's buttons and its widest usual value ("10.00 %", "$ 50000.00").
constexpr int SCANNER_MIN_COLUMN_WIDTH = 140;
constexpr int SETTINGS_MIN_COLUMN_WIDTH = 165;
constexpr int PORTFOLIOS_COLUMN_SPACING = 3;
constexpr int PORTFOLIOS_LABEL_MIN_HEIGHT = 20;
constexpr int POSITIONS_LIST_MIN_HEIGHT = 20;
// Starting widths in the order the panes are added: the table and the detail view here, then the
// portfolio list, the metrics and the selected options below. QSplitter scales them to the width
// it really has, as far as the panes' minimum widths allow, so they act as proportions rather than
// fixed pixels.
const QList<int> OPTIONS_SPLITTER_SIZES{500, 200};
const QList<int> PORTFOLIO_SPLITTER_SIZES{170, 220, 220};
// Fixed, the same in both languages unless the one-language option is on.
QString selected_options_title() {
    return i18n::fixed_german("portfolio.selected_options", "Selected options", "Ausgewählte Optionen");
}

void set_tile_margins(QLayout* layout) {
    constexpr int m = MainTileGroupBox::CONTENT_MARGINS;
    layout->setContentsMargins(m, m, m, m);
}

}  // namespace

PortfolioOptimizationPage::PortfolioOptimizationPage(WindowState* state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName("portfolioOptimizationPage");
    setProperty("workPage", "true");
    // Scan and optimization each get a controller of their own, so one can run or be cancelled
    // without the signals of the other. _wire connects to both, so they have to exist before it is
    // called.
    scan_run_ = new RunController(state_, this, this);
    optimization_run_ = new RunController(state_, this, this);
    _build_layout();
    _wire();
    _build_risk_action();
    // Test mode switched on before the page was built: it catches up.
    if (state_->test_mode()) _on_testmode_toggled(true);
}

// Defaulted here, where WrappingGrid is a complete type, which the smart pointer in _settings_grid
// needs in order to delete it.
PortfolioOptimizationPage::~PortfolioOptimizationPage() = default;

// ---------------------------------------------------------------------------------------------
// Layout

void PortfolioOptimizationPage::_build_layout() {
    // A window too low for the tiles scrolls them instead of squeezing their texts over each other.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_area_ = new QScrollArea(this);
    scroll_area_->setFrameShape(QFrame::NoFrame);
    scroll_area_->setWidgetResizable(true);
    // The viewport gets narrower when the vertical scroll bar appears, although the page itself
    // keeps its size. resizeEvent would miss that, so eventFilter watches the viewport.
    scroll_area_->viewport()->installEventFilter(this);
    auto* content = new QWidget;
    content->setProperty("workPage", "true");
    scroll_area_->setWidget(content);
    outer->addWidget(scroll_area_);

    auto* page_layout = new QVBoxLayout(content);
    page_layout->setContentsMargins(PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN);
    page_layout->setSpacing(PAGE_SPACING);

    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(ROW_SPACING);
    _config_group = new ScannerSettingsTile(this);
    // The alignment keeps the tile at its own height and at the top instead of stretching it to
    // the height of its neighbour.
    upper->addWidget(_config_group, 1, Qt::AlignTop | Qt::AlignLeft);

    _optimization_settings_group =
        new MainTileGroupBox(i18n::tr("Optimization Settings", "Optimierungseinstellungen"), this);
    _optimization_settings_group->setObjectName("optimizationSettingsGroup");
    _optimization_settings_group->setSizePolicy(_optimization_settings_group->sizePolicy().horizontalPolicy(),
                                                QSizePolicy::Expanding);
    auto* settings_layout = new QVBoxLayout(_optimization_settings_group);
    set_tile_margins(settings_layout);
    optimization_settings = new OptimizationSettingsWidget(settings_layout, this);
    // The settings widget puts its content into settings_layout, and the first grid found there is
    // the one that wraps with the width. If there is none, _settings_grid stays empty and the
    // width rule skips it.
    for (int i = 0; i < settings_layout->count(); ++i)
        if (auto* grid = qobject_cast<QGridLayout*>(settings_layout->itemAt(i)->layout())) {
            _settings_grid = std::make_unique<ui::WrappingGrid>(grid);
            break;
        }
    // Hidden at first, like the two overview tiles, so an empty page shows only the scanner
    // settings.
    _optimization_settings_group->setVisible(false);
    upper->addWidget(_optimization_settings_group, 1, Qt::AlignTop | Qt::AlignLeft);
    page_layout->addLayout(upper, 0);

    // Side by side where half the page holds each tile's content, else one above the other.
    lower_row_ = new QBoxLayout(QBoxLayout::LeftToRight);
    lower_row_->setContentsMargins(0, 0, 0, 0);
    lower_row_->setSpacing(ROW_SPACING);
    lower_row_->addWidget(_build_options_overview_tile(), 1);
    lower_row_->addWidget(_build_portfolio_overview_tile(), 1);
    lower_row_->addStretch();  // a tile alone stays in its column instead of drifting to the middle
    page_layout->addLayout(lower_row_, 1);
    // These are the tiles eventFilter compares with. A further tile whose content should affect
    // the widths has to be added both here and there.
    for (QWidget* tile : {static_cast<QWidget*>(_config_group), static_cast<QWidget*>(_optimization_settings_group),
                          static_cast<QWidget*>(_options_overview_group), static_cast<QWidget*>(_portfolio_overview_group)})
        tile->installEventFilter(this);
}

QWidget* PortfolioOptimizationPage::_build_options_overview_tile() {
    _options_overview_group = new MainTileGroupBox(i18n::tr("Options Overview", "Optionsübersicht"), this);
    _options_overview_group->setObjectName("optionsOverviewGroup");
    auto* layout = new QVBoxLayout(_options_overview_group);
    set_tile_margins(layout);

    // Made without a parent; adding it to the layout makes the tile its parent, which then also
    // deletes it. The same goes for the other widgets below that are created this way.
    pareto_chart = new ParetoChart;
    pareto_chart->setObjectName("optionParetoChart");
    // The larger value wins: a chart that needs 210 pixels to be readable gets 210, one that needs
    // 150 gets 180.
    pareto_chart->setMinimumHeight(std::max(PARETO_CHART_MIN_HEIGHT, pareto_chart->plot()->readable_min_height()));
    pareto_chart->setSizePolicy(pareto_chart->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    layout->addWidget(pareto_chart, 1);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("optionsBottomSplitter");
    splitter->setStyleSheet("QSplitter#optionsBottomSplitter { background-color: #ffffff; }");
    // A pane cannot be dragged down to nothing; it stops at its minimum width.
    splitter->setChildrenCollapsible(false);
    portfolio_table = new PortfolioTableWidget;
    portfolio_table->setObjectName("portfolioTable");
    portfolio_table->setMinimumHeight(LOWER_PANES_MIN_HEIGHT);
    // Ticker to Ann. Return always in sight; the detail view takes the rest.
    portfolio_table->set_min_visible_columns(PortfolioTableModel::ANN_RETURN + 1);
    single_view = new SingleViewWidget;
    iv_chart = new IvHistoryChart;
    single_view->set_chart(iv_chart);
    splitter->addWidget(portfolio_table);
    // The detail view keeps the width of its captions and values beside the table (or goes below
    // it, _arrange_lower_tiles); its area never scrolls down: its height, which follows its width,
    // counts in the page, which scrolls instead of squeezing the charts above it.
    auto* detail_scroll = new QScrollArea;
    detail_scroll->setFrameShape(QFrame::NoFrame);
    detail_scroll->setWidgetResizable(true);
    detail_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detail_scroll->setWidget(single_view);
    // The height of a horizontal scroll bar is added because such a bar takes its room from the
    // viewport. With the vertical bar switched off, the last lines of the detail view would be cut
    // off without it.
    detail_scroll->setMinimumHeight(single_view->minimumSizeHint().height() +
                                    detail_scroll->horizontalScrollBar()->sizeHint().height());
    // The height the detail view needs depends on its width, so each resize of this viewport makes
    // eventFilter call _fit_detail_height.
    detail_scroll->viewport()->installEventFilter(this);
    detail_area_ = detail_scroll;
    splitter->addWidget(detail_scroll);
    splitter->setSizes(OPTIONS_SPLITTER_SIZES);
    options_splitter_ = splitter;
    layout->addWidget(splitter, 1);

    // Hidden apart from its tile, so the tile can show the table without the chart. page_shown
    // makes the chart visible again once there are optimized portfolios and options.
    pareto_chart->setVisible(false);
    _options_overview_group->setVisible(false);
    return _options_overview_group;
}

QWidget* PortfolioOptimizationPage::_build_portfolio_overview_tile() {
    _portfolio_overview_group = new MainTileGroupBox(i18n::tr("Portfolio Overview", "Portfolioübersicht"), this);
    _portfolio_overview_group->setObjectName("portfolioOverviewGroup");
    auto* layout = new QVBoxLayout(_portfolio_overview_group);
    set_tile_margins(layout);

    portfolio_pareto_chart = new PortfolioParetoChart;
    portfolio_pareto_chart->setObjectName("portfolioParetoChart");
    // At least as tall as the left axis's caption is long, which is more than the usual minimum.
    portfolio_pareto_chart->setMinimumHeight(
        std::max(PARETO_CHART_MIN_HEIGHT, portfolio_pareto_chart->plot()->readable_min_height()));
    portfolio_pareto_chart->setSizePolicy(portfolio_pareto_chart->sizePolicy().horizontalPolicy(),
                                          QSizePolicy::Expanding);
    layout->addWidget(portfolio_pareto_chart, 1);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("portfolioBottomSplitter");
    // Each pane keeps the width its longest line and its figures need.
    splitter->setChildrenCollapsible(false);
    // Set on the splitter as a whole, so it holds for all three panes, whereas the options tile
    // sets it on the table.
    splitter->setMinimumHeight(LOWER_PANES_MIN_HEIGHT);
    auto* portfolios_frame = new QFrame;
    portfolios_frame->setStyleSheet("padding: 0; margin: 0;");
    auto* portfolios_layout = new QVBoxLayout(portfolios_frame);
    portfolios_layout->setContentsMargins(0, 0, 0, 0);
    portfolios_layout->setSpacing(PORTFOLIOS_COLUMN_SPACING);
    portfolios_layout->setAlignment(Qt::AlignTop);
    _portfolios_label = new QLabel(i18n::tr("portfolio.portfolios", "Portfolios"));
    _portfolios_label->setObjectName("portfoliosSectionTitle");
    // Taken from the label's own font and made bold; the box of the selected options gets the same
    // font, so the two headings match.
    QFont bold = _portfolios_label->font();
    bold.setBold(true);
    _portfolios_label->setFont(bold);
    _portfolios_label->setStyleSheet("margin: 0; padding: 0;");
    // With the Maximum policy the label grows no taller than its size hint, and the list below,
    // added with a stretch of 1, takes the rest of the height.
    _portfolios_label->setSizePolicy(_portfolios_label->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    _portfolios_label->setMinimumHeight(PORTFOLIOS_LABEL_MIN_HEIGHT);
    portfolios_layout->addWidget(_portfolios_label);
    portfolio_selector = new OptimizedPortfolioListWidget;
    portfolio_selector->setObjectName("portfolioSelectorList");
    portfolios_layout->addWidget(portfolio_selector, 1);
    splitter->addWidget(portfolios_frame);

    portfolio_metrics = new PortfolioMetricsWidget;
    portfolio_metrics->setObjectName("portfolioMetrics");
    splitter->addWidget(portfolio_metrics);

    _selected_options_group = new QGroupBox(selected_options_title());
    _selected_options_group->setObjectName("selectedOptionsGroup");
    _selected_options_group->setFont(bold);
    auto* positions_layout = new QVBoxLayout(_selected_options_group);
    positions_layout->setContentsMargins(0, 0, 0, 0);
    portfolio_list = new PortfolioListWidget;
    portfolio_list->setObjectName("portfolioOptionsList");
    portfolio_list->setMinimumHeight(POSITIONS_LIST_MIN_HEIGHT);
    positions_layout->addWidget(portfolio_list);
    splitter->addWidget(_selected_options_group);
    splitter->setSizes(PORTFOLIO_SPLITTER_SIZES);
    portfolio_splitter_ = splitter;
    layout->addWidget(splitter, 1);

    _portfolio_overview_group->setVisible(false);
    return _portfolio_overview_group;
}

// Connects the widgets to the page's slots, and the page to the window state and the run
// controllers. It runs once, from the constructor: a second call would connect everything twice
// and each action would then be carried out twice.
void PortfolioOptimizationPage::_wire() {
    connect(_config_group, &ScannerSettingsTile::scan_requested, this, &PortfolioOptimizationPage::scan_ib);
    connect(_config_group, &ScannerSettingsTile::report_requested, this,
            &PortfolioOptimizationPage::_show_scan_report_dialog);
    connect(pareto_chart, &ParetoChart::position_clicked, this, &PortfolioOptimizationPage::_on_option_selected);
    connect(pareto_chart, &ParetoChart::position_add_requested, this, &PortfolioOptimizationPage::_on_add_to_portfolio);
    connect(portfolio_table, &PortfolioTableWidget::position_add_requested, this,
            &PortfolioOptimizationPage::_on_table_add_requested);
    connect(portfolio_list, &PortfolioListWidget::position_selected, this,
            &PortfolioOptimizationPage::_on_portfolio_item_clicked);
    connect(portfolio_list, &PortfolioListWidget::position_remove_requested, this,
            &PortfolioOptimizationPage::_on_portfolio_remove_requested);
    connect(optimization_settings, &OptimizationSettingsWidget::optimize_requested, this,
            &PortfolioOptimizationPage::_run_optimization);
    connect(portfolio_selector, &OptimizedPortfolioListWidget::portfolio_selected, this,
            &PortfolioOptimizationPage::_on_optimized_portfolio_selected);
    connect(portfolio_pareto_chart, &PortfolioParetoChart::portfolio_clicked, this,
            &PortfolioOptimizationPage::_on_portfolio_chart_clicked);
    connect(state_, &WindowState::shared_results_changed, this, &PortfolioOptimizationPage::_show_shared_results);
    // The detail's history is read anew for a new scan, session or mode, before anything shows it;
    // the scan's summary (its figures) comes just after its options.
    connect(state_, &WindowState::working_set_changed, this, [this] { ticker_history_.forget(); });
    connect(state_, &WindowState::test_mode_changed, this, [this] { ticker_history_.forget(); });
    // The detail view may already have been drawn when the options arrived, before the summary, so
    // its current position is shown once more after the history is dropped.
    connect(state_, &WindowState::scan_report_changed, this, [this] {
        ticker_history_.forget();
        _show_option_detail(single_view->position());
    });
    connect(state_, &WindowState::working_set_changed, this, &PortfolioOptimizationPage::_show_working_set);
    connect(state_, &WindowState::scan_report_changed, this, &PortfolioOptimizationPage::_show_scan_report_link);
    connect(state_, &WindowState::test_mode_changed, this, &PortfolioOptimizationPage::_on_testmode_toggled);
    connect(scan_run_, &RunController::running_changed, _config_group, &ScannerSettingsTile::set_scanning);
    connect(scan_run_, &RunController::cancelled, this, [this] {
        // Whatever arrived after Cancel: the page keeps what it showed.
        state_->status()->show_message(i18n::tr("status.scan_cancelled", "IB Scan cancelled."), SCAN_STATUS_TIMEOUT_MS);
    });
    // The button is off while an optimization runs, so a second one cannot be started from it, and
    // comes back on when the controller reports the end.
    connect(optimization_run_, &RunController::running_changed, optimization_settings->optimize_btn,
            [this](bool running) { optimization_settings->optimize_btn->setEnabled(!running); });
    connect(optimization_run_, &RunController::cancelled, this, [this] {
        state_->status()->show_message(i18n::tr("status.optimization_cancelled", "Optimization cancelled."));
    });
}

// ---------------------------------------------------------------------------------------------
// Width rule, page switch, language

void PortfolioOptimizationPage::_update_portfolio_page_max_widths() {
    // Inside a stacked widget the stack decides whether this page is the current one and how wide
    // it is; a page standing alone uses its own visibility and width. A page that is not current
    // is left as it is, and showEvent or page_shown bring it up to date later.
    auto* stack = qobject_cast<QStackedWidget*>(parentWidget());
    const bool current = stack ? stack->currentWidget() == this : isVisible();
    if (!current) return;
    // The scroll bar, when the tiles need one, takes its width from the columns.
    const QScrollBar* bar = scroll_area_->verticalScrollBar();
    const int w = (stack ? stack->width() : width()) - (bar->isVisible() ? bar->width() : 0);
    // Half of what remains after both page margins and the gap between the tiles. At a width of
    // 1300 that is (1300 - 32 - 12) / 2 = 628; at 600 it would be 278, so the minimum of 300 holds
    // and the content becomes wider than the view.
    const int half = std::max(MIN_TILE_WIDTH, (w - 2 * PAGE_MARGIN - ROW_SPACING) / 2);
    for (QWidget* tile : {static_cast<QWidget*>(_config_group), static_cast<QWidget*>(_optimization_settings_group)}) {
        // Equal minimum and maximum fix the width, so a tile keeps to its half even while its
        // neighbour is hidden.
        tile->setMinimumWidth(half);
        tile->setMaximumWidth(half);
    }
    // The lower tiles get both the half and the full inner width, as they may stand side by side
    // or one above the other.
    _arrange_lower_tiles(half, w - 2 * PAGE_MARGIN);
    // Too narrow a tile for five stepper columns would cut their values (and show "0.00" for
    // 10.00): the grids wrap instead. No column is narrower than its widest caption or value.
    const auto wrap = [half](ui::WrappingGrid& grid, const QWidget& tile, int least_column) {
        // A grid whose widest entry needs 170 pixels gets columns of 170 even if the constant says
        // 140; with narrower entries the constant decides.
        const int column = std::max(least_column, grid.widest_minimum());
        const int inner = ui::content_width_in(tile, half);
        grid.set_columns(
            ui::wrapped_column_count(inner, column, GRID_SPACING, grid.original_columns(), MIN_GRID_COLUMNS), column);
    };
    wrap(_config_group->grid(), *_config_group, SCANNER_MIN_COLUMN_WIDTH);
    // The grid is missing if the settings layout held none when the page was built.
    if (_settings_grid) wrap(*_settings_grid, *_optimization_settings_group, SETTINGS_MIN_COLUMN_WIDTH);
}

void PortfolioOptimizationPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _update_portfolio_page_max_widths();
}

// Only observes: the events of the watched objects go on to them through the base class, so their
// own handling is not replaced. It reacts to the page's viewport, to the four tiles and to the
// viewport of the detail view.
bool PortfolioOptimizationPage::eventFilter(QObject* watched, QEvent* event) {
    const bool viewport_resized = watched == scroll_area_->viewport() && event->type() == QEvent::Resize;
    // A tile's content (results, language, fonts, its first polish) decides columns and rows.
    const bool tile = watched == _config_group || watched == _optimization_settings_group ||
                      watched == _options_overview_group || watched == _portfolio_overview_group;
    const bool tile_changed = tile && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show);
    if (viewport_resized || tile_changed) _update_portfolio_page_max_widths();
    // The page's own viewport is watched before the detail area has been created, so the pointer
    // is tested first.
    if (detail_area_ && watched == detail_area_->viewport() && event->type() == QEvent::Resize) _fit_detail_height();
    return QWidget::eventFilter(watched, event);
}

void PortfolioOptimizationPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _update_portfolio_page_max_widths();
}

// Fits the widths and fills the list from the optimized portfolios in the window state. Without
// portfolios it stops after the widths and leaves list, selection and chart as they are.
void PortfolioOptimizationPage::page_shown() {
    _update_portfolio_page_max_widths();
    if (state_->optimized_portfolios().empty()) return;
    portfolio_selector->set_optimized_portfolios(state_->optimized_portfolios(), state_->recommended_portfolio());
    // Has to follow the refill, because the selection is to be set among the new entries.
    _keep_selection_after_rebuild();
    if (state_->has_options()) pareto_chart->setVisible(true);
}

// The titles were set as finished strings while the page was built, so each is looked up again
// here with the same key and default; a title added to the build methods needs a line here too.
// Child widgets with texts of their own get the call passed on.
void PortfolioOptimizationPage::retranslate_ui() {
    _config_group->retranslate_ui();
    _optimization_settings_group->setTitle(i18n::tr("Optimization Settings", "Optimierungseinstellungen"));
    _options_overview_group->setTitle(i18n::tr("Options Overview", "Optionsübersicht"));
    _portfolio_overview_group->setTitle(i18n::tr("Portfolio Overview", "Portfolioübersicht"));
    _portfolios_label->setText(i18n::tr("portfolio.portfolios", "Portfolios"));

    optimization_settings->retranslate_ui();
    portfolio_metrics->retranslate_ui();
    _selected_options_group->setTitle(selected_options_title());
    portfolio_selector->retranslate_ui();
    // Skipped without portfolios, as there is no entry to select.
    if (!state_->optimized_portfolios().empty()) _keep_selection_after_rebuild();
    // Figures, lines and the charts' labels again, in the words and notation shown.
    _show_chosen_positions();
    // After _show_chosen_positions, so the highlight falls on the lines as they have just been
    // written.
    if (state_->active_position()) portfolio_list->highlight_position(state_->active_position());
    pareto_chart->retranslate_ui();
    _refresh_chart_colors();
    portfolio_pareto_chart->retranslate_ui();
    single_view->retranslate_ui();
    iv_chart->retranslate_ui();
    portfolio_table->retranslate_ui();
    _retranslate_risk_action();
}

// ---------------------------------------------------------------------------------------------
// Test mode, TWS connection, export

void PortfolioOptimizationPage::_on_testmode_toggled(bool state) {
    // Switching test mode on replaces the ticker text with the test tickers; switching it off
    // leaves the text as it is.
    if (state) _config_group->set_tickers_text(QString::fromStdString(test_tickers_text()));
}

// Asks for a file name, leaves the writing to export_options_csv_to and reports the outcome in the
// status line. A cancelled dialog returns an empty path and ends the export without a message.
void PortfolioOptimizationPage::export_options_csv() {
    const QString title = i18n::tr("Export options (CSV)", "Optionen exportieren (CSV)");
    QString path = QFileDialog::getSaveFileName(this, title, "options.csv", "CSV (*.csv)");
    if (path.isEmpty()) return;
    // A name without a suffix gets one: "options" becomes "options.csv", while "options.txt" stays
    // as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
    const QString error = export_options_csv_to(path);
    if (error.isEmpty())
        state_->status()->show_message(i18n::tr("Options exported: ", "Optionen exportiert: ") + path);
    else
        state_->status()->show_message(i18n::tr("Export failed: ", "Export fehlgeschlagen: ") + error);
}

// Returns an empty string on success and otherwise the text to show, so callers test for
// emptiness. The rows are read through the table's proxy, not its source model, so the file
// follows the order the proxy gives them. An empty table counts as an error and returns before the
// file is opened.
QString PortfolioOptimizationPage::export_options_csv_to(const QString& path) const {
    const SortablePortfolioProxy* proxy = portfolio_table->proxy();
    if (!proxy || proxy->rowCount() == 0) return i18n::tr("No options loaded.", "Keine Optionen geladen.");
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
    // failed export leaves an existing file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // The columns the user hid stay out, as on screen.
    file.write(ui::table_to_csv(*proxy, [this](int column) { return portfolio_table->column_visible(column); }).toUtf8());
    // An error during the write shows up here as well: QSaveFile remembers it and commit then
    // returns false.
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace velmora
