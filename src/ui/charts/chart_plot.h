// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot under both charts: the common look, the automatic view that keeps markers and labels
// inside, the hover info box on a layer of its own, and clicks told apart from drags and double
// clicks. The charts decide what is drawn and what a hit means.

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <span>
#include <vector>

#include <qcustomplot.h>

#include "ui/charts/hit_test.h"
#include "ui/charts/view_fit.h"
#include "ui/widgets/page_plot.h"

namespace velmora {

// Everything the automatic view has to show, in data positions with the pixels around them.
struct ViewContent {
    std::vector<PixelExtent> x;
    std::vector<PixelExtent> y;
    std::vector<QPointF> points;  // the data points; a view the user moved stays while these do
    std::vector<double> reach_px;  // each point's marker: half its size and its outline

    void add_marker(double px, double py, double size_px);
    // A text item placed in plot coordinates, with its box around its position (ChartPlot::label_box).
    void add_label(const QCPItemText& label, const QRectF& box);
};

class ChartPlot : public PagePlot {
    Q_OBJECT
public:
    inline static const QString INFO_LAYER = QStringLiteral("infobox");
    inline static const QString LABEL_LAYER = QStringLiteral("labels");

    // Titles and axis labels keep the language they were made in, unless the one-language
    // option is on (retranslate_texts). `view_padding` is the share of the data span left free
    // on each side of the automatic view.
    ChartPlot(const QString& title, const QString& x_label, const QString& y_label, double view_padding,
              QWidget* parent = nullptr);

    // After a language switch: these texts with the one-language option, else those of the start.
    void retranslate_texts(const QString& title, const QString& x_label, const QString& y_label);

    QCPItemText* info_box() const { return info_box_; }
    // Removes every plottable and item, then adds the (hidden) info box again.
    void clear_chart();
    // Lower-left corner at `pixel` unless that would leave the plot; repaints only the info layer.
    void show_info_box(const QPointF& pixel, const QString& text);
    void hide_info_box();

    bool in_view(const QPointF& pixel) const;
    QPointF to_data(const QPointF& pixel) const;
    QPointF to_pixel(double x, double y) const;
    // The first of `points` under `pixel`, with hit radii in screen pixels at the current view.
    std::optional<std::size_t> hit(std::span<const HitPoint> points, const QPointF& pixel) const;

    // A label's box in pixels around its position. Measured once per text and look: text
    // layout is the dearest part of a redraw.
    QRectF label_box(const QCPItemText& label);

    // Labels that could cover each other, most important first; the first `kept` are always shown.
    // Whenever the plot is laid out, a label placed right of and above its point goes to another
    // side of it where it would leave the view or meet a label already shown, and stays hidden
    // while no side leaves it room (place_labels). With `clear_of_markers` a label also keeps off
    // the markers of other points. Labels are drawn above the data.
    void set_labels(std::vector<QCPItemText*> labels, std::size_t kept = 0, bool clear_of_markers = false);

    // Fits the automatic view to `content` and replots. A view the user panned or zoomed (Ctrl +
    // wheel, drag) is kept while the data points stay the same; it never leaves the automatic view.
    void show_content(ViewContent content);
    // Back to the automatic view.
    void reset_view();
    // The least height at which the left axis's label is not cut: title, bottom axis and the
    // label's length along the axis.
    int readable_min_height() const;
    bool user_view() const { return user_view_; }

signals:
    // A press and release without a drag between them; not the second click of a double click.
    void clicked(const QPointF& pixel, const QPoint& global, Qt::MouseButton button);
    void double_clicked(const QPointF& pixel);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _add_info_box();
    void _set_texts(const QString& title, const QString& x_label, const QString& y_label);
    void _fit_view();
    void _user_moved(QCPAxis* axis, const std::optional<AxisSpan>& home);
    void _declutter();

    // A label with its place as made: box around its position, alignment and padding.
    struct PlacedLabel {
        QCPItemText* item;
        QRectF box;
        Qt::Alignment alignment;
        QMargins padding;
    };

    QCPLayer* info_layer_ = nullptr;
    QCPLayer* label_layer_ = nullptr;
    QCPItemText* info_box_ = nullptr;
    QCPTextElement* title_ = nullptr;
    const QString start_title_, start_x_label_, start_y_label_;
    std::vector<PlacedLabel> labels_;
    std::size_t kept_labels_ = 0;
    bool labels_clear_of_markers_ = false;
    QHash<QString, QRectF> label_boxes_;
    double view_padding_ = 0.0;
    ViewContent content_;
    // The automatic view of the last fit, per axis: the bounds of a zoomed or panned view.
    std::optional<AxisSpan> home_x_;
    std::optional<AxisSpan> home_y_;
    bool user_view_ = false;
    bool fitting_ = false;
    bool after_double_click_ = false;
};

}  // namespace velmora
