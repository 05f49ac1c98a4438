// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/chart_plot.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>

#include <algorithm>

#include "core/support/i18n.h"
#include "ui/charts/chart_colors.h"
#include "ui/charts/readable_ticker.h"

namespace velmora {

namespace {

// Keeps every tick value readable without exponent noise (0.30000000000000004 shows as 0.3).
constexpr int TICK_PRECISION = 10;
const QMargins INFO_PADDING{6, 4, 6, 4};
constexpr double FLIP_TOLERANCE_PX = 2.0;
// The top axis's gap and rounding: what the sum of the measured parts leaves out.
constexpr int READABLE_HEIGHT_SLACK = 16;

// Gives both axes the same look, so a change here reaches the horizontal and the vertical axis
// alike.
void style_axis(QCPAxis* axis, const QString& label) {
    const QPen pen(chart::AXIS_GREY, 1);
    axis->setTicker(QSharedPointer<QCPAxisTicker>(new ReadableTicker(axis)));
    axis->setLabel(label);
    axis->setLabelColor(chart::AXIS_GREY);
    axis->setTickLabelFont(QFont(chart::TICK_FONT, chart::TICK_POINT_SIZE));
    axis->setTickLabelColor(chart::AXIS_GREY);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    // Plain numbers: no "·10^n" powers.
    axis->setNumberFormat(QStringLiteral("g"));
    axis->setNumberPrecision(TICK_PRECISION);
    axis->grid()->setVisible(true);
    axis->grid()->setPen(QPen(chart::GRID_GREY, 1));
    axis->grid()->setSubGridVisible(true);
    axis->grid()->setSubGridPen(QPen(chart::SUB_GRID_GREY, 1));
    // Without a pen of its own the zero line is drawn like the other grid lines.
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

}  // namespace

// Feeds two users: the extents go to the automatic view, while points and reach_px, filled in step
// so that one index fits both, give _declutter its marker boxes. A symbol of 8 px reaches 8 / 2 +
// 1 = 5 px to each side.
void ViewContent::add_marker(double px, double py, double size_px) {
    // Half the symbol plus its outline.
    const double reach = size_px / 2.0 + 1.0;
    x.push_back({px, reach, reach});
    y.push_back({py, reach, reach});
    points.emplace_back(px, py);
    reach_px.push_back(reach);
}

// Adds extents only and no point, so changed labels alone do not end a view the user moved. A box
// from 0 to 40 across and -20 to 0 down needs 1 px left, 41 right, 1 below and 21 above its
// position.
void ViewContent::add_label(const QCPItemText& label, const QRectF& box) {
    const QPointF coords = label.position->coords();
    // One pixel more: the plot maps the range's ends onto the pixel just outside its rect.
    x.push_back({coords.x(), -box.left() + 1.0, box.right() + 1.0});
    // Screen y grows downwards, data values upwards.
    y.push_back({coords.y(), box.bottom() + 1.0, -box.top() + 1.0});
}

ChartPlot::ChartPlot(const QString& title, const QString& x_label, const QString& y_label, double view_padding,
                     QWidget* parent)
    : PagePlot(parent), start_title_(title), start_x_label_(x_label), start_y_label_(y_label),
      view_padding_(view_padding) {
    setAntialiasedElements(QCP::aeAll);
    setBackground(Qt::white);
    // The decimal point and no group separators, whatever the user's locale.
    QLocale c_locale = QLocale::c();
    c_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    set_own_locale(c_locale);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // There is no legend; its items would only cost time at every redraw.
    setAutoAddPlottableToLegend(false);
    // No menu of the plot's own, and none of the page's either.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Mouse moves must arrive without a pressed button too, or hovering would go unnoticed.
    setMouseTracking(true);

    QFont title_font = font();
    title_font.setPointSize(chart::TITLE_POINT_SIZE);
    title_ = new QCPTextElement(this, title, title_font);
    title_->setTextColor(chart::FOREGROUND);
    // The new row pushes the axis rect down to row 1, which frees cell (0, 0) for the title;
    // readable_min_height looks it up there.
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, title_);

    style_axis(xAxis, x_label);
    style_axis(yAxis, y_label);

