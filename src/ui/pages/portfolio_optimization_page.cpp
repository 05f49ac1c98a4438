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
#include "ui/charts/pareto_chart.h"
#include "ui/charts/portfolio_pareto_chart.h"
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

namespace velmora {

namespace {

constexpr int PAGE_MARGIN = 16;
constexpr int PAGE_SPACING = 12;
constexpr int ROW_SPACING = 12;
constexpr int SCANNER_SPACING = 10;
constexpr int GRID_SPACING = 12;
constexpr int MIN_TILE_WIDTH = 300;
constexpr int MIN_GRID_COLUMNS = 2;
// Room for a stepper's buttons and its widest usual value ("10.00 %", "$ 50000.00").
constexpr int SCANNER_MIN_COLUMN_WIDTH = 140;
constexpr int SETTINGS_MIN_COLUMN_WIDTH = 165;
constexpr int SCAN_BUTTON_MIN_WIDTH = 110;
constexpr int PORTFOLIOS_COLUMN_SPACING = 3;
constexpr int PORTFOLIOS_LABEL_MIN_HEIGHT = 20;
constexpr int POSITIONS_LIST_MIN_HEIGHT = 20;
constexpr int WORKER_STOP_WAIT_MS = 5000;
constexpr double PERCENT = 100.0;  // the return stepper shows the table's fraction in percent
const QList<int> OPTIONS_SPLITTER_SIZES{500, 200};
const QList<int> PORTFOLIO_SPLITTER_SIZES{170, 220, 220};
const char* const SELECTED_OPTIONS_TITLE = "Ausgewählte Optionen";  // fixed, the same in both languages

QString tr_pair(const std::pair<QString, QString>& p) { return i18n::tr(p.first, p.second); }

void set_tile_margins(QLayout* layout) {
    layout->setContentsMargins(_MAIN_TILE_CONTENT_MARGINS, _MAIN_TILE_CONTENT_MARGINS, _MAIN_TILE_CONTENT_MARGINS,
                               _MAIN_TILE_CONTENT_MARGINS);
}

// Range, step, start value, suffix, decimals: the order matters for the first text shown.
DoubleStepperInput* real_stepper(double min, double max, double step, double start, int decimals,
                                 const QString& suffix = QString()) {
    auto* s = new DoubleStepperInput;
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(start);
    if (!suffix.isEmpty()) s->setSuffix(suffix);
    s->setDecimals(decimals);
    apply_compact_stepper_style(s);
    return s;
}

IntStepperInput* int_stepper(int min, int max, int step, int start) {
    auto* s = new IntStepperInput;
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(start);
    apply_compact_stepper_style(s);
    return s;
}

}  // namespace

PortfolioOptimizationPage::PortfolioOptimizationPage(WindowState* state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setProperty("workPage", "true");
    _build_layout();
    _wire();
    _build_risk_action();
}

PortfolioOptimizationPage::~PortfolioOptimizationPage() { stop_workers(); }

void PortfolioOptimizationPage::_request_stop() {
    if (auto* scan = qobject_cast<IBScanWorker*>(ib_worker)) scan->request_stop();
    if (optimization_worker) optimization_worker->request_stop();
}

void PortfolioOptimizationPage::stop_workers() {
    _request_stop();
    if (ib_worker) ib_worker->wait(WORKER_STOP_WAIT_MS);
    if (optimization_worker) optimization_worker->wait(WORKER_STOP_WAIT_MS);
}

// ---------------------------------------------------------------------------------------------
// Layout

void PortfolioOptimizationPage::_build_layout() {
    // A window too low for the tiles scrolls them instead of squeezing their texts over each other.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_area_ = new QScrollArea(this);
    scroll_area_->setFrameShape(QFrame::NoFrame);
    scroll_area_->setWidgetResizable(true);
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
    upper->addWidget(_build_scanner_tile(), 1, Qt::AlignTop | Qt::AlignLeft);

    _optimization_settings_group =
        new MainTileGroupBox(i18n::tr("Optimization Settings", "Optimierungseinstellungen"), this);
    _optimization_settings_group->setObjectName("optimizationSettingsGroup");
    _optimization_settings_group->setSizePolicy(_optimization_settings_group->sizePolicy().horizontalPolicy(),
                                                QSizePolicy::Expanding);
    auto* settings_layout = new QVBoxLayout(_optimization_settings_group);
    set_tile_margins(settings_layout);
    optimization_settings = new OptimizationSettingsWidget(settings_layout, this);
    for (int i = 0; i < settings_layout->count(); ++i)
        if (auto* grid = qobject_cast<QGridLayout*>(settings_layout->itemAt(i)->layout())) {
            _settings_grid = std::make_unique<ui::WrappingGrid>(grid);
            break;
        }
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
    for (QWidget* tile : {static_cast<QWidget*>(_config_group), static_cast<QWidget*>(_optimization_settings_group),
                          static_cast<QWidget*>(_options_overview_group), static_cast<QWidget*>(_portfolio_overview_group)})
        tile->installEventFilter(this);
}

QWidget* PortfolioOptimizationPage::_scanner_column(QWidget* input, const TextPair& caption, const TextPair& tooltip) {
    QWidget* column = ui::_label_above(input, tr_pair(caption), tr_pair(tooltip));
    _scanner_label_infos.push_back({column, caption, tooltip});
    return column;
}

QWidget* PortfolioOptimizationPage::_build_scanner_tile() {
    _config_group = new MainTileGroupBox(i18n::tr("IB Scanner Settings", "IB Scanner Einstellungen"), this);
    _config_group->setObjectName("scannerSettingsGroup");
    _config_group->setSizePolicy(_config_group->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(_config_group);
    set_tile_margins(layout);
    layout->setSpacing(SCANNER_SPACING);

    tickers_edit = new QLineEdit;
    tickers_edit->setObjectName("tickersEdit");
    tickers_edit->setAccessibleName("Ticker");
    tickers_edit->setPlaceholderText(i18n::tr("INTC, T, AAPL, KO", "INTC, T, AAPL, KO"));
    tickers_edit->setProperty("scannerLine", "true");
    layout->addWidget(_scanner_column(tickers_edit, {"Ticker", "Ticker"},
                                      {"scanner.ticker_tooltip",
                                       "Comma-separated list of underlyings (tickers) to load from the IB scanner."}));

    // Bounds from the table the command line and the session reader keep to; the return in percent.
    using namespace setting;
    min_days_spin = int_stepper(int(MIN_DAYS.min), int(MIN_DAYS.max), 1, 14);
    max_days_spin = int_stepper(int(MAX_DAYS.min), int(MAX_DAYS.max), 1, 50);
    lower_moneyness_spin = real_stepper(LOWER_MONEYNESS.min, LOWER_MONEYNESS.max, 0.05, 0.7, 2);
    upper_moneyness_spin = real_stepper(UPPER_MONEYNESS.min, UPPER_MONEYNESS.max, 0.05, 1.0, 2);
    min_return_spin = real_stepper(MIN_RETURN.min * PERCENT, MIN_RETURN.max * PERCENT, 0.5, 10, 2, " %");
    min_open_interest_spin = int_stepper(int(MIN_OPEN_INTEREST.min), int(MIN_OPEN_INTEREST.max), 1, 100);
    min_premium_spin = real_stepper(MIN_PREMIUM.min, MIN_PREMIUM.max, 0.1, 0.2, 2);
    min_strike_spin = real_stepper(MIN_STRIKE.min, MIN_STRIKE.max, 1, 10.0, 1);
    max_strike_spin = real_stepper(MAX_STRIKE.min, MAX_STRIKE.max, 1, 300.0, 1);
    bid_ask_spread_spin = real_stepper(MAX_BID_ASK_SPREAD.min, MAX_BID_ASK_SPREAD.max, 0.05, 0.1, 2);

    struct Cell {
        QWidget* input;
        int row, column;
        TextPair caption, tooltip;
    };
    const Cell cells[] = {
        {min_days_spin, 0, 0, {"Min Days to Expiration", "Min Days to Expiration"},
         {"scanner.min_days_tooltip", "Minimum days to expiration. Options with shorter time to expiry are excluded."}},
        {max_days_spin, 0, 1, {"Max Days to Expiration", "Max Days to Expiration"},
         {"scanner.max_days_tooltip", "Maximum days to expiration. Options with longer time to expiry are excluded."}},
        {lower_moneyness_spin, 0, 2, {"Min Moneyness", "Min Moneyness"},
         {"scanner.min_moneyness_tooltip",
          "Lower bound for Strike/Spot. E.g. 0.70 = only options with Strike ≥ 70% of spot."}},
        {upper_moneyness_spin, 0, 3, {"Max Moneyness", "Max Moneyness"},
         {"scanner.max_moneyness_tooltip", "Upper bound for Strike/Spot. E.g. 1.0 = only options with Strike ≤ spot."}},
        {min_return_spin, 0, 4, {"Min Annual Return", "Min Annual Return"},
         {"scanner.min_return_tooltip", "Minimum annualized return in %. Options below this value are filtered out."}},
        {min_open_interest_spin, 1, 0, {"Min Open Interest", "Min Open Interest"},
         {"scanner.min_oi_tooltip", "Minimum open interest. Low values may indicate low liquidity."}},
        {min_premium_spin, 1, 1, {"Min Premium $", "Min Prämie $"},
         {"scanner.min_premium_tooltip", "Minimum option premium in $. Options with lower premium are excluded."}},
        {min_strike_spin, 1, 2, {"Min Strike", "Min Strike"},
         {"scanner.min_strike_tooltip", "Lower bound for strike price in $. Options with lower strike are filtered out."}},
        {max_strike_spin, 1, 3, {"Max Strike", "Max Strike"},
         {"scanner.max_strike_tooltip", "Upper bound for strike price in $. Options with higher strike are filtered out."}},
        {bid_ask_spread_spin, 1, 4, {"Max Bid/Ask Spread", "Max Bid/Ask Spread"},
         {"scanner.bid_ask_tooltip", "Maximum bid-ask spread in $. Options with larger spread (illiquid) are excluded."}},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(GRID_SPACING);
    // The steppers keep their object name: their style sheet addresses them by it.
    for (const Cell& c : cells) {
        c.input->setAccessibleName(c.caption.first);
        grid->addWidget(_scanner_column(c.input, c.caption, c.tooltip), c.row, c.column);
    }
    layout->addLayout(grid);
    _scanner_grid = std::make_unique<ui::WrappingGrid>(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    scan_ib_btn = new QPushButton(i18n::tr("Scan IB", "Scan IB"));
    scan_ib_btn->setObjectName("scanIbButton");
    scan_ib_btn->setMinimumWidth(SCAN_BUTTON_MIN_WIDTH);
    scan_ib_btn->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(scan_ib_btn);
    scan_report_label = new ClickableLabel(i18n::tr("Show result log", "Ergebnis Protokoll anzeigen"));
    scan_report_label->setObjectName("scanReportLabel");
    QFont link_font = scan_report_label->font();
    link_font.setUnderline(true);
    scan_report_label->setFont(link_font);
    scan_report_label->setStyleSheet("color: #124559;");
    scan_report_label->setCursor(Qt::PointingHandCursor);
    scan_report_label->setEnabled(false);
    scan_report_label->setVisible(false);
    buttons->addWidget(scan_report_label);
    buttons->addStretch();
    layout->addLayout(buttons);
    return _config_group;
}

QWidget* PortfolioOptimizationPage::_build_options_overview_tile() {
    _options_overview_group = new MainTileGroupBox(i18n::tr("Options Overview", "Optionsübersicht"), this);
    _options_overview_group->setObjectName("optionsOverviewGroup");
    auto* layout = new QVBoxLayout(_options_overview_group);
    set_tile_margins(layout);

    pareto_chart = new ParetoChart;
    pareto_chart->setMinimumHeight(std::max(_PARETO_CHART_MIN_HEIGHT, pareto_chart->plot()->readable_min_height()));
    pareto_chart->setSizePolicy(pareto_chart->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    layout->addWidget(pareto_chart, 1);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("optionsBottomSplitter");
    splitter->setStyleSheet("QSplitter#optionsBottomSplitter { background-color: #ffffff; }");
    splitter->setChildrenCollapsible(false);
    portfolio_table = new PortfolioTableWidget;
    portfolio_table->setMinimumHeight(LOWER_PANES_MIN_HEIGHT);
    // Ticker to Ann. Return always in sight; the detail view takes the rest.
    portfolio_table->set_min_visible_columns(PortfolioTableModel::ANN_RETURN + 1);
    single_view = new SingleViewWidget;
    splitter->addWidget(portfolio_table);
    // The detail view keeps the width of its captions and values beside the table (or goes below
    // it, _arrange_lower_tiles); its area never scrolls down: its height, which follows its width,
    // counts in the page, which scrolls instead of squeezing the charts above it.
    auto* detail_scroll = new QScrollArea;
    detail_scroll->setFrameShape(QFrame::NoFrame);
    detail_scroll->setWidgetResizable(true);
    detail_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detail_scroll->setWidget(single_view);
    detail_scroll->setMinimumHeight(single_view->minimumSizeHint().height() +
                                    detail_scroll->horizontalScrollBar()->sizeHint().height());
    detail_scroll->viewport()->installEventFilter(this);
    detail_area_ = detail_scroll;
    splitter->addWidget(detail_scroll);
    splitter->setSizes(OPTIONS_SPLITTER_SIZES);
    options_splitter_ = splitter;
    layout->addWidget(splitter, 1);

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
    // At least as tall as the left axis's caption is long, which is more than the usual minimum.
    portfolio_pareto_chart->setMinimumHeight(
        std::max(_PARETO_CHART_MIN_HEIGHT, portfolio_pareto_chart->plot()->readable_min_height()));
    portfolio_pareto_chart->setSizePolicy(portfolio_pareto_chart->sizePolicy().horizontalPolicy(),
                                          QSizePolicy::Expanding);
    layout->addWidget(portfolio_pareto_chart, 1);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("portfolioBottomSplitter");
    // Each pane keeps the width its longest line and its figures need.
    splitter->setChildrenCollapsible(false);
    splitter->setMinimumHeight(LOWER_PANES_MIN_HEIGHT);
    auto* portfolios_frame = new QFrame;
    portfolios_frame->setStyleSheet("padding: 0; margin: 0;");
    auto* portfolios_layout = new QVBoxLayout(portfolios_frame);
    portfolios_layout->setContentsMargins(0, 0, 0, 0);
    portfolios_layout->setSpacing(PORTFOLIOS_COLUMN_SPACING);
    portfolios_layout->setAlignment(Qt::AlignTop);
    _portfolios_label = new QLabel(i18n::tr("portfolio.portfolios", "Portfolios"));
    _portfolios_label->setObjectName("portfoliosSectionTitle");
    QFont bold = _portfolios_label->font();
    bold.setBold(true);
    _portfolios_label->setFont(bold);
    _portfolios_label->setStyleSheet("margin: 0; padding: 0;");
    _portfolios_label->setSizePolicy(_portfolios_label->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    _portfolios_label->setMinimumHeight(PORTFOLIOS_LABEL_MIN_HEIGHT);
    portfolios_layout->addWidget(_portfolios_label);
    portfolio_selector = new OptimizedPortfolioListWidget;
    portfolio_selector->setObjectName("portfolioSelectorList");
    portfolios_layout->addWidget(portfolio_selector, 1);
    splitter->addWidget(portfolios_frame);

    portfolio_metrics = new PortfolioMetricsWidget;
    splitter->addWidget(portfolio_metrics);

    _selected_options_group = new QGroupBox(SELECTED_OPTIONS_TITLE);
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

void PortfolioOptimizationPage::_wire() {
    connect(scan_ib_btn, &QPushButton::clicked, this, &PortfolioOptimizationPage::scan_ib);
    connect(scan_report_label, &ClickableLabel::clicked, this, &PortfolioOptimizationPage::_show_scan_report_dialog);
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
    connect(state_, &WindowState::stop_runs_requested, this, &PortfolioOptimizationPage::_request_stop);
}

// ---------------------------------------------------------------------------------------------
// Width rule, page switch, language

void PortfolioOptimizationPage::_update_portfolio_page_max_widths() {
    auto* stack = qobject_cast<QStackedWidget*>(parentWidget());
    const bool current = stack ? stack->currentWidget() == this : isVisible();
    if (!current) return;
    // The scroll bar, when the tiles need one, takes its width from the columns.
    const QScrollBar* bar = scroll_area_->verticalScrollBar();
    const int w = (stack ? stack->width() : width()) - (bar->isVisible() ? bar->width() : 0);
    const int half = std::max(MIN_TILE_WIDTH, (w - 2 * PAGE_MARGIN - ROW_SPACING) / 2);
    for (QWidget* tile : {static_cast<QWidget*>(_config_group), static_cast<QWidget*>(_optimization_settings_group)}) {
        tile->setMinimumWidth(half);
        tile->setMaximumWidth(half);
    }
    _arrange_lower_tiles(half, w - 2 * PAGE_MARGIN);
    // Too narrow a tile for five stepper columns would cut their values (and show "0.00" for
    // 10.00): the grids wrap instead. No column is narrower than its widest caption or value.
    const auto wrap = [half](ui::WrappingGrid& grid, const QWidget& tile, int least_column) {
        const int column = std::max(least_column, grid.widest_minimum());
        const int inner = ui::content_width_in(tile, half);
        grid.set_columns(
            ui::wrapped_column_count(inner, column, GRID_SPACING, grid.original_columns(), MIN_GRID_COLUMNS), column);
    };
    wrap(*_scanner_grid, *_config_group, SCANNER_MIN_COLUMN_WIDTH);
    if (_settings_grid) wrap(*_settings_grid, *_optimization_settings_group, SETTINGS_MIN_COLUMN_WIDTH);
}

void PortfolioOptimizationPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _update_portfolio_page_max_widths();
}

bool PortfolioOptimizationPage::eventFilter(QObject* watched, QEvent* event) {
    const bool viewport_resized = watched == scroll_area_->viewport() && event->type() == QEvent::Resize;
    // A tile's content (results, language, fonts, its first polish) decides columns and rows.
    const bool tile = watched == _config_group || watched == _optimization_settings_group ||
                      watched == _options_overview_group || watched == _portfolio_overview_group;
    const bool tile_changed = tile && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show);
    if (viewport_resized || tile_changed) _update_portfolio_page_max_widths();
    if (detail_area_ && watched == detail_area_->viewport() && event->type() == QEvent::Resize) _fit_detail_height();
    return QWidget::eventFilter(watched, event);
}

void PortfolioOptimizationPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _update_portfolio_page_max_widths();
}

void PortfolioOptimizationPage::_on_page_shown() {
    _update_portfolio_page_max_widths();
    if (state_->_shared_optimized_portfolios.empty()) return;
    state_->_optimized_portfolios = state_->_shared_optimized_portfolios;
    portfolio_selector->set_optimized_portfolios(state_->_optimized_portfolios, state_->_recommended_portfolio);
    _keep_selection_after_rebuild();
    if (state_->_all_portfolio && !state_->_all_portfolio->positions.empty()) pareto_chart->setVisible(true);
}

void PortfolioOptimizationPage::retranslate_ui() {
    _config_group->setTitle(i18n::tr("IB Scanner Settings", "IB Scanner Einstellungen"));
    for (const auto& info : _scanner_label_infos) {
        if (QLabel* title = ui::caption_title_label(info.column)) title->setText(tr_pair(info.caption));
        if (QLabel* icon = ui::caption_tooltip_icon(info.column)) icon->setToolTip(tr_pair(info.tooltip));
    }
    _optimization_settings_group->setTitle(i18n::tr("Optimization Settings", "Optimierungseinstellungen"));
    _options_overview_group->setTitle(i18n::tr("Options Overview", "Optionsübersicht"));
    _portfolio_overview_group->setTitle(i18n::tr("Portfolio Overview", "Portfolioübersicht"));
    scan_ib_btn->setText(i18n::tr("Scan IB", "Scan IB"));
    scan_report_label->setText(i18n::tr("Show result log", "Ergebnis Protokoll anzeigen"));
    _portfolios_label->setText(i18n::tr("portfolio.portfolios", "Portfolios"));
    tickers_edit->setPlaceholderText(i18n::tr("INTC, T, AAPL, KO", "INTC, T, AAPL, KO"));

    optimization_settings->retranslate_ui();
    portfolio_metrics->retranslate_ui();
    portfolio_selector->retranslate_ui();
    if (!state_->_optimized_portfolios.empty()) _keep_selection_after_rebuild();
    single_view->retranslate_ui();
    portfolio_table->retranslate_ui();
}

// ---------------------------------------------------------------------------------------------
// Test mode, TWS connection, export

void PortfolioOptimizationPage::_on_testmode_toggled(bool state) {
    if (state) tickers_edit->setText(QString::fromStdString(test_tickers_text()));
}

void PortfolioOptimizationPage::export_options_csv() {
    const QString title = i18n::tr("Export options (CSV)", "Optionen exportieren (CSV)");
    QString path = QFileDialog::getSaveFileName(this, title, "options.csv", "CSV (*.csv)");
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
    const QString error = _export_options_csv_to(path);
    if (error.isEmpty())
        state_->status->showMessage(i18n::tr("Options exported: ", "Optionen exportiert: ") + path);
    else
        state_->status->showMessage(i18n::tr("Export failed: ", "Export fehlgeschlagen: ") + error);
}

QString PortfolioOptimizationPage::_export_options_csv_to(const QString& path) const {
    const SortablePortfolioProxy* proxy = portfolio_table->proxy();
    if (!proxy || proxy->rowCount() == 0) return i18n::tr("No options loaded.", "Keine Optionen geladen.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(ui::table_to_csv(*proxy).toUtf8());
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace velmora
