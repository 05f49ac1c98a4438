// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/single_view_widget.h"

#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/model/date.h"
#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/portfolio_table_model.h"

namespace velmora {

namespace {

// Builds and fills the detail view of a single option: a header above tiles of caption and value
// pairs, with room for one chart tile. The constructor creates the labels once; later changes only
// replace their texts. The option and the volatility figures arrive through separate setters, in
// either order, and both end in _refresh, which rewrites the view from the stored state. Labels,
// captions and sample widths are all indexed by the Row value, while the row lists alone decide
// which tile a row sits in and where.
struct Caption {
    const char* key;
    const char* english;
};

// Indexed by Row, so the entries must follow the order of the enum, not the order on screen. A row
// inserted in the enum needs its caption at the same place here and its sample at the same place
// in WIDEST_VALUES.
constexpr std::array<Caption, SingleViewWidget::ROW_COUNT> CAPTIONS = {{
    {"metrics.strike", "Strike:"},
    {"metrics.delta", "Delta:"},
    {"metrics.theta", "Theta:"},
    {"metrics.gamma", "Gamma:"},
    {"metrics.vega", "Vega:"},
    {"metrics.bid_ask_spread", "Bid/Ask spread:"},
    {"metrics.open_interest", "Open interest:"},
    {"metrics.data_source", "Data source:"},
    {"metrics.spot", "Spot price:"},
    {"metrics.moneyness", "Moneyness (Strike/Spot):"},
    {"metrics.pct_under", "% below stock price:"},
    {"metrics.break_even", "Break-even:"},
    {"metrics.cushion", "Cushion:"},
    {"metrics.prob_otm", "P(OTM):"},
    {"metrics.prob_touch", "P(touch):"},
    {"metrics.expected_move", "Expected move:"},
    {"metrics.iv_now", "Implied volatility:"},
    {"metrics.iv_rank", "IV rank:"},
    {"metrics.iv_percentile", "IV percentile:"},
    {"metrics.iv_range", "IV range, 52 weeks:"},
    {"metrics.hv30", "HV30 (realised):"},
}};
using R = SingleViewWidget::Row;
// The rows of each tile, in their order.
const std::vector<R> OPTION_ROWS = {R::STRIKE,     R::DELTA,   R::THETA,    R::GAMMA,      R::VEGA,
                                    R::BID_ASK_SPREAD, R::OPEN_INTEREST, R::DATA_SOURCE, R::BREAK_EVEN,
                                    R::CUSHION,    R::PROB_OTM, R::PROB_TOUCH, R::EXPECTED_MOVE};
// Between them the two lists must name each row exactly once. A row left out would keep null
// labels, which retranslate_ui dereferences; a row named twice would leave its first pair of
// labels without text.
const std::vector<R> UNDERLYING_ROWS = {R::SPOT,    R::MONEYNESS,     R::PCT_UNDER, R::IV_NOW,
                                        R::IV_RANK, R::IV_PERCENTILE, R::IV_RANGE,  R::HV30};

// The widest text a row's value takes for the options a scan usually brings (strikes and spots to
// four digits, premiums below $100, the longest data source): the view is that wide whatever it
// shows, so that it keeps its place beside or below the table from one option to the next.
constexpr std::array<const char*, SingleViewWidget::ROW_COUNT> WIDEST_VALUES = {{
    "$9,999.99", "-0.0000", "-0.0000", "-0.0000", "-0.0000", "0.00 (00.00 / 00.00)", "9999999", "Schlusskurs",
    "9,999.99", "100.00%", "-100.0%", "$9,999.99", "-100.0%", "> 99.9%", "> 99.9%", "±$9,999.99", "100.0%", "100.0",
    "100.0", "100.0–100.0%", "100.0%",
}};

// A value that asks for the room of the widest value of its row.
class ValueLabel : public QLabel {
public:
    ValueLabel(const char* widest, QWidget* parent) : QLabel(parent), widest_(QString::fromUtf8(widest)) {}
    // Both hints are widened: the minimum keeps a layout from squeezing the value below its
    // sample, and the preferred size keeps the column from changing with the text.
    QSize minimumSizeHint() const override { return wide_enough(QLabel::minimumSizeHint()); }
    QSize sizeHint() const override { return wide_enough(QLabel::sizeHint()); }

private:
    // Raises the width to that of the sample and leaves the height alone. A text wider than the
    // sample keeps its own larger width, so the sample is a lower bound and not a limit.
    QSize wide_enough(QSize size) const {
        // Measured as QLabel measures its own text, so that a value as wide as the sample fits.
        const QMargins m = contentsMargins();
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                                      int(alignment()) | Qt::TextSingleLine, widest_);
        // The contents margins are added per side, while margin() is one number that applies to
        // both sides and so counts twice.
        const int widest = text.width() + m.left() + m.right() + 2 * margin();
        size.setWidth(std::max(size.width(), widest));
        return size;
    }
    QString widest_;
};

constexpr int OUTER_SPACING = 6;
constexpr int TILE_SPACING = 4;
constexpr int FORM_SPACING = 2;
constexpr int CAPTION_GAP = 12;  // between a caption and its value
const QMargins TILE_PADDING{12, 8, 12, 8};
const QColor BACKGROUND{"#ffffff"};

QString dash() { return i18n::tr("metrics.dash", "—"); }
QString greek(double v) { return ui::fixed_text(v, 4); }
QString two_places(double v) { return ui::fixed_text(v, 2); }

constexpr double PERCENT = 100.0;
// Takes a fraction, so 0.125 is passed on as 12.5. The IV rank and percentile do not come through
// here: one_place shows them unscaled and without a percent sign.
QString percent(double fraction) { return ui::percent_text(fraction * PERCENT, 1); }
QString one_place(double v) { return ui::fixed_text(v, 1); }

QLabel* bold_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

QString _fmt(std::optional<double> value, const std::function<QString(double)>& format, const QString& fallback) {
    // The finite check catches NaN and infinity, which an optional can hold although it has a
    // value.
    if (!value || !std::isfinite(*value)) return fallback;
    // An empty function object selects two decimals; calling it would throw.
    return format ? format(*value) : two_places(*value);
}

SingleViewWidget::SingleViewWidget(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setObjectName("singleViewWidget");
    // The background is filled only when this is on, and the palette's Window colour set below is
    // what it is filled with.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, BACKGROUND);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(OUTER_SPACING);
    header_ = bold_label(this);
    header_->setProperty("class", "subtitle");
    // "KO 2026-03-20 PUT $60.0" wraps at its spaces in a narrow pane instead of running out of it.
    header_->setWordWrap(true);
    layout->addWidget(header_);

    // Has to exist before the loop, because _add_tile appends to it.
    tiles_ = new QBoxLayout(QBoxLayout::TopToBottom);
    tiles_->setSpacing(OUTER_SPACING);
    layout->addLayout(tiles_);
    // Each list is paired with the address of the title member that _add_tile fills in, so one
    // loop builds both tiles.
    for (const auto& [rows, title] : {std::pair{&OPTION_ROWS, &option_title_}, std::pair{&UNDERLYING_ROWS, &underlying_title_}}) {
        QWidget* tile = _add_tile(title);
        auto* form = new QFormLayout();
        form->setSpacing(FORM_SPACING);
        form->setHorizontalSpacing(CAPTION_GAP);
        // Caption and value always side by side: the view asks for that width (the page puts
        // it below the table where the width beside the table is too small).
        form->setRowWrapPolicy(QFormLayout::DontWrapRows);
        static_cast<QBoxLayout*>(tile->layout())->addLayout(form);
        for (const R row : *rows) {
            // Stored by Row value and not by position in the tile, so that _refresh and
            // retranslate_ui need not know the layout.
            captions_[row] = new QLabel(tile);
            values_[row] = new ValueLabel(WIDEST_VALUES[static_cast<std::size_t>(row)], tile);
            form->addRow(captions_[row], values_[row]);
        }
        // Side by side with a taller tile, the rows stay at the top.
        static_cast<QBoxLayout*>(tile->layout())->addStretch();
    }
    // Takes up spare height, so the header and the tiles stay at the top of a tall view.
    layout->addStretch();
    // Comes last because it writes to the titles, captions and values created above; it also fills
    // in the dashes of the empty view.
    retranslate_ui();
}

// Creates an empty tile with a bold title, appends it to the tile row and hands the title label
// back through the pointer. Callers add their content to the tile's own layout, which is always a
// box layout, as their casts rely on. The title text is left to retranslate_ui.
QWidget* SingleViewWidget::_add_tile(QLabel** title) {
    auto* tile = new QWidget(this);
    // The selector in _DETAIL_PANEL_STYLE matches this object name; if the two differ, the tile
    // loses its background and rounded corners.
    tile->setObjectName(QStringLiteral("detailTile"));
    tile->setAttribute(Qt::WA_StyledBackground, true);
    tile->setStyleSheet(_DETAIL_PANEL_STYLE);
    auto* tile_layout = new QVBoxLayout(tile);
    tile_layout->setContentsMargins(TILE_PADDING);
    tile_layout->setSpacing(TILE_SPACING);
    *title = bold_label(tile);
    tile_layout->addWidget(*title);
    tiles_->addWidget(tile);
    tile_widgets_.push_back(tile);
    return tile;
}

void SingleViewWidget::set_chart(QWidget* chart) {
    // chart_title_ doubles as the mark that a chart is in place, so a second chart is ignored, as
    // is null.
    if (chart_title_ || !chart) return;
    QWidget* tile = _add_tile(&chart_title_);
    static_cast<QBoxLayout*>(tile->layout())->addWidget(chart, 1);
    // Applies the current direction again, since the stretch factors have to be worked out anew
    // with the added tile.
    set_tiles_side_by_side(side_by_side_);
    retranslate_ui();
}

// The stretch goes to the last tile, which is the chart because set_chart appends after the
// constructor's two. Side by side, the three tiles get 0, 0 and 1; without a chart, or stacked,
// all get 0.
void SingleViewWidget::set_tiles_side_by_side(bool side_by_side) {
    side_by_side_ = side_by_side;
    tiles_->setDirection(side_by_side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Beside the others the chart takes the room that is left; below them it is as wide as the view.
    for (std::size_t i = 0; i < tile_widgets_.size(); ++i)
        tiles_->setStretch(static_cast<int>(i), side_by_side && chart_title_ && i + 1 == tile_widgets_.size() ? 1 : 0);
}

// The least width at which the view fits with its tiles on top of each other: the widest tile or
// the header, whichever is larger, plus the layout's side margins. It does not depend on the
// current direction.
int SingleViewWidget::stacked_width() const {
    int widest = 0;
    for (const QWidget* tile : tile_widgets_) widest = std::max(widest, tile->minimumSizeHint().width());
    const QMargins m = layout()->contentsMargins();
    return std::max(widest, header_->minimumSizeHint().width()) + m.left() + m.right();
}

void SingleViewWidget::set_option(PositionPtr position) {
    position_ = std::move(position);
    _refresh();
}

// The figures are kept even when they belong to another ticker than the one shown; _refresh leaves
// them out until an option of their ticker is set.
void SingleViewWidget::set_volatility(std::optional<TickerVolatility> figures) {
    volatility_ = std::move(figures);
    _refresh();
}

void SingleViewWidget::retranslate_ui() {
    option_title_->setText(i18n::tr("metrics.option", "Option"));
    underlying_title_->setText(i18n::tr("metrics.underlying", "Underlying"));
    // Null until set_chart has run, and the constructor already calls this method before that.
    if (chart_title_) chart_title_->setText(i18n::tr("metrics.iv_chart", "Implied volatility, 52 weeks"));
    for (int row = 0; row < ROW_COUNT; ++row) {
        const Caption& c = CAPTIONS[static_cast<std::size_t>(row)];
        captions_[row]->setText(i18n::tr(c.key, c.english));
    }
    // The values hold translated text too, such as the dash, so they are written again.
    _refresh();
}

void SingleViewWidget::_refresh() {
    // The early return also protects the dereference below. Every value is reset here, so nothing
    // of the previous option remains.
    if (!position_ || !position_->option) {
        header_->setText(dash());
        for (QLabel* value : values_) value->setText(dash());
        return;
    }
    const Option& o = *position_->option;
    header_->setText(QString::fromStdString(o.ticker) + " " + QString::fromStdString(format_date(o.expiry)) + " " +
                     QString::fromStdString(o.option_type).toUpper() + " $" + ui::short_text(o.strike));

    values_[STRIKE]->setText(_fmt(o.strike, [](double v) { return ui::money_text(v, 2); }, dash()));
    values_[DELTA]->setText(_fmt(o.delta, greek));
    values_[THETA]->setText(_fmt(o.theta, greek));
    values_[GAMMA]->setText(_fmt(o.gamma, greek));
    values_[VEGA]->setText(_fmt(o.vega, greek));

    // Both sides are needed, or the row shows a dash. With a bid of 1.15 and an ask of 1.25 it
    // reads 0.10 (1.15 / 1.25).
    if (o.bid && o.ask && std::isfinite(*o.bid) && std::isfinite(*o.ask))
        values_[BID_ASK_SPREAD]->setText(two_places(*o.ask - *o.bid) + " (" + two_places(*o.bid) + " / " +
                                         two_places(*o.ask) + ")");
    else
        values_[BID_ASK_SPREAD]->setText(dash());

    values_[OPEN_INTEREST]->setText(o.open_interest ? QString::number(*o.open_interest) : dash());
    // As the options table shows it: the scanner's own word, "Live" when none was recorded.
    values_[DATA_SOURCE]->setText(shown_data_source_text(o));
    values_[SPOT]->setText(_fmt(o.spot_price, two_places, dash()));

    // Both ratios divide by the spot, so it must be finite and above zero; a strike of 0 also
    // gives dashes.
    const bool relative = o.spot_price && std::isfinite(*o.spot_price) && *o.spot_price > 0.0 && o.strike != 0.0 &&
                          std::isfinite(o.strike);
    if (relative) {
        const double spot = *o.spot_price;
        // A strike of 95 at a spot of 100 gives a moneyness of 95.00% and 5.0% below the price. A
        // strike of 110 gives 110.00% and -10.0%, the minus meaning that the strike lies above the
        // spot.
        values_[MONEYNESS]->setText(ui::percent_text(o.strike / spot * 100.0, 2));
        values_[PCT_UNDER]->setText(ui::percent_text((spot - o.strike) / spot * 100.0, 1));
    } else {
        values_[MONEYNESS]->setText(dash());
        values_[PCT_UNDER]->setText(dash());
    }

    values_[BREAK_EVEN]->setText(_fmt(o.break_even, [](double v) { return ui::money_text(v, 2); }, dash()));
    values_[CUSHION]->setText(_fmt(o.cushion, percent, dash()));
    values_[PROB_OTM]->setText(_fmt(o.prob_otm, [](double v) { return ui::probability_text(v, 1); }, dash()));
    values_[PROB_TOUCH]->setText(_fmt(o.prob_touch, [](double v) { return ui::probability_text(v, 1); }, dash()));
    values_[EXPECTED_MOVE]->setText(
        _fmt(o.expected_move, [](double v) { return QStringLiteral("±") + ui::money_text(v, 2); }, dash()));
    values_[IV_RANK]->setText(_fmt(o.iv_rank, one_place, dash()));
    values_[IV_PERCENTILE]->setText(_fmt(o.iv_percentile, one_place, dash()));
    // The ticker's own figures only for the ticker shown.
    const TickerVolatility* v = volatility_ && volatility_->ticker == o.ticker ? &*volatility_ : nullptr;
    values_[IV_NOW]->setText(v ? _fmt(v->iv_now, percent, dash()) : dash());
    values_[HV30]->setText(v ? _fmt(v->hv30, percent, dash()) : dash());
    // The range needs both ends; with one missing or not finite the row shows a dash.
    const bool range = v && v->iv_low && v->iv_high && std::isfinite(*v->iv_low) && std::isfinite(*v->iv_high);
    // Only the upper end carries the percent sign: 0.185 and 0.42 read 18.5–42.0%.
    values_[IV_RANGE]->setText(range ? ui::fixed_text(*v->iv_low * PERCENT, 1) + QStringLiteral("–") +
                                           ui::percent_text(*v->iv_high * PERCENT, 1)
                                     : dash());
}

void SingleViewWidget::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class paints, because a widget may
        // have only one active painter at a time.
        QPainter painter(this);
        painter.fillRect(rect(), BACKGROUND);
    }
    QFrame::paintEvent(event);
}

}  // namespace velmora
