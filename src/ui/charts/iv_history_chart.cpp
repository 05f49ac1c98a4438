// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/iv_history_chart.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "core/support/i18n.h"
#include "ui/charts/chart_colors.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {

// Draws a ticker's implied and realised volatility in percent over UTC dates, with a marker and
// label for today's value. The constructor sets up axes and legend once; set_history stores its
// input and calls _redraw, and a language change calls it on the stored input. _redraw deletes all
// graphs and items and builds them again, so a pointer taken from a getter is valid only until the
// next redraw.
constexpr double PERCENT = 100.0;
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr double DATE_MARGIN_DAYS = 8.0;   // left and right of the data: room for today's marker
constexpr double VALUE_MARGIN = 0.08;      // of the value span, above and below
constexpr double MIN_VALUE_SPAN = 2.0;     // percentage points: a flat series still has a scale
constexpr double LABEL_ROOM = 0.35;        // of the value span, above the highest value
constexpr int SMALL_POINT_SIZE = 8;
constexpr double IV_WIDTH = 1.6;
constexpr double HV_WIDTH = 1.2;
constexpr double MARKER_SIZE = 9.0;
const QColor HV_COLOR{192, 122, 44};
const QColor RANGE_COLOR{128, 128, 128, 160};

// The day as the date axis counts it: seconds since 1970 at midnight UTC.
double axis_time(Date d) {
    const QDate q(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                  static_cast<int>(static_cast<unsigned>(d.day())));
    // UTC has to match the date ticker's setDateTimeSpec(Qt::UTC). With local time on one side,
    // the first of a month could be labelled as the month before.
    return static_cast<double>(QDateTime(q, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
}

// Missing, non-finite and non-positive values all count as no data. Such a day adds no point, so
// the line runs straight from the day before to the day after.
bool usable(const std::optional<double>& v) { return v && std::isfinite(*v) && *v > 0.0; }

QFont small_font() { return QFont(chart::TICK_FONT, SMALL_POINT_SIZE); }

}  // namespace

IvHistoryChart::IvHistoryChart(QWidget* parent) : PagePlot(parent) {
    setObjectName("ivHistoryChart");
    setMinimumHeight(MIN_HEIGHT);
    setBackground(Qt::white);
    setAntialiasedElements(QCP::aeAll);
    setContextMenuPolicy(Qt::PreventContextMenu);
    QLocale c_locale = QLocale::c();
    // The C locale without group separators keeps the axis numbers the same whatever the system
    // language is.
    c_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(c_locale);
    auto dates = QSharedPointer<QCPAxisTickerDateTime>::create();
    // Numbers only: the same in both languages.
    dates->setDateTimeFormat(QStringLiteral("yyyy-MM"));
    dates->setDateTimeSpec(Qt::UTC);
    // The count is a target for the ticker, which still picks readable steps, so the number of
    // ticks can differ from 5.
    dates->setTickCount(5);
    xAxis->setTicker(dates);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        const QPen pen(chart::AXIS_GREY, 1);
        axis->setBasePen(pen);
        axis->setTickPen(pen);
        axis->setSubTickPen(pen);
        axis->setTickLabelColor(chart::AXIS_GREY);
        axis->setLabelColor(chart::AXIS_GREY);
        axis->setTickLabelFont(small_font());
        axis->setLabelFont(small_font());
        axis->grid()->setPen(QPen(chart::GRID_GREY, 1));
    }
    legend->setVisible(true);
    legend->setFont(small_font());
    legend->setBrush(QBrush(chart::INFO_BACKGROUND));
    legend->setBorderPen(QPen(RANGE_COLOR));
    // Inset 0 is the plot's own legend. It goes to the left because today's label takes the top
    // right corner.
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    _redraw();
}

// The IV is a fraction and is scaled here, so 0.243 reads 24.3, while the rank is printed as it
// is. A missing IV shows a dash; a missing rank drops its whole part.
QString IvHistoryChart::today_text(const TickerVolatility& v) {
    QString text = i18n::tr("chart.iv_today", "Today") + QStringLiteral(": IV ") +
                   (v.iv_now ? ui::percent_text(*v.iv_now * PERCENT, 1) : i18n::tr("metrics.dash", "—"));
    if (v.iv_rank) text += QStringLiteral(" · ") + i18n::tr("chart.iv_rank", "IV rank") + " " + ui::fixed_text(*v.iv_rank, 1);
    return text;
}

void IvHistoryChart::set_history(const QString& ticker, std::vector<HistoryDay> days,
                                 std::optional<TickerVolatility> figures) {
    ticker_ = ticker;
    days_ = std::move(days);
    figures_ = std::move(figures);
    _redraw();
}

// The empty ticker also takes the name in brackets out of the "no history" text.
void IvHistoryChart::clear_history() { set_history({}, {}, std::nullopt); }

void IvHistoryChart::retranslate_ui() { _redraw(); }