    // Labels above the data, so that no point covers their text.
    addLayer(LABEL_LAYER, layer(QStringLiteral("main")), QCustomPlot::limAbove);
    label_layer_ = layer(LABEL_LAYER);
    label_layer_->setMode(QCPLayer::lmLogical);
    addLayer(INFO_LAYER, layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    info_layer_ = layer(INFO_LAYER);
    // A buffered layer has a paint buffer of its own, which lets the info box be repainted without
    // drawing the data again.
    info_layer_->setMode(QCPLayer::lmBuffered);
    // Nothing is drawn on the overlay: sharing the data layers' buffer saves one per redraw.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // Needs info_layer_, so it comes after the layers are made.
    _add_info_box();

    // The signal comes after the layout step and before drawing, so pixel positions are current
    // and the sides chosen for the labels show in the same replot.
    connect(this, &QCustomPlot::afterLayout, this, &ChartPlot::_declutter);
    // The lambdas capture this and read the home span when called, so they see the span of the
    // latest fit.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { _user_moved(xAxis, home_x_); });
    connect(yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { _user_moved(yAxis, home_y_); });
}

void ChartPlot::retranslate_texts(const QString& title, const QString& x_label, const QString& y_label) {
    if (i18n::one_language())
        _set_texts(title, x_label, y_label);
    else
        _set_texts(start_title_, start_x_label_, start_y_label_);
    apply_number_notation();
}

void ChartPlot::_set_texts(const QString& title, const QString& x_label, const QString& y_label) {
    title_->setText(title);
    xAxis->setLabel(x_label);
    yAxis->setLabel(y_label);
}

// Runs in the constructor and again after each clear_chart, which deletes the box with all other
// items.
void ChartPlot::_add_info_box() {
    info_box_ = new QCPItemText(this);
    info_box_->setLayer(info_layer_);
    // The box may reach over the title and the axes; show_info_box places it within the whole
    // viewport, not just the axis rect.
    info_box_->setClipToAxisRect(false);
    info_box_->setSelectable(false);
    info_box_->setColor(chart::DARK_TEAL);
    info_box_->setBrush(QBrush(chart::INFO_BACKGROUND));
    info_box_->setPen(QPen(chart::DARK_TEAL, 1));
    QFont font(chart::INFO_FONT, chart::INFO_POINT_SIZE);
    font.setBold(true);
    info_box_->setFont(font);
    info_box_->setPadding(INFO_PADDING);
    info_box_->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_box_->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    info_box_->setVisible(false);
}

// labels_ holds plain pointers to items that clearItems deletes, so it has to be emptied as well,
// before the next layout runs _declutter. Pointers taken from info_box() earlier are invalid
// afterwards. The measured boxes stay, as they are keyed by text and look and not by item.
void ChartPlot::clear_chart() {
    labels_.clear();
    clearPlottables();
    clearItems();
    _add_info_box();
}

// The key joins what shapes the box: text, font, alignment and padding. Position is left out, so
// panning or zooming does not call for a new measurement.
QRectF ChartPlot::label_box(const QCPItemText& label) {
    const QMargins pad = label.padding();
    const QString key = label.text() + QChar(0x1f) + label.font().key() +
                        QStringLiteral("|%1|%2,%3,%4,%5")
                            .arg(int(label.positionAlignment()))
                            .arg(pad.left())
                            .arg(pad.top())
                            .arg(pad.right())
                            .arg(pad.bottom());
    if (const auto found = label_boxes_.constFind(key); found != label_boxes_.constEnd()) return *found;
    constexpr qsizetype MAX_REMEMBERED = 5000;
    // The cache is emptied as a whole at 5000 entries, which bounds its memory; labels still in
    // use are simply measured again.
    if (label_boxes_.size() >= MAX_REMEMBERED) label_boxes_.clear();
    const QPointF at = label.position->pixelPosition();
    // Taking the position off both corners makes the box relative to the label's point, and thus
    // valid wherever the label moves.
    const QRectF box = QRectF(label.topLeft->pixelPosition() - at, label.bottomRight->pixelPosition() - at).normalized();
    label_boxes_.insert(key, box);
    return box;
}

// Box, alignment and padding are recorded as they are now, so the labels must have their final
// text and look before this call. The items stay owned by the plot. Their order counts: `kept`
// refers to the first entries.
void ChartPlot::set_labels(std::vector<QCPItemText*> labels, std::size_t kept, bool clear_of_markers) {
    labels_.clear();
    kept_labels_ = kept;
    labels_clear_of_markers_ = clear_of_markers;
    for (QCPItemText* label : labels) {
        label->setLayer(label_layer_);
        labels_.push_back({label, label_box(*label), label->positionAlignment(), label->padding()});
    }
}

// Works out every label's place afresh from the values recorded in set_labels, so the result does
// not depend on which side a label took at the last layout.
void ChartPlot::_declutter() {
    const QRect rect = axisRect()->rect();
    // The automatic view fits labels to the pixel; rounding must not flip them.
    const PixelBox view{rect.left() - FLIP_TOLERANCE_PX, rect.top() - FLIP_TOLERANCE_PX,
                        rect.right() + FLIP_TOLERANCE_PX, rect.bottom() + FLIP_TOLERANCE_PX};
    std::vector<LabelToPlace> wanted;
    // wanted, places and labels_ share one index; the loop at the end relies on it.
    for (const PlacedLabel& label : labels_) {
        const QPointF at = label.item->position->pixelPosition();
        const QRectF& box = label.box;
        wanted.push_back({at.x(), at.y(), {box.left(), box.top(), box.right(), box.bottom()},
                          label.alignment == (Qt::AlignLeft | Qt::AlignBottom)});
    }
    // Stays empty unless labels must keep off markers; then only the other labels and the view
    // limit them.
    std::vector<PixelBox> markers;
    if (labels_clear_of_markers_)
        for (std::size_t i = 0; i < content_.points.size() && i < content_.reach_px.size(); ++i) {
            const QPointF p = to_pixel(content_.points[i].x(), content_.points[i].y());
            const double r = content_.reach_px[i];
            markers.push_back({p.x() - r, p.y() - r, p.x() + r, p.y() + r});
        }
    const std::vector<LabelPlace> places = place_labels(wanted, markers, view, kept_labels_);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const PlacedLabel& label = labels_[i];
        if (wanted[i].flips) {
            // Starts from the alignment as made, not the item's current one, which may still be
            // flipped from an earlier layout.
            Qt::Alignment alignment = label.alignment;
            QMargins padding = label.padding;
            if (places[i].side.left_of_point) {
                // The right edge now sits at the point, so the side paddings swap to keep the gap
                // to the text: 8 left and 2 right become 2 left and 8 right.
                alignment = (alignment & ~Qt::AlignLeft) | Qt::AlignRight;
                padding = QMargins(padding.right(), padding.top(), padding.left(), padding.bottom());
            }
            // Can apply together with the flip above, which puts the label left of and below its
            // point; the padding swapped there is carried on.
            if (places[i].side.below_point) {
                alignment = (alignment & ~Qt::AlignBottom) | Qt::AlignTop;
                padding = QMargins(padding.left(), padding.bottom(), padding.right(), padding.top());
            }
            // Also set when no side changed, which brings back the original place of a label
            // flipped earlier.
            label.item->setPositionAlignment(alignment);
            label.item->setPadding(padding);
        }
        label.item->setVisible(places[i].visible);
    }
}

// Works in two passes: the box first gets its text and its default place, because its size is
// known only then, and place_box picks the sides from that size.
void ChartPlot::show_info_box(const QPointF& pixel, const QString& text) {
    info_box_->setText(text);
    info_box_->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    info_box_->position->setPixelPosition(pixel);
    const QPointF top_left = info_box_->topLeft->pixelPosition();
    const QPointF bottom_right = info_box_->bottomRight->pixelPosition();
    const QRect area = viewport();
    const BoxPlacement place =
        place_box(pixel.x(), pixel.y(), bottom_right.x() - top_left.x(), bottom_right.y() - top_left.y(),
                  PixelBox{double(area.left()), double(area.top()), double(area.right()), double(area.bottom())});
    // The alignment names the corner of the box that sits on the pixel: AlignRight puts its right
    // edge there, so the box extends to the left.
    info_box_->setPositionAlignment((place.left_of_point ? Qt::AlignRight : Qt::AlignLeft) |
                                    (place.below_point ? Qt::AlignTop : Qt::AlignBottom));
    info_box_->setVisible(true);
    info_layer_->replot();
}

void ChartPlot::hide_info_box() {
    // Saves a repaint when the box is hidden already, as on repeated calls while the mouse moves.
    if (!info_box_->visible()) return;
    info_box_->setVisible(false);
    info_layer_->replot();
}

bool ChartPlot::in_view(const QPointF& pixel) const { return axisRect()->rect().contains(pixel.toPoint()); }

QPointF ChartPlot::to_data(const QPointF& pixel) const {
    return {xAxis->pixelToCoord(pixel.x()), yAxis->pixelToCoord(pixel.y())};
}

QPointF ChartPlot::to_pixel(double x, double y) const { return {xAxis->coordToPixel(x), yAxis->coordToPixel(y)}; }

// The points are in data coordinates, so the mouse position is converted to them, and the size of
// a pixel is worked out per axis at each call because zooming and resizing change it.
std::optional<std::size_t> ChartPlot::hit(std::span<const HitPoint> points, const QPointF& pixel) const {
    const QRect rect = axisRect()->rect();
    const double px = data_per_pixel(xAxis->range().lower, xAxis->range().upper, rect.width());
    const double py = data_per_pixel(yAxis->range().lower, yAxis->range().upper, rect.height());
    const QPointF at = to_data(pixel);
    return hit_test(points, at.x(), at.y(), px, py);
}

void ChartPlot::show_content(ViewContent content) {
    // Must compare before content_ is replaced. Only the points count: new labels or marker sizes
    // with the same points leave the user's view alone.
    if (content.points != content_.points) user_view_ = false;
    content_ = std::move(content);
    // While the user's view is kept, the home spans stay those of the last fit too.
    if (!user_view_) _fit_view();
    replot();
}

// Without content the flag is cleared but the axis ranges stay as they are, since _fit_view
// returns at once.
void ChartPlot::reset_view() {
    user_view_ = false;
    _fit_view();
    replot();
}

int ChartPlot::readable_min_height() const {
    int height = 0;
    // If the cell holds no text element, the title adds nothing.
    if (auto* title = qobject_cast<QCPTextElement*>(plotLayout()->element(0, 0)))
        height += QFontMetrics(title->font()).height() + title->margins().top() + title->margins().bottom() +
                  plotLayout()->rowSpacing();
    // What QCustomPlot reserves below the plot for the bottom axis.
    const QCPAxis* x = xAxis;
    // Ticks and subticks start from the same line, so only the longer one counts; the other parts
    // stack up and are added.
    height += std::max(x->tickLengthOut(), x->subTickLengthOut()) + x->tickLabelPadding() +
              QFontMetrics(x->tickLabelFont()).height() + x->labelPadding() + QFontMetrics(x->labelFont()).height() +
              x->padding() + x->offset();
    const QMargins outer = plotLayout()->margins();
    height += outer.top() + outer.bottom() + READABLE_HEIGHT_SLACK;
    // The left axis's label is turned by 90 degrees, so the width of its text is the height it
    // needs.
    return height + QFontMetrics(yAxis->labelFont()).horizontalAdvance(yAxis->label());
}

// Sets both axis ranges so that the content fits with its pixel margins, and stores the result as
// the home spans that later limit the user's panning and zooming.
void ChartPlot::_fit_view() {
    if (content_.x.empty()) return;
    // Each setRange below fires rangeChanged. Without this flag _user_moved would take the fit for
    // a user's move and hold the new range within the old home span.
    fitting_ = true;
    // Tick labels of the new range can change the axis rect's size; a second round settles it.
    for (int round = 0; round < 2; ++round) {
        // The axis rect must be up to date before its size in pixels is used.
        updateLayout();
        const QRect rect = axisRect()->rect();
        // Where fit_span gives no span, the axis keeps its range.
        if (const auto span = fit_span(content_.x, rect.width(), view_padding_))
            xAxis->setRange(span->lower, span->upper);
        if (const auto span = fit_span(content_.y, rect.height(), view_padding_))
            yAxis->setRange(span->lower, span->upper);
    }
    // Read back from the axes, so home is what they really show, also where no new span was set.
    home_x_ = AxisSpan{xAxis->range().lower, xAxis->range().upper};
    home_y_ = AxisSpan{yAxis->range().lower, yAxis->range().upper};
    fitting_ = false;
}

// Any range change outside a fit ends up here and counts as the user's, so code that sets a range
// itself must raise fitting_ first. With a home span of 0 to 100, a drag to -10 to 40 is brought
// back inside it.
void ChartPlot::_user_moved(QCPAxis* axis, const std::optional<AxisSpan>& home) {
    if (fitting_) return;
    user_view_ = true;
    // Before the first fit there is nothing to hold the view within.
    if (!home) return;
    const AxisSpan kept = keep_within({axis->range().lower, axis->range().upper}, *home);
    // This comparison ends the recursion that setRange starts below.
    if (kept.lower == axis->range().lower && kept.upper == axis->range().upper) return;
    // Setting the range again calls this once more, with a range that needs no change.
    axis->setRange(kept.lower, kept.upper);
}

void ChartPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    // Qt sends press, release, double click, release. The flag marks that last release as not a
    // click; the first one has already emitted clicked, so a listener gets clicked before
    // double_clicked.
    after_double_click_ = true;
    emit double_clicked(event->position());
}

void ChartPlot::mouseReleaseEvent(QMouseEvent* event) {
    // mMouseHasMoved is QCustomPlot's own flag, set once the mouse has moved more than a few
    // pixels since the press, so a slight tremble still counts as a click.
    const bool click = !mMouseHasMoved && !after_double_click_;
    // Cleared at every release, so a double click swallows just one.
    after_double_click_ = false;
    QCustomPlot::mouseReleaseEvent(event);
    if (click) emit clicked(event->position(), event->globalPosition().toPoint(), event->button());
}

void ChartPlot::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    // Margins are fixed in pixels, so a new size needs new data ranges. A view the user moved
    // keeps its range and is only stretched.
    if (!user_view_) _fit_view();
}

}  // namespace velmora
