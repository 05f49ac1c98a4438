// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/quick_optimization_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/model/data_provider.h"
#include "core/portfolio/quick_optimization.h"
#include "core/support/i18n.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/max_contracts_input.h"
#include "ui/widgets/fitted_line_edit.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/quick_result_box.h"
#include "ui/widgets/quick_result_charts.h"
#include "ui/widgets/quick_result_style.h"
#include "ui/widgets/triangle_weight_widget.h"

namespace velmora {

namespace {

// Builds the quick optimization page: a settings tile with the inputs, a tile with the best
// portfolios and a tile with charts, all inside a scroll area. A click on the button or Enter in a
// text field checks the inputs and emits optimize_requested; the page computes no portfolios
// itself. display_results then rebuilds both result tiles and remembers what it was given, so that
// a language change can draw the same results again. The results tile sits beside the settings or
// below them, decided anew whenever the viewport is resized or results arrive.
constexpr int PAGE_MARGIN = 16;
constexpr int PAGE_SPACING = 12;
constexpr int TOP_ROW_SPACING = 16;
constexpr int INPUT_ROW_SPACING = 60;
// Empty space above the first input, which moves the column down beside the taller weight
// triangle.
constexpr int INPUT_COLUMN_TOP = 100;
constexpr int INPUT_MIN_WIDTH = 200;
// The ticker field widens with its text up to here; beyond, the list scrolls in the field.
constexpr int TICKERS_MAX_WIDTH = 360;
// Negative on purpose: used as a spacer between the input row and the button row, it brings the
// two closer together.
constexpr int BUTTON_PULL_UP = -16;
constexpr int CHART_ROW_SPACING = 16;
// Fixed, the same in both languages unless the one-language option is on.
QString dimension_chart_title() {
    return i18n::fixed_german("quick.comparison_title", "Portfolio comparison", "Portfolio-Vergleich");
}

// The focus rule trades padding for border so the button keeps its size: 8px padding plus 2px
// border equals the usual 10px, and 18px plus 2px equals 20px. Change one of these numbers and the
// others have to follow.
const char* const BUTTON_STYLE =
    "QPushButton { background-color: #124559; color: #ffffff; border: none; border-radius: 8px; "
    "padding: 10px 20px; font-weight: 600; min-height: 36px; }"
    "QPushButton:hover { background-color: #1d6680; }"
    "QPushButton:pressed { background-color: #01161e; }"
    "QPushButton:disabled { background-color: #aec3b0; color: #598392; }"
    "QPushButton:focus { border: 2px solid #aec3b0; padding: 8px 18px; }";

// A secondary action under the capital field: a link rather than a second big button; the focus
// shows as a frame around it, as on the other buttons.
const char* const FREE_CASH_STYLE =
    "QPushButton#quickUseFreeCashButton { background: transparent; color: #124559; border: 2px solid transparent; "
    "border-radius: 4px; padding: 0px 2px; min-height: 0px; text-align: left; text-decoration: underline; "
    "font-weight: 600; }"
    "QPushButton#quickUseFreeCashButton:hover { color: #598392; }"
    "QPushButton#quickUseFreeCashButton:focus { border-color: #aec3b0; }"
    "QPushButton#quickUseFreeCashButton:disabled { color: #adb5bd; text-decoration: none; }";

// padding-top has to come after padding, because the shorthand would otherwise reset it to 16px.
// The extra room at the top is for the tile's title.
const char* const RESULT_TILE_STYLE =
    "QGroupBox[mainTile=\"true\"] { background-color: #ffffff; border: none; border-radius: 8px; "
    "padding: 16px; padding-top: 30px; }";

// Makes a plain widget that shows its parent's background. The selector asks for the property, so
// widgets placed inside the container do not become transparent as well.
QWidget* transparent_container(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setProperty("transparentContainer", "true");
    // Otherwise the application's plain-widget background paints the row as a lighter box.
    w->setStyleSheet("QWidget[transparentContainer=\"true\"] { background: transparent; }");
    return w;
}

// Stacks a caption over its input. Adding them to the layout makes the panel their parent,
// whatever parent they were created with. The fixed vertical policy keeps the panel at the height
// of its contents instead of sharing out spare height.
QWidget* white_panel(QLabel* caption, QWidget* input, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setProperty("whitePanel", "true");
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    caption->setStyleSheet("margin: 0px; padding: 0px;");
    layout->addWidget(caption);
    layout->addWidget(input);
    return panel;
}

// Empties a layout item by item; takeAt(0) hands over ownership and returns null when nothing is
// left, which ends the loop. Only widgets held directly by the layout are removed, not those of a
// nested layout.
void take_all(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once because deleteLater() acts only when control is back in the event
            // loop; until then the old widget would still be drawn among the new ones.
            w->hide();
            w->deleteLater();
        }
        // Deleting the item frees the layout's wrapper or a stretch, not the widget it refers to.
        delete item;
    }
}

}  // namespace