void IvHistoryChart::_redraw() {
    clearGraphs();
    clearItems();
    // clearGraphs and clearItems have just deleted these objects, so the members must not keep
    // their addresses. empty_label_ needs no reset, as it is created anew below before any return.
    iv_ = hv_ = today_ = nullptr;
    today_label_ = nullptr;
    low_ = high_ = nullptr;
    yAxis->setLabel(i18n::tr("chart.iv_axis", "Volatility (%)"));

    QVector<double> t_iv, iv, t_hv, hv;
    // The bounds start inverted so that the first value replaces both.
    double low = INFINITY, high = -INFINITY;
    for (const HistoryDay& d : days_) {
        const double t = axis_time(d.date);
        // IV and HV keep separate time lists because a day may have one figure without the other.
        if (usable(d.iv)) {
            t_iv << t;
            iv << *d.iv * PERCENT;
        }
        if (usable(d.hv)) {
            t_hv << t;
            hv << *d.hv * PERCENT;
        }
    }
    empty_label_ = new QCPItemText(this);
    empty_label_->position->setType(QCPItemPosition::ptAxisRectRatio);
    empty_label_->position->setCoords(0.5, 0.5);
    empty_label_->setFont(small_font());
    empty_label_->setColor(chart::AXIS_GREY);
    empty_label_->setText(i18n::tr("chart.iv_no_history", "No implied volatility history") +
                          (ticker_.isEmpty() ? QString() : QStringLiteral(" (") + ticker_ + QStringLiteral(")")));
    empty_label_->setVisible(iv.isEmpty());
    // Days with HV but no IV also end here. The code below relies on that, as it calls back() and
    // front() on the IV lists without a check.
    if (iv.isEmpty()) {
        legend->setVisible(false);
        xAxis->setRange(0.0, 1.0);
        yAxis->setRange(0.0, 1.0);
        replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    legend->setVisible(true);

    iv_ = addGraph();
    iv_->setName(QStringLiteral("IV"));
    iv_->setPen(QPen(chart::DARK_TEAL, IV_WIDTH));
    // The last argument says that the times are already sorted, so QCustomPlot does not sort them.
    // That is why the days must come in oldest first.
    iv_->setData(t_iv, iv, true);
    if (!hv.isEmpty()) {
        hv_ = addGraph();
        hv_->setName(QStringLiteral("HV30"));
        hv_->setPen(QPen(HV_COLOR, HV_WIDTH, Qt::DashLine));
        hv_->setData(t_hv, hv, true);
    }
    for (const QVector<double>* values : {&iv, &hv})
        for (double v : *values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }

    // Today: the figures' IV where known, else the last day's; the rank in its label.
    const double last_t = t_iv.back();
    // Figures that carry another ticker's name are ignored, as if none were given.
    const bool known = figures_ && figures_->ticker == ticker_.toStdString() && usable(figures_->iv_now);
    const double now = known ? *figures_->iv_now * PERCENT : iv.back();
    // Today's value can lie outside the stored days, so it widens the range too.
    low = std::min(low, now);
    high = std::max(high, now);
    today_ = addGraph();
    today_->removeFromLegend();
    today_->setLineStyle(QCPGraph::lsNone);
    today_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, chart::DARK_TEAL, chart::DARK_TEAL, MARKER_SIZE));
    today_->setData({last_t}, {now}, true);
    // In the top right corner, clear of the lines: the point itself is the marker.
    today_label_ = new QCPItemText(this);
    today_label_->position->setType(QCPItemPosition::ptAxisRectRatio);
    today_label_->position->setCoords(1.0, 0.0);
    today_label_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    today_label_->setPadding(QMargins(6, 4, 6, 4));
    today_label_->setBrush(QBrush(chart::INFO_BACKGROUND));
    today_label_->setFont(small_font());
    today_label_->setColor(chart::DARK_TEAL);
    TickerVolatility shown = known ? *figures_ : TickerVolatility{};
    // The fallback fills in the IV alone, so the label shows no rank. It is divided by 100 because
    // today_text multiplies by 100 again.
    if (!known) shown.iv_now = now / PERCENT;
    today_label_->setText(today_text(shown));

    // The range the rank is measured in.
    if (known && usable(figures_->iv_low) && usable(figures_->iv_high)) {
        // Both ends must be usable, otherwise neither line is drawn. The pairs carry the member's
        // address so that one body sets low_ and high_.
        for (auto [line, value] : {std::pair{&low_, *figures_->iv_low}, std::pair{&high_, *figures_->iv_high}}) {
            *line = new QCPItemLine(this);
            (*line)->setPen(QPen(RANGE_COLOR, 1.0, Qt::DotLine));
            (*line)->start->setCoords(t_iv.front(), value * PERCENT);
            (*line)->end->setCoords(last_t, value * PERCENT);
        }
    }

    const double span = std::max(high - low, MIN_VALUE_SPAN);
    // Room above the lines for the legend and today's label.
    yAxis->setRange(std::max(0.0, low - span * VALUE_MARGIN), high + span * LABEL_ROOM);
    xAxis->setRange(t_iv.front() - DATE_MARGIN_DAYS * SECONDS_PER_DAY, last_t + DATE_MARGIN_DAYS * SECONDS_PER_DAY);
    // A queued replot is done on a later pass of the event loop, so several redraws in a row are
    // painted once.
    replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace velmora
