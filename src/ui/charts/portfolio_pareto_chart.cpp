// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/portfolio_pareto_chart.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/support/i18n.h"
#include "ui/charts/chart_colors.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/chart_texts.h"
#include "ui/charts/label_text.h"
#include "ui/charts/scatter_shapes.h"
#include "ui/charts/symbol_graph.h"

namespace velmora {

namespace {

// Relative space around the fronts in the automatic view.
constexpr double VIEW_PADDING = 0.05;
constexpr int NAME_POINT_SIZE = 7;
constexpr int MARK_POINT_SIZE = 8;
const QMargins LABEL_PADDING{5, 0, 0, 3};
// Lifts the star's label clear of the star.
const QMargins STAR_LABEL_PADDING{0, 0, 0, 10};
const QString STAR_PREFIX = QStringLiteral("\u2B50 ");

QString title_text() { return i18n::tr("chart.portfolio_title", "Portfolio optimization (Pareto fronts)"); }
QString x_label_text() { return i18n::tr("chart.portfolio_xlabel", "Weighted delta sum"); }
QString y_label_text() { return i18n::tr("chart.portfolio_ylabel", "Annualized return on capital (%)"); }

// Points, lines, sorting and hit areas all take their x from here, so the scale applies to them
// alike. The hover text reads |total_delta| without X_SCALE.
double x_of(const OptimizedPortfolio& p) { return std::abs(p.total_delta) * X_SCALE; }
// The return is a fraction: 0.156 is drawn at 15.6.
double y_of(const OptimizedPortfolio& p) { return p.annualized_return_on_capital * 100.0; }

// Gives a single point a graph of its own, so that it can have a name and a symbol that differ
// from the rest of its front.
QCPGraph* add_point(ChartPlot* plot, const QString& name, double x, double y, const QCPScatterStyle& style) {
    auto* graph = new SymbolGraph(plot->xAxis, plot->yAxis);
    graph->setName(name);
    graph->setPen(chart::symbol_outline());
    graph->setScatterStyle(style);
    graph->addData(x, y);
    return graph;
}

// Creates the label at a point but does not register it. The caller has to add it to the view
// content, and it must also reach set_labels through update_portfolios.
QCPItemText* add_label(ChartPlot* plot, double x, double y, const QString& text, const QFont& font,
                       const QColor& color, Qt::Alignment alignment, const QMargins& padding) {
    auto* label = new LabelText(plot);
    label->setSelectable(false);
    label->setFont(font);
    label->setColor(color);
    label->setPadding(padding);
    label->setPositionAlignment(alignment);
    label->position->setCoords(x, y);
    label->setText(text);
    return label;
}

}  // namespace

PortfolioParetoChart::PortfolioParetoChart(QWidget* parent) : QWidget(parent) {
    setStyleSheet(QStringLiteral("background-color: white;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    plot_ = new ChartPlot(title_text(), x_label_text(), y_label_text(), VIEW_PADDING, this);
    plot_->setObjectName(QStringLiteral("portfolio_plot"));
    layout->addWidget(plot_);
    connect(plot_, &QCustomPlot::mouseMove, this, &PortfolioParetoChart::_on_mouse_move);
    // The signal also carries the global position and the mouse button. The lambda drops both, so
    // this chart treats all buttons it is told about alike.
    connect(plot_, &ChartPlot::clicked, this, [this](const QPointF& pixel) { _on_clicked(pixel); });
    connect(plot_, &ChartPlot::double_clicked, this, &PortfolioParetoChart::_on_double_clicked);
}

void PortfolioParetoChart::retranslate_ui() {
    plot_->retranslate_texts(title_text(), x_label_text(), y_label_text());
    update_portfolios(portfolios_, selection_, custom_, recommendation_);
}

void PortfolioParetoChart::update_portfolios(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                             const std::optional<PortfolioSelection>& selection,
                                             const OptimizedPortfolioPtr& custom_portfolio,
                                             const OptimizedPortfolioPtr& recommendation) {
    portfolios_.clear();
    for (const OptimizedPortfolioPtr& p : portfolios)
        if (p) portfolios_.push_back(p);
    // The drawing methods read these members and not the arguments, so they have to be set before
    // the first _draw_front.
    selection_ = selection;
    custom_ = custom_portfolio;
    recommendation_ = recommendation;
    plot_->hide_info_box();
    plot_->clear_chart();

    // Only what is drawn can be hovered: portfolios outside the three fronts have no point.
    points_.clear();
    hit_points_.clear();
    for (const OptimizedPortfolioPtr& p : portfolios_) {
        // A portfolio gets a hover point if it is in fronts 1 to 3 or equals the recommendation.
        // One of rank 5 is left out, unless it is the recommended one, whose star is drawn
        // whatever its rank.
        const bool drawn = (p->pareto_rank >= 1 && p->pareto_rank <= 3) || (recommendation_ && *p == *recommendation_);
        if (drawn) points_.push_back({x_of(*p), y_of(*p), p});
    }
    // The manual portfolio comes last, so where it overlaps an optimized one, the optimized one
    // takes the hit. Its entry holds just the choice marker, and the hover text reads the figures
    // from custom_.
    if (custom_) points_.push_back({x_of(*custom_), y_of(*custom_), CustomPortfolioChoice{}});
    // Built from points_ in one pass, so that an index found in hit_points_ fits points_ too.
    for (const Point& point : points_) hit_points_.push_back({point.x, point.y, HIT_RADIUS});

    ViewContent content;
    // The order of the calls is the painting order: front 3, front 2, front 1, then the manual
    // portfolio and last the star, so the more important symbols cover the others.
    for (int rank = 3; rank >= 2; --rank) _draw_front(rank, content);
    // Stays null when the selected portfolio is in front 2 or 3, which have no names, or is itself
    // the recommendation, whose name is on the star's label.
    QCPItemText* selected_name = nullptr;
    std::vector<QCPItemText*> names = _draw_front(1, content, &selected_name);
    QCPItemText* custom_label = custom_ ? _draw_custom(content) : nullptr;
    QCPItemText* star_label = recommendation_ ? _draw_recommendation(content) : nullptr;
    // With the manual portfolio selected, its label takes the place of the selected name and so
    // joins the ones that always stay.
    if (selection_ && std::holds_alternative<CustomPortfolioChoice>(*selection_)) selected_name = custom_label;
    // Where labels would cover each other or another portfolio's point, front-1 names move to
    // another side or give way; the recommendation's and the selected portfolio's names always
    // stay, then the manual portfolio's.
    std::vector<QCPItemText*> labels;
    for (QCPItemText* label : {star_label, selected_name})
        if (label) labels.push_back(label);
    // Counts the labels at the head of the list that must stay, from 0 to 2. It has to be read
    // before the others are appended: a star and a selected name give 2, and the manual label and
    // the front-1 names follow behind them.
    const std::size_t kept = labels.size();
    if (custom_label && custom_label != selected_name) labels.push_back(custom_label);
    // The selected name is already in the list; adding it again would have one label compete with
    // itself.
    for (QCPItemText* name : names)
        if (name != selected_name) labels.push_back(name);
    plot_->set_labels(std::move(labels), kept, true);
    plot_->show_content(std::move(content));
}

// Draws the line and the points of one front and returns its name labels, which are empty for
// fronts other than the first. selected_name may be null; it is written only when the selected
// portfolio gets a name here.
std::vector<QCPItemText*> PortfolioParetoChart::_draw_front(int rank, ViewContent& content,
                                                             QCPItemText** selected_name) {
    std::vector<OptimizedPortfolioPtr> members;
    for (const OptimizedPortfolioPtr& p : portfolios_)
        if (p->pareto_rank == rank) members.push_back(p);
    std::vector<QCPItemText*> names;
    if (members.empty()) return names;
    // A rank beyond the colour table falls back to entry 0 instead of reading past its end.
    const QColor color = FRONT_COLORS[rank < int(FRONT_COLORS.size()) ? rank : 0];
    std::stable_sort(members.begin(), members.end(),
                     [](const OptimizedPortfolioPtr& a, const OptimizedPortfolioPtr& b) { return x_of(*a) < x_of(*b); });

    auto* line = new QCPCurve(plot_->xAxis, plot_->yAxis);
    line->setName(QStringLiteral("front_%1_line").arg(rank));
    line->setPen(QPen(color, 2));
    line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    // The index is the curve's parameter, so members with equal x are joined in their sorted
    // order. The line passes through the recommendation too, although its point is left to the
    // star.
    for (std::size_t i = 0; i < members.size(); ++i) line->addData(double(i), x_of(*members[i]), y_of(*members[i]));

    // Null both without a selection and when the manual portfolio is selected; in either case no
    // member is marked.
    const OptimizedPortfolioPtr* selected = selection_ ? std::get_if<OptimizedPortfolioPtr>(&*selection_) : nullptr;
    // Created at the first ordinary member, so a front made up of just the selected or recommended
    // portfolio leaves no empty graph behind.
    QCPGraph* points = nullptr;
    const QFont name_font(chart::LABEL_FONT, NAME_POINT_SIZE);
    for (const OptimizedPortfolioPtr& p : members) {
        // _draw_recommendation draws the star and its label at this place, so a circle and a
        // second name would lie beneath it.
        if (recommendation_ && *p == *recommendation_) continue;
        const double x = x_of(*p);
        const double y = y_of(*p);
        // This compares the pointers, so the selection has to hold the same object as the list.
        // The recommendation is compared by value, where an equal copy is enough.
        if (selected && *selected == p) {
            add_point(plot_, QStringLiteral("front_%1_selected").arg(rank), x, y,
                      chart::circle_style(SELECTED_POINT_SIZE, SELECTED_COLOR));
            content.add_marker(x, y, SELECTED_POINT_SIZE);
        } else {
            if (!points) {
                points = new SymbolGraph(plot_->xAxis, plot_->yAxis);
                points->setName(QStringLiteral("front_%1_points").arg(rank));
                points->setPen(chart::symbol_outline());
                points->setScatterStyle(chart::circle_style(POINT_SIZE, color));
            }
            points->addData(x, y);
            content.add_marker(x, y, POINT_SIZE);
        }
        if (rank == 1) {
            names.push_back(add_label(plot_, x, y, QString::fromStdString(p->name), name_font, chart::LABEL_TEXT,
                                      Qt::AlignLeft | Qt::AlignBottom, LABEL_PADDING));
            content.add_label(*names.back(), plot_->label_box(*names.back()));
            if (selected && *selected == p && selected_name) *selected_name = names.back();
        }
    }
    return names;
}

// Needs custom_ to be set, as it is read unchecked; update_portfolios makes sure of that.
QCPItemText* PortfolioParetoChart::_draw_custom(ViewContent& content) {
    const bool selected = selection_ && std::holds_alternative<CustomPortfolioChoice>(*selection_);
    const double size = selected ? SELECTED_CUSTOM_SIZE : CUSTOM_SIZE;
    const double x = x_of(*custom_);
    const double y = y_of(*custom_);
    add_point(plot_, QStringLiteral("custom"), x, y,
              chart::shape_style(chart::square_path(), size, selected ? SELECTED_COLOR : CUSTOM_COLOR,
                                 chart::symbol_outline()));
    // Takes the size actually drawn, which depends on whether the manual portfolio is selected.
    content.add_marker(x, y, size);
    QFont font(chart::LABEL_FONT, MARK_POINT_SIZE);
    font.setBold(true);
    QCPItemText* label = add_label(plot_, x, y, i18n::tr("chart.custom_label", "Custom"), font, chart::LABEL_TEXT,
                                   Qt::AlignLeft | Qt::AlignBottom, LABEL_PADDING);
    content.add_label(*label, plot_->label_box(*label));
    return label;
}

// Needs recommendation_ to be set. It works from that object alone, so the star appears even if no
// front contains the portfolio.
QCPItemText* PortfolioParetoChart::_draw_recommendation(ViewContent& content) {
    const double x = x_of(*recommendation_);
    const double y = y_of(*recommendation_);
    add_point(plot_, QStringLiteral("recommendation"), x, y,
              chart::shape_style(chart::star_path(), STAR_SIZE, chart::DARK_TEAL, QPen(Qt::white, 1)));
    content.add_marker(x, y, STAR_SIZE);
    QFont font(chart::LABEL_FONT, MARK_POINT_SIZE);
    font.setBold(true);
    // Centred above the star, while the other names start at the upper right of their point.
    QCPItemText* label = add_label(plot_, x, y, STAR_PREFIX + QString::fromStdString(recommendation_->name), font,
                                   chart::STAR_LABEL, Qt::AlignHCenter | Qt::AlignBottom, STAR_LABEL_PADDING);
    content.add_label(*label, plot_->label_box(*label));
    return label;
}

std::optional<std::size_t> PortfolioParetoChart::_hit(const QPointF& pixel) const {
    // As in ParetoChart, a pixel outside the visible plot area hits nothing.
    if (!plot_->in_view(pixel)) return std::nullopt;
    return plot_->hit(hit_points_, pixel);
}

void PortfolioParetoChart::_on_mouse_move(QMouseEvent* event) {
    const auto hit = _hit(event->position());
    if (!hit) {
        plot_->hide_info_box();
        return;
    }
    const PortfolioSelection& target = points_[*hit].portfolio;
    // Null means the entry stands for the manual portfolio. custom_ can then be read, because
    // update_portfolios adds such an entry only when custom_ is set.
    const auto* optimized = std::get_if<OptimizedPortfolioPtr>(&target);
    const QString text =
        optimized ? portfolio_info_text(**optimized, false) : portfolio_info_text(*custom_, true);
    plot_->show_info_box(event->position(), text);
}

void PortfolioParetoChart::_on_clicked(const QPointF& pixel) {
    if (const auto hit = _hit(pixel)) emit portfolio_clicked(points_[*hit].portfolio);
}

void PortfolioParetoChart::_on_double_clicked(const QPointF& pixel) {
    // A double click on a point leaves the view alone, so clicking a portfolio twice in quick
    // succession does not undo a zoom.
    if (plot_->in_view(pixel) && !_hit(pixel)) plot_->reset_view();
}

}  // namespace velmora