// A missing criterion counts as 0.0, as does a value that does not convert to a number. The
// weights are taken as they are, without scaling them to a sum of one; a caller that needs that
// calls normalize() itself.
TopsisWeights topsis_weights_from_map(const QVariantMap& weights) {
    return TopsisWeights{weights.value(CRITERION_RETURN, 0.0).toDouble(),
                         weights.value(CRITERION_PROFIT_PROBABILITY, 0.0).toDouble(),
                         weights.value(CRITERION_DIVERSIFICATION, 0.0).toDouble()};
}

// Builds the frame from the outside in: scroll area, content widget, top row with settings and
// results, then the charts tile. Both result tiles start hidden and appear with the first call of
// display_results. The top row must stay the first entry of page_layout_, since
// _place_results_tile inserts by index.
QuickOptimizationPage::QuickOptimizationPage(bool test_mode, QWidget* parent) : QWidget(parent), _test_mode(test_mode) {
    setObjectName("quickOptimizationPage");
    setProperty("workPage", "true");
    // The results need more room than a small window offers: the page scrolls rather than
    // squeezing its tiles below their minimum sizes.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("quickPageScroll");
    // Lets the content grow with the viewport; scroll bars appear only once the viewport is
    // smaller than the content's minimum size.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll_);
    content->setProperty("workPage", "true");
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    // The viewport is watched rather than the page, because its width already leaves out a
    // vertical scroll bar.
    scroll_->viewport()->installEventFilter(this);

    page_layout_ = new QVBoxLayout(content);
    page_layout_->setContentsMargins(PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN);
    page_layout_->setSpacing(PAGE_SPACING);

    auto* top_row = transparent_container(content);
    top_layout_ = new QHBoxLayout(top_row);
    top_layout_->setContentsMargins(0, 0, 0, 0);
    top_layout_->setSpacing(TOP_ROW_SPACING);
    top_layout_->setAlignment(Qt::AlignLeft);

    settings_holder_ = transparent_container(top_row);
    _build_settings_tile(settings_holder_);
    top_layout_->addWidget(settings_holder_, 0, Qt::AlignLeft | Qt::AlignTop);

    results_tile_ = new MainTileGroupBox(i18n::tr("quick.top3", "Top 3 Recommendations"), top_row);
    results_tile_->setObjectName("quickResultsTile");
    results_tile_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    results_tile_->setStyleSheet(RESULT_TILE_STYLE);
    results_layout_ = new QVBoxLayout(results_tile_);
    results_tile_->hide();
    top_layout_->addWidget(results_tile_, 0, Qt::AlignLeft | Qt::AlignTop);
    page_layout_->addWidget(top_row);

    charts_tile_ = new MainTileGroupBox(i18n::tr("quick.evaluation", "Evaluation"), content);
    charts_tile_->setObjectName("quickChartsTile");
    charts_tile_->setStyleSheet(RESULT_TILE_STYLE);
    charts_layout_ = new QVBoxLayout(charts_tile_);
    charts_tile_->hide();
    page_layout_->addWidget(charts_tile_);
    // Takes up the spare height, so the tiles stay at the top of a tall window.
    page_layout_->addStretch();
}

