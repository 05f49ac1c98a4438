// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/quick_result_charts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include <qcustomplot.h>

#include "ui/widgets/page_plot.h"

#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/quick_result_style.h"

namespace velmora {

namespace {

// Draws the two bar charts that compare the quick-optimization places: raw figures per dimension
// and weighted score parts. Each public builder fills a ChartSpec with captions, values, decimals
// and axis top, and chart_frame turns it into a title, subtitle, legend and plot. In bar_plot the
// dimensions sit at 1, 2 and 3 on the x axis, and each place is one bar series shifted around
// those points by quick_bar_key. Legend and bars take their colours from the same place numbers,
// so the order of the entries decides which colour a portfolio gets.
constexpr double PLACE_OFFSET = 0.25;
// Leaves room above the tallest bar for its value label: a largest value of 50 gives an axis top
// of 60.
constexpr double DIMENSION_RANGE_HEADROOM = 1.2;
// Space for the captions under the x axis, which run to three lines in the score chart.
constexpr int BOTTOM_AXIS_HEIGHT = 60;
constexpr int PLOT_MIN_HEIGHT = 300;
constexpr int LEGEND_SQUARE = 16;
constexpr double GRID_OPACITY = 0.3;
// Value labels sit above their bar on the white plot, so they are drawn in the title's dark grey.
const QColor VALUE_LABEL_COLOUR(0x21, 0x25, 0x29);

// Everything in which the two charts differ. `values` holds one element per place, in entry order,
// and each element has its three numbers in the order of dimension_captions.
struct ChartSpec {
    QString title;
    QString subtitle;
    QString axis_caption;
    std::array<QString, 3> dimension_captions;
    std::vector<QuickDimensionValues> values;
    int label_decimals = 1;
    double range_top = 1.0;
};

QWidget* legend_row(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName("quickLegendRow");
    row->setStyleSheet("QWidget#quickLegendRow { background: transparent; }");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addStretch();
    // Lists every place up to QUICK_PLACE_COUNT, even when there are fewer entries and so fewer
    // bars.
    for (int place = 1; place <= ui::QUICK_PLACE_COUNT; ++place) {
        auto* square = new QLabel(row);
        square->setFixedSize(LEGEND_SQUARE, LEGEND_SQUARE);
        square->setStyleSheet(QString("background-color: %1; border-radius: 2px;").arg(ui::quick_place_colour(place).name()));
        layout->addWidget(square);
        auto* label = new QLabel(QString("#%1").arg(place), row);
        label->setObjectName("quickLegendLabel");
        label->setStyleSheet("font-size: 11px; color: #212529; margin-left: 4px; margin-right: 12px;");
        layout->addWidget(label);
    }
    layout->addStretch();
    return row;
}

// Changes just the alpha of the existing grid pen, so its width, line style and base colour stay
// as the plot set them.
void style_grid(QCPAxis* axis) {
    QPen pen = axis->grid()->pen();
    QColor colour = pen.color();
    colour.setAlphaF(GRID_OPACITY);
    pen.setColor(colour);
    axis->grid()->setPen(pen);
    axis->grid()->setVisible(true);
}

QCustomPlot* bar_plot(const ChartSpec& spec, QWidget* parent) {
    auto* plot = new PagePlot(parent);
    plot->setObjectName("quickChartPlot");
    plot->setBackground(Qt::white);
    plot->setMinimumHeight(PLOT_MIN_HEIGHT);
    style_grid(plot->xAxis);
    style_grid(plot->yAxis);
    // A lower limit for the automatic margins: the bottom is at least 60 pixels high and grows if
    // the captions need more, while the other sides keep their computed size.
    plot->axisRect()->setMinimumMargins(QMargins(0, 0, 0, BOTTOM_AXIS_HEIGHT));
    plot->yAxis->setLabel(spec.axis_caption);
    plot->yAxis->setLabelColor(QColor(128, 128, 128));

    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (int d = 1; d <= 3; ++d) ticker->addTick(d, spec.dimension_captions[d - 1]);
    plot->xAxis->setTicker(ticker);
    plot->xAxis->setSubTicks(false);
    // Half a unit beyond the first and last dimension, which holds the outermost bar centres at
    // 0.75 and 3.25.
    plot->xAxis->setRange(0.5, 3.5);
    plot->yAxis->setRange(0.0, spec.range_top);

    const QFont label_font("Sans Serif", 8);
    // The position in `values` gives the place, starting at 1. Entries beyond QUICK_PLACE_COUNT
    // are not drawn; missing ones leave their slot in each group empty.
    for (std::size_t i = 0; i < spec.values.size() && i < std::size_t(ui::QUICK_PLACE_COUNT); ++i) {
        const int place = int(i) + 1;
        // The constructor registers the bars with the plot of these axes, which then owns them.
        auto* bars = new QCPBars(plot->xAxis, plot->yAxis);
        bars->setName(QString("#%1").arg(place));
        bars->setWidth(QUICK_BAR_WIDTH);
        bars->setPen(Qt::NoPen);
        bars->setBrush(ui::quick_place_colour(place));
        QVector<double> keys, heights;
        for (int d = 1; d <= 3; ++d) {
            const double key = quick_bar_key(d, place), value = spec.values[i][d - 1];
            keys.push_back(key);
            heights.push_back(value);
            // Written as a negation so that NaN is skipped along with zero and negative values.
            // Such a bar gets no label, but its value is already in the data.
            if (!(value > 0.0)) continue;
            auto* text = new QCPItemText(plot);
            text->setObjectName("quickValueLabel");
            // Anchored in plot coordinates with the lower edge of the text on the bar's top, so
            // the label follows the bar when the plot is resized or its range changes.
            text->position->setType(QCPItemPosition::ptPlotCoords);
            text->position->setCoords(key, value);
            text->setPositionAlignment(Qt::AlignBottom | Qt::AlignHCenter);
            text->setText(ui::fixed_text(value, spec.label_decimals));
            text->setFont(label_font);
            text->setColor(VALUE_LABEL_COLOUR);
        }
        // `true` promises keys in ascending order, which skips the sorting. It holds because d
        // rises while the place is fixed: place 1 gives 0.75, 1.75, 2.75.
        bars->setData(keys, heights, true);
    }
    plot->replot();
    return plot;
}

// Without entries the result is an empty white frame with no title, legend or plot, so callers
// still get a valid widget.
QWidget* chart_frame(const std::vector<QuickPlace>& entries, const ChartSpec& spec, QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setObjectName("quickChart");
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setStyleSheet("QWidget#quickChart { background-color: #ffffff; }");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    if (entries.empty()) return frame;
    auto* title = new QLabel(spec.title, frame);
    title->setObjectName("quickChartTitle");
    title->setStyleSheet("font-weight: 600; font-size: 14px; margin-bottom: 4px; color: #212529;");
    layout->addWidget(title);
    auto* subtitle = new QLabel(spec.subtitle, frame);
    subtitle->setObjectName("quickChartSubtitle");
    subtitle->setStyleSheet("font-size: 11px; margin-bottom: 8px; color: #6c757d;");
    layout->addWidget(subtitle);
    layout->addWidget(legend_row(frame));
    layout->addWidget(bar_plot(spec, frame));
    return frame;
}

}  // namespace

// Return and probability become percentages (0.125 gives 12.5) while the diversification figure
// stays unscaled; all three share one axis. Each entry needs a non-null portfolio.
std::vector<QuickDimensionValues> quick_dimension_values(const std::vector<QuickPlace>& entries) {
    std::vector<QuickDimensionValues> out;
    for (const auto& e : entries)
        out.push_back({e.portfolio->annualized_return_on_capital * 100.0, e.profit_probability * 100.0,
                       e.enu});
    return out;
}

// Each bar is the normalized value times its weight, not the normalized value alone: 0.8 with a
// weight of 0.5 is drawn as 0.4. The order must match the captions in build_quick_score_chart.
std::vector<QuickDimensionValues> quick_score_values(const std::vector<QuickPlace>& entries, const TopsisWeights& w) {
    std::vector<QuickDimensionValues> out;
    for (const auto& e : entries)
        out.push_back({e.normalized_return * w.return_weight, e.normalized_profit_probability * w.profit_probability_weight,
                       e.normalized_diversification * w.diversification_weight});
    return out;
}

// Centres place 2 on the dimension and puts places 1 and 3 a quarter unit to either side: for
// dimension 2 the keys are 1.75, 2.0 and 2.25.
double quick_bar_key(int dimension, int place) { return dimension + (place - 2) * PLACE_OFFSET; }

// Starts from zero, so negative values never set the top. With no values, or none above zero, it
// returns 1.0, because a range from 0 to 0 would leave the axis without any extent.
double quick_dimension_range_top(const std::vector<QuickDimensionValues>& values) {
    double top = 0.0;
    for (const auto& v : values)
        for (double x : v) top = std::max(top, x);
    return top > 0.0 ? DIMENSION_RANGE_HEADROOM * top : 1.0;
}

// The axis and dimension captions are fixed German texts unless the one-language option is on.
QWidget* build_quick_dimension_chart(const std::vector<QuickPlace>& entries, const QString& title, QWidget* parent) {
    using i18n::fixed_german;
    ChartSpec spec;
    spec.title = title;
    spec.subtitle = i18n::tr("quick.portfolio_comparison", "Portfolio comparison by dimensions");
    spec.axis_caption = fixed_german("quick.chart_value", "Value", "Wert");
    spec.dimension_captions = {fixed_german("quick.dimension_return", "Return (%)", "Rendite (%)"),
                               fixed_german("quick.dimension_profit", "Profit\nprobability (%)",
                                            "Gewinn-\nwahrscheinlichkeit (%)"),
                               fixed_german("quick.dimension_diversification", "Diversification", "Diversifikation")};
    spec.values = quick_dimension_values(entries);
    spec.label_decimals = 1;
    // Computed from spec.values, so it has to come after they are filled; before that it would
    // always give 1.0.
    spec.range_top = quick_dimension_range_top(spec.values);
    return chart_frame(entries, spec, parent);
}

QWidget* build_quick_score_chart(const std::vector<QuickPlace>& entries, const TopsisWeights& weights, QWidget* parent) {
    ChartSpec spec;
    spec.title = i18n::tr("quick.topsis_scores", "TOPSIS Scores");
    spec.subtitle = i18n::tr("quick.topsis_by_dim", "TOPSIS scores by dimension (normalized 0-1)");
    using i18n::fixed_german;
    spec.axis_caption = fixed_german("quick.chart_score", "TOPSIS score", "TOPSIS-Score");
    spec.dimension_captions = {
        fixed_german("quick.score_return", "Return\n(score)", "Rendite\n(Score)"),
        fixed_german("quick.score_profit", "Profit\nprobability\n(score)", "Gewinn-\nwahrscheinlichkeit\n(Score)"),
        fixed_german("quick.score_diversification", "Diversification\n(score)", "Diversifikation\n(Score)")};
    spec.values = quick_score_values(entries, weights);
    // Weighted parts can be small and close together, such as 0.312 and 0.318, which one decimal
    // would both show as 0.3.
    spec.label_decimals = 3;
    // A constant top instead of one taken from the data, so equal scores have equal bar heights
    // from one result to the next.
    spec.range_top = QUICK_SCORE_RANGE_TOP;
    return chart_frame(entries, spec, parent);
}

}  // namespace velmora
