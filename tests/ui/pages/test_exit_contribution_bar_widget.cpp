// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "ui/widgets/exit_contribution_bar_widget.h"

using namespace velmora;

namespace {

// Renders the contribution bars into an image and looks at single pixels. `paint` fills a widget
// that never appears on screen and grabs it, and `at` reads the colour at a point. Where to look
// comes from layout_contributions, called with the same map, size and font as the painting, so the
// tests check the drawing and not the geometry. The last test covers the stored map and the
// minimum size.
QImage paint(const ui::ContributionMap& map, QSize size) {
    ExitContributionBarWidget w;
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(size);
    w.set_contributions(map);
    return w.grab().toImage();
}

QColor at(const QImage& image, QPointF p) { return image.pixelColor(p.toPoint()); }

}  // namespace

TEST(ExitContributionBarWidget, LossesLeftOfTheZeroLineInRedGainsRightInTeal) {
    const QSize size(408, 200);
    const ui::ContributionMap map = {{"stop", -12.5}, {"expiry", 25.0}};
    const QImage image = paint(map, size);
    // Layout coordinates serve as pixel positions below, which holds only if the image is not
    // scaled.
    ASSERT_EQ(image.size(), size);
    // Measured in the default widget font, which the painted widget has as well; another font
    // would change the room for the values and so the bars.
    const ui::ContributionLayout layout =
        ui::layout_contributions(map, size.width(), size.height(), ui::measure_value_texts(map, QWidget().font()));
    ASSERT_EQ(layout.rows.size(), 2u);

    const QRectF loss = layout.rows[0].bar_rect;
    const QRectF gain = layout.rows[1].bar_rect;
    // One pixel of tolerance on either side of the zero line.
    EXPECT_LT(loss.right(), layout.zero_line_x + 1);
    EXPECT_GT(gain.left(), layout.zero_line_x - 1);
    EXPECT_EQ(at(image, loss.center()), QColor("#b91c1c"));
    EXPECT_EQ(at(image, gain.center()), QColor("#0d9488"));
    // Beyond the bars' ends nothing is filled in those colours.
    EXPECT_NE(at(image, QPointF(gain.right() + 2, gain.center().y())), QColor("#0d9488"));
    EXPECT_NE(at(image, QPointF(loss.left() - 2, loss.center().y())), QColor("#b91c1c"));
}

TEST(ExitContributionBarWidget, EmptyMapPaintsOnlyTheBackground) {
    const QImage image = paint({}, QSize(300, 200));
    // The corner serves as the reference colour for the rest of the image.
    const QColor background = image.pixelColor(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) ASSERT_EQ(image.pixelColor(x, y), background) << x << "," << y;
}

TEST(ExitContributionBarWidget, KeepsACopyAndHasItsMinimumSize) {
    ExitContributionBarWidget w;
    EXPECT_EQ(w.minimumSize(), QSize(200, 180));
    ui::ContributionMap map = {{"stop", 1.0}};
    w.set_contributions(map);
    // Changed only after the map was handed over: the widget must still hold 1.0.
    map["stop"] = 2.0;
    EXPECT_EQ(w.contributions().at("stop"), 1.0);
    const int narrow = w.minimumWidth();
    EXPECT_GE(narrow, 200);
    // Wider values make the chart wider instead of landing on the bars.
    w.set_contributions({{"stop", -123456.78}, {"expiry", 98765.43}});
    EXPECT_GT(w.minimumWidth(), narrow);
    // Laid out at exactly the minimum width, the tightest case, where each value must still fit
    // beside its bar.
    const ui::ContributionLayout wide = ui::layout_contributions(w.contributions(), w.minimumWidth(), 200,
                                                                 ui::measure_value_texts(w.contributions(), w.font()));
    for (const ui::ContributionRow& row : wide.rows) EXPECT_FALSE(row.value_inside) << row.reason;
}