// Reads the placement from the widget tree instead of a separate flag: beside the settings both
// have the top row as parent, below them the tile's parent is the scrolled content.
bool QuickOptimizationPage::results_beside_settings() const {
    return results_tile_->parentWidget() == settings_holder_->parentWidget();
}

// Compares the viewport width less both margins with the size hints of the two tiles and the gap.
// For a viewport of 1000 there are 1000 - 32 = 968 available; with hints of 500 and 460 the row
// needs 500 + 16 + 460 = 976, so the tile goes below. At 1008 it fits exactly and goes beside. The
// hints do not depend on where the tile is now, so moving it does not by itself reverse the
// decision.
void QuickOptimizationPage::_place_results_tile() {
    const int available = scroll_->viewport()->width() - 2 * PAGE_MARGIN;
    const int needed = settings_holder_->sizeHint().width() + TOP_ROW_SPACING + results_tile_->sizeHint().width();
    const bool beside = available >= needed;
    if (beside == results_beside_settings()) return;
    // Moving the tile gives it a new parent, which hides it.
    const bool shown = !results_tile_->isHidden();
    if (beside) {
        page_layout_->removeWidget(results_tile_);
        top_layout_->addWidget(results_tile_, 0, Qt::AlignLeft | Qt::AlignTop);
    } else {
        top_layout_->removeWidget(results_tile_);
        // Index 1 is the slot between the top row and the charts tile.
        page_layout_->insertWidget(1, results_tile_, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    // Restores the state read before the move. isHidden() is used there because it reports the
    // tile's own setting, whereas isVisible() would also be false while the whole page is not on
    // screen.
    results_tile_->setVisible(shown);
}

// Only observes the resize: the event goes on to the base class, so the viewport still handles it.
bool QuickOptimizationPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) _place_results_tile();
    return QWidget::eventFilter(watched, event);
}

