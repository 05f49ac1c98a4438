// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/pareto_chart.h"

#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "core/support/i18n.h"
#include "ui/charts/chart_colors.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/chart_texts.h"
#include "ui/charts/label_text.h"
#include "ui/charts/scatter_shapes.h"
#include "ui/charts/symbol_graph.h"

namespace velmora {

namespace {

// Plots the options of a portfolio as points and answers the mouse over them. update_portfolio
// rebuilds it all: it collects the points, gives them a role, draws symbols, front line and
// labels, and hands their extents to the ChartPlot. points_ and hit_points_ are filled in the same
// order with one entry per point, so the index found by _hit in one is used in the other; change
// them together. The mouse handlers start from _hit and show the info box, open the menu or emit a
// signal.
const QColor ORDINARY_FILL{200, 200, 200, 200};
const QColor SELECTED_FILL{89, 131, 146, 220};
const QColor ACTIVE_FILL{18, 69, 89, 255};
constexpr int LABEL_POINT_SIZE = 8;
// Keeps a label's text clear of its own point.
const QMargins LABEL_PADDING{5, 0, 0, 3};

// Two positions stand for the same option when ticker, expiry and strike agree.
using OptionKey = std::tuple<std::string, Date, double>;
// Strikes are compared as exact doubles, without a tolerance, and the option type plays no part.
OptionKey key_of(const Option& o) { return {o.ticker, o.expiry, o.strike}; }

// The values serve as indices into by_role in update_portfolio, so their order must match the
// order in which it draws the groups.
enum class Role { ordinary, selected, active };

QString title_text() { return i18n::tr("chart.pareto_title", "Return–risk (Pareto front)"); }
QString x_label_text() { return i18n::tr("chart.pareto_xlabel", "|Delta| (risk →)"); }
QString y_label_text() { return i18n::tr("chart.pareto_ylabel", "Annualized return (%)"); }

void add_scatter(ChartPlot* plot, const QString& name, const std::vector<QPointF>& at, double size,
                 const QColor& fill) {
    // A role without points gets no graph, so a search for "selected" or "active" by name can find
    // nothing.
    if (at.empty()) return;
    auto* graph = new SymbolGraph(plot->xAxis, plot->yAxis);
    graph->setName(name);
    graph->setPen(chart::symbol_outline());
    graph->setScatterStyle(chart::circle_style(size, fill));
    QVector<double> keys, values;
    for (const QPointF& p : at) {
        keys.push_back(p.x());
        values.push_back(p.y());
    }
    graph->setData(keys, values);
}

}  // namespace

ParetoChart::ParetoChart(QWidget* parent) : QWidget(parent) {
    setStyleSheet(QStringLiteral("background-color: white;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    plot_ = new ChartPlot(title_text(), x_label_text(), y_label_text(), 0.0, this);
    plot_->setObjectName(QStringLiteral("pareto_plot"));
    layout->addWidget(plot_);
    connect(plot_, &QCustomPlot::mouseMove, this, &ParetoChart::_on_mouse_move);
    connect(plot_, &ChartPlot::clicked, this, &ParetoChart::_on_clicked);
    connect(plot_, &ChartPlot::double_clicked, this, &ParetoChart::_on_double_clicked);
}

void ParetoChart::retranslate_ui() { plot_->retranslate_texts(title_text(), x_label_text(), y_label_text()); }

void ParetoChart::update_portfolio(const PortfolioPtr& portfolio,
                                   const std::optional<std::vector<PositionPtr>>& selected_positions,
                                   const PositionPtr& active_position) {
    plot_->hide_info_box();
    // Options are matched by key and not by pointer, so a selected portfolio may hold its own
    // position objects for the same options.
    std::set<OptionKey> selected_keys;
    if (selected_positions)
        for (const PositionPtr& p : *selected_positions)
            if (p && p->option) selected_keys.insert(key_of(*p->option));
    std::optional<OptionKey> active_key;
    if (active_position && active_position->option) active_key = key_of(*active_position->option);

    points_.clear();
    hit_points_.clear();
    // Positions without a delta or a return are dropped here, which is why the code below and the
    // hover text can use the option unchecked. A delta of -0.25 and a return of 0.124 become the
    // point (0.25, 12.4).
    if (portfolio)
        for (const PositionPtr& p : portfolio->positions)
            if (p && p->option && p->option->delta && p->option->annualized_return)
                points_.push_back({std::abs(*p->option->delta), *p->option->annualized_return * 100.0, p});
    plot_->clear_chart();

    ViewContent content;
    std::vector<QPointF> by_role[3];
    // These point into points_, which is complete by now. Adding to points_ after this would leave
    // them dangling.
    std::vector<const Point*> pareto;
    for (const Point& point : points_) {
        const OptionKey key = key_of(*point.position->option);
        // Active wins over selected, so an option that is both is drawn once, in the active
        // colour.
        const Role role = active_key && key == *active_key ? Role::active
                          : selected_keys.count(key)       ? Role::selected
                                                           : Role::ordinary;
        by_role[static_cast<int>(role)].emplace_back(point.x, point.y);
        // ORDINARY_SIZE also stands in for selected points. Both sizes are 10; if SELECTED_SIZE
        // changes, this has to follow.
        content.add_marker(point.x, point.y, role == Role::active ? ACTIVE_SIZE : ORDINARY_SIZE);
        // Front points are easier to catch, at 8 pixels against 6. Where hit areas overlap, the
        // position that comes first in the portfolio wins, even if another is nearer.
        hit_points_.push_back({point.x, point.y, point.position->is_pareto ? PARETO_HIT_RADIUS : HIT_RADIUS});
        if (point.position->is_pareto) pareto.push_back(&point);
    }
    // Later graphs are painted over earlier ones, so the active option ends up on top.
    add_scatter(plot_, QStringLiteral("ordinary"), by_role[0], ORDINARY_SIZE, ORDINARY_FILL);
    add_scatter(plot_, QStringLiteral("selected"), by_role[1], SELECTED_SIZE, SELECTED_FILL);
    add_scatter(plot_, QStringLiteral("active"), by_role[2], ACTIVE_SIZE, ACTIVE_FILL);

    if (!pareto.empty()) {
        // Sorting by |delta| makes the line run from left to right; points with equal |delta| keep
        // their portfolio order.
        std::stable_sort(pareto.begin(), pareto.end(), [](const Point* a, const Point* b) { return a->x < b->x; });
        // A curve joins its points by the parameter given, here the index, so points with the same
        // x stay in this order. The plot owns the curve and deletes it.
        auto* line = new QCPCurve(plot_->xAxis, plot_->yAxis);
        line->setName(QStringLiteral("pareto_line"));
        line->setPen(QPen(chart::DARK_TEAL, 2));
        line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        QFont font(chart::LABEL_FONT, LABEL_POINT_SIZE);
        std::vector<QCPItemText*> labels;
        for (std::size_t i = 0; i < pareto.size(); ++i) {
            const Point& point = *pareto[i];
            line->addData(double(i), point.x, point.y);
            const OptionKey key = key_of(*point.position->option);
            // Active and selected options stay on the line but get no label.
            if ((active_key && key == *active_key) || selected_keys.count(key)) continue;
            auto* label = new LabelText(plot_);
            label->setSelectable(false);
            label->setFont(font);
            label->setColor(chart::LABEL_TEXT);
            label->setPadding(LABEL_PADDING);
            label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
            label->position->setCoords(point.x, point.y);
            label->setText(option_label_text(*point.position->option));
            content.add_label(*label, plot_->label_box(*label));
            labels.push_back(label);
        }
        // Where labels crowd, the two ends of the front (least risk, most return) keep theirs first.
        if (labels.size() > 2) std::rotate(labels.begin() + 1, labels.end() - 1, labels.end());
        // The order is the labels' priority: the step above turns A, B, C, D into A, D, B, C.
        plot_->set_labels(std::move(labels));
    }
    plot_->show_content(std::move(content));
}

std::optional<std::size_t> ParetoChart::_hit(const QPointF& pixel) const {
    // The mouse beside the visible plot area finds nothing, even within the hit radius of a point
    // near the edge.
    if (!plot_->in_view(pixel)) return std::nullopt;
    return plot_->hit(hit_points_, pixel);
}

void ParetoChart::_on_mouse_move(QMouseEvent* event) {
    const auto hit = _hit(event->position());
    if (!hit) {
        plot_->hide_info_box();
        return;
    }
    plot_->show_info_box(event->position(), option_info_text(*points_[*hit].position->option));
}

void ParetoChart::_on_clicked(const QPointF& pixel, const QPoint& global, Qt::MouseButton button) {
    const auto hit = _hit(pixel);
    if (!hit) return;
    // This is a copy on purpose to be kept: menu.exec runs its own event loop, in which
    // update_portfolio may replace points_, and a reference into it would then dangle.
    const PositionPtr position = points_[*hit].position;
    if (button != Qt::RightButton) {
        emit position_clicked(position);
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pareto_chart_menu"));
    QAction* add = menu.addAction(i18n::tr("chart.add", "Add"));
    // exec returns null when the menu is closed without a choice, so nothing is emitted then.
    if (menu.exec(global) == add) emit position_add_requested(position);
}

void ParetoChart::_on_double_clicked(const QPointF& pixel) {
    // A double click on empty plot area brings back the automatic view after panning or zooming.
    if (plot_->in_view(pixel) && !_hit(pixel)) plot_->reset_view();
}

}  // namespace velmora