// Builds the inputs on the left, the weight triangle on the right and the button centred
// underneath. Some captions are created empty and filled by the helpers that retranslate_ui also
// uses, so each such helper may be called only after the widgets it touches exist.
void QuickOptimizationPage::_build_settings_tile(QWidget* holder) {
    auto* holder_layout = new QHBoxLayout(holder);
    holder_layout->setContentsMargins(0, 0, 0, 0);
    holder_layout->setAlignment(Qt::AlignLeft);
    settings_tile_ = new MainTileGroupBox(i18n::tr("quick.settings", "Settings"), holder);
    settings_tile_->setObjectName("quickSettingsTile");
    settings_tile_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    holder_layout->addWidget(settings_tile_);

    auto* tile_layout = new QVBoxLayout(settings_tile_);
    tile_layout->setSpacing(8);
    auto* input_row = new QHBoxLayout();
    input_row->setSpacing(INPUT_ROW_SPACING);

    auto* column = new QVBoxLayout();
    column->setSpacing(12);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);
    column->addSpacing(INPUT_COLUMN_TOP);

    tickers_edit = new FittedLineEdit(settings_tile_, INPUT_MIN_WIDTH, TICKERS_MAX_WIDTH);
    tickers_edit->setObjectName("quickTickersEdit");
    tickers_edit->setPlaceholderText(i18n::tr("quick.placeholder", "INTC, T, AAPL, KO"));
    tickers_edit->setProperty("quickOptInput", "true");
    tickers_edit->setProperty("scannerLine", "true");
    tickers_edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    tickers_caption_ = new QLabel(i18n::tr("quick.enter_tickers", "Enter your tickers here"), settings_tile_);
    column->addWidget(white_panel(tickers_caption_, tickers_edit, settings_tile_));

    max_capital_edit = new CapitalLineEdit(settings_tile_);
    max_capital_edit->setObjectName("quickCapitalEdit");
    max_capital_edit->setProperty("scannerLine", "true");
    max_capital_edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    max_capital_edit->setMinimumWidth(INPUT_MIN_WIDTH);
    capital_caption_ = new QLabel(i18n::tr("quick.max_capital", "Maximum capital"), settings_tile_);
    QWidget* capital_panel = white_panel(capital_caption_, max_capital_edit, settings_tile_);
    use_free_cash_btn = new QPushButton(capital_panel);
    use_free_cash_btn->setObjectName("quickUseFreeCashButton");
    use_free_cash_btn->setStyleSheet(FREE_CASH_STYLE);
    use_free_cash_btn->setCursor(Qt::PointingHandCursor);
    // Copies the amount into the field on click and leaves it there; a later change of the free
    // cash does not alter what was filled in.
    connect(use_free_cash_btn, &QPushButton::clicked, this, [this] {
        if (free_cash_) max_capital_edit->set_amount(*free_cash_);
    });
    // Goes into the panel's own layout, directly under the field, so the link moves with the input
    // it fills.
    capital_panel->layout()->addWidget(use_free_cash_btn);
    _update_free_cash_button();
    column->addWidget(capital_panel);

    max_contracts_spin = new_max_contracts_stepper(settings_tile_);
    max_contracts_spin->setObjectName("quickMaxContractsInput");
    max_contracts_spin->setAccessibleName(MAX_CONTRACTS_CAPTION.first);
    max_contracts_spin->setMinimumWidth(INPUT_MIN_WIDTH);
    max_contracts_caption_ = new QLabel(settings_tile_);
    column->addWidget(white_panel(max_contracts_caption_, max_contracts_spin, settings_tile_));
    // Needs both the caption and the stepper, hence the call after both were created.
    _translate_max_contracts();

    input_row->addLayout(column);
    topsis_triangle = new TriangleWeightWidget(settings_tile_);
    topsis_triangle->setObjectName("quickWeightTriangle");
    input_row->addWidget(topsis_triangle);
    tile_layout->addLayout(input_row);
    tile_layout->addSpacing(BUTTON_PULL_UP);

    auto* button_row = new QHBoxLayout();
    button_row->addStretch();
    optimize_btn = new QPushButton(i18n::tr("Optimize", "Optimieren"), settings_tile_);
    optimize_btn->setObjectName("quickOptimizeButton");
    optimize_btn->setMinimumHeight(34);
    optimize_btn->setCursor(Qt::PointingHandCursor);
    optimize_btn->setStyleSheet(BUTTON_STYLE);
    connect(optimize_btn, &QPushButton::clicked, this, &QuickOptimizationPage::_on_optimize_clicked);
    // Enter in a field runs it too; queued, so that the field has read and marked its text first.
    for (QLineEdit* field : {static_cast<QLineEdit*>(tickers_edit), static_cast<QLineEdit*>(max_capital_edit)})
        connect(field, &QLineEdit::returnPressed, this, &QuickOptimizationPage::_on_optimize_clicked,
                Qt::QueuedConnection);
    button_row->addWidget(optimize_btn);
    button_row->addStretch();
    tile_layout->addLayout(button_row);

    // Style rules that test dynamic properties are matched when a widget is polished, so the tile
    // is polished again after it has been set up.
    settings_tile_->style()->unpolish(settings_tile_);
    settings_tile_->style()->polish(settings_tile_);
    settings_tile_->update();
}

// Switching on overwrites whatever the user typed. The constructor stores the flag without
// touching the field.
void QuickOptimizationPage::set_test_mode(bool on) {
    _test_mode = on;
    // As on the portfolio page: switching test mode on writes the test tickers; off keeps them.
    if (on) tickers_edit->setText(QString::fromStdString(test_tickers_text()));
}

// Sets the whole state rather than toggling it, so repeated calls with the same value do no harm.
// The flow relies on that: the controller's signal and the result handler may both report the end
// of one run.
void QuickOptimizationPage::set_optimizing(bool on) {
    _is_optimizing = on;
    optimize_btn->setEnabled(!on);
    optimize_btn->setText(on ? i18n::tr("quick.optimize_btn", "Optimize...") : i18n::tr("quick.optimize_btn_done", "Optimize"));
}

int QuickOptimizationPage::max_contracts() const { return max_contracts_spin->value(); }

// Caption and stepper share one tooltip, so the explanation shows over either of them. Called once
// while building and again on each language change.
void QuickOptimizationPage::_translate_max_contracts() {
    max_contracts_caption_->setText(i18n::tr(MAX_CONTRACTS_CAPTION.first, MAX_CONTRACTS_CAPTION.second));
    const QString tip = i18n::tr(MAX_CONTRACTS_TOOLTIP.first, MAX_CONTRACTS_TOOLTIP.second);
    max_contracts_caption_->setToolTip(tip);
    max_contracts_spin->setToolTip(tip);
}

// An empty free_cash means the amount is unknown, which is not the same as zero; book_loaded tells
// whether that is because no positions were loaded. Both only affect the link under the capital
// field.
void QuickOptimizationPage::set_free_cash(std::optional<double> free_cash, bool book_loaded) {
    free_cash_ = free_cash;
    book_loaded_ = book_loaded;
    _update_free_cash_button();
}

// Enables the link for a positive amount alone and lets the tooltip say why otherwise. An amount
// of 2500 enables it; without loaded positions the tip says to load them; 0 or -300 gives "No free
// cash left" with the amount; loaded positions with no amount give the last text. The order
// counts: the test for loaded positions precedes the one for an amount that is not positive.
void QuickOptimizationPage::_update_free_cash_button() {
    use_free_cash_btn->setText(i18n::tr("quick.use_free_cash", "Use free cash"));
    const bool usable = free_cash_ && *free_cash_ > 0.0;
    use_free_cash_btn->setEnabled(usable);
    QString tip;
    if (usable)
        tip = i18n::tr("quick.use_free_cash_tip", "Fills in the free cash of the positions last loaded: %1 (total cash "
                                                  "less the capital of the short puts).")
                  .arg(ui::money_text(*free_cash_));
    else if (!book_loaded_)
        tip = i18n::tr("quick.free_cash_no_book", "No positions loaded: load them on the page My Positions first.");
    else if (free_cash_)
        tip = i18n::tr("quick.free_cash_none", "No free cash left: %1 (total cash less the capital of the short puts).")
                  .arg(ui::money_text(*free_cash_));
    else
        tip = i18n::tr("quick.free_cash_unknown", "The positions last loaded give no free cash (the cash is not in "
                                                  "US dollars or was not reported).");
    use_free_cash_btn->setToolTip(tip);
}

// The triangle returns its weights by position: return first, then profit probability, then
// diversification. The map names them with the same keys that topsis_weights_from_map reads, so
// the two functions have to change together.
QVariantMap QuickOptimizationPage::get_topsis_weights() const {
    const auto w = topsis_triangle->get_weights();
    return {{CRITERION_RETURN, w[0]}, {CRITERION_PROFIT_PROBABILITY, w[1]}, {CRITERION_DIVERSIFICATION, w[2]}};
}

void QuickOptimizationPage::_warn(const QString& text) {
    QMessageBox::warning(this, i18n::tr("error.title", "Error"), text);
}

// Checks the inputs and emits the request, or warns and stops at the first problem. Test mode
// waives the tickers but not the capital.
void QuickOptimizationPage::_on_optimize_clicked() {
    // The disabled button does not cover this: Enter in a field arrives here by its own
    // connection, and because that one is queued, it can arrive after a run has begun.
    if (_is_optimizing) return;
    const QString tickers = tickers_edit->text().trimmed();
    const CapitalReading capital = max_capital_edit->reading();
    if (!_test_mode && tickers.isEmpty()) {
        _warn(i18n::tr("error.enter_ticker_or_testmode",
                       "Please enter at least one ticker or enable test mode (Help menu)."));
        return;
    }
    if (!capital.capital) {
        _warn(i18n::tr("quick.valid_capital", "Please enter a valid capital.") + "\n\n" +
              max_capital_edit->problem_text());
        return;
    }
    emit optimize_requested(tickers, *capital.capital, get_topsis_weights(), _test_mode);
}

// portfolio_boxes holds plain pointers to boxes that take_all has just marked for deletion, so it
// must be emptied in the same step. The remembered shown_ values are left alone, because a redraw
// passes them in as arguments.
void QuickOptimizationPage::_clear_results() {
    take_all(results_layout_);
    take_all(charts_layout_);
    portfolio_boxes.clear();
}

// For callers without places of their own: ranks the portfolios by the given weights first and
// then shows them.
void QuickOptimizationPage::display_results(const std::vector<OptimizedPortfolioPtr>& portfolios, const QVariantMap& weights) {
    display_results(portfolios, weights, quick_best_places(portfolios, topsis_weights_from_map(weights)));
}

// Replaces whatever was shown before. With no portfolios or no places, both tiles stay visible but
// empty. The arguments may be the page's own shown_ members, as in retranslate_ui, so nothing here
// may clear those members before the arguments have been used.
void QuickOptimizationPage::display_results(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                            const QVariantMap& weights, const std::vector<QuickPlace>& places) {
    results_tile_->show();
    charts_tile_->show();
    _clear_results();
    shown_portfolios_ = portfolios;
    shown_weights_ = weights;
    shown_places_ = places;
    if (portfolios.empty() || places.empty()) return;

    // Scaled for the score chart alone; shown_weights_ keeps the weights as they were given.
    TopsisWeights normalized = topsis_weights_from_map(weights);
    normalized.normalize();

    for (std::size_t i = 0; i < places.size(); ++i) {
        // Places count from 1 while the vector counts from 0: places[0] is drawn as place 1 in the
        // colour of place 1.
        const int place = int(i) + 1;
        QFrame* box = build_quick_portfolio_box(places[i], place, ui::quick_place_colour(place), results_tile_);
        _connect_risk_button(box, places[i].portfolio);
        results_layout_->addWidget(box);
        portfolio_boxes.push_back(box);
    }
    results_layout_->addStretch();
    // The boxes are wide: beside the settings only where the row has room for both, else below.
    _place_results_tile();

    auto* row = new QWidget(charts_tile_);
    row->setObjectName("quickChartRow");
    row->setStyleSheet("QWidget#quickChartRow { background: transparent; }");
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(CHART_ROW_SPACING);
    // Both charts get stretch factor 1, so neither is favoured when the row's spare width is
    // shared out.
    row_layout->addWidget(build_quick_dimension_chart(places, dimension_chart_title(), row), 1);
    row_layout->addWidget(build_quick_score_chart(places, normalized, row), 1);
    charts_layout_->addWidget(row);
}

// Does nothing for a box without a risk button. The lambda keeps its own copy of the pointer,
// because the reference passed in belongs to the caller's places and may be gone when the button
// is clicked.
void QuickOptimizationPage::_connect_risk_button(QFrame* box, const OptimizedPortfolioPtr& portfolio) {
    if (auto* button = box->findChild<QPushButton*>(QUICK_RISK_BUTTON))
        connect(button, &QPushButton::clicked, this,
                [this, portfolio] { emit risk_requested(portfolio->positions, QString::fromStdString(portfolio->name)); });
}

// Writes every caption again in the current language. Inputs, weights and the chosen portfolios
// stay as they are.
void QuickOptimizationPage::retranslate_ui() {
    settings_tile_->setTitle(i18n::tr("quick.settings", "Settings"));
    results_tile_->setTitle(i18n::tr("quick.top3", "Top 3 Recommendations"));
    charts_tile_->setTitle(i18n::tr("quick.evaluation", "Evaluation"));
    tickers_caption_->setText(i18n::tr("quick.enter_tickers", "Enter your tickers here"));
    capital_caption_->setText(i18n::tr("quick.max_capital", "Maximum capital"));
    _translate_max_contracts();
    tickers_edit->setPlaceholderText(i18n::tr("quick.placeholder", "INTC, T, AAPL, KO"));
    max_capital_edit->retranslate_ui();
    _update_free_cash_button();
    // During a run the button keeps its text; set_optimizing(false) writes it in the new language
    // at the end.
    if (!_is_optimizing) optimize_btn->setText(i18n::tr("quick.optimize_btn_done", "Optimize"));
    topsis_triangle->retranslate_ui();
    // The boxes and charts carry translated captions: show the same results again.
    if (!portfolio_boxes.empty()) display_results(*shown_portfolios_, shown_weights_, shown_places_);
}

}  // namespace velmora
