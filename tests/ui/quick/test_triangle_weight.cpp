// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <random>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/widgets/triangle_geometry.h"
#include "ui/widgets/triangle_weight_widget.h"

using namespace velmora;
using ui::TriangleWeights;

namespace {

// Checks the weight triangle in two layers: first the free geometry functions, fed with fixed
// sizes and points, then the widget that uses them, driven by painting and mouse events. In the
// first layer a point becomes three weights, the weights become a point again or whole
// percentages, and the captions are placed around the corners. Weights, corners and captions keep
// one order throughout: return at the top, profit probability bottom left, diversification bottom
// right. The widget tests need one paint before they can ask for corners, which the fixture does
// for its own widget.
constexpr double EPS = 1e-9;

// The expected values come in corner order: top, bottom left, bottom right. The name goes into
// each failure message, because the callers run through tables or random points and the line
// number alone would not tell which case failed.
void expect_weights(const TriangleWeights& got, double r, double p, double d, const std::string& name) {
    EXPECT_NEAR(got.return_weight, r, 1e-9) << name;
    EXPECT_NEAR(got.profit_probability_weight, p, 1e-9) << name;
    EXPECT_NEAR(got.diversification_weight, d, 1e-9) << name;
}

}  // namespace

TEST(TriangleGeometry, SideIsLimitedByTheSmallerAvailableExtent) {
    // The side is the smaller of w − 100 and h − 150. For 600 x 400 that is min(500, 250) = 250,
    // for 300 x 600 it is min(200, 450) = 200.
    struct Case { double w, h, side; } cases[] = {
        {400, 400, 250},  // height minus 150 of padding limits
        {600, 600, 450},
        {600, 400, 250},
        {300, 600, 200},  // width minus 100 of padding limits
    };
    for (const auto& c : cases) {
        const auto g = ui::triangle_geometry(c.w, c.h);
        EXPECT_DOUBLE_EQ(g.side, c.side) << c.w << "x" << c.h;
        // Equilateral, pointing up, centroid at (W/2, 80 + AH/2).
        EXPECT_NEAR(QLineF(g.top, g.bottom_left).length(), c.side, EPS);
        EXPECT_NEAR(QLineF(g.top, g.bottom_right).length(), c.side, EPS);
        EXPECT_NEAR(QLineF(g.bottom_left, g.bottom_right).length(), c.side, EPS);
        // The mean of the three corners is the centroid, so this checks position independently of
        // the side length checked above.
        const QPointF centroid = (g.top + g.bottom_left + g.bottom_right) / 3.0;
        EXPECT_NEAR(centroid.x(), c.w / 2, EPS);
        // The drawing area begins 80 px from the top and is h − 150 high: a height of 400 puts the
        // centroid at 80 + 125 = 205.
        EXPECT_NEAR(centroid.y(), 80 + (c.h - 150) / 2, EPS);
        // Widget coordinates grow downwards, so the upper corner has the smaller y.
        EXPECT_LT(g.top.y(), g.bottom_left.y());
        EXPECT_DOUBLE_EQ(g.bottom_left.y(), g.bottom_right.y());
    }
}

TEST(TriangleGeometry, PointToWeightsInsideOnAndOutsideTheTriangle) {
    const auto g = ui::triangle_geometry(400, 400);
    const QPointF T = g.top, L = g.bottom_left, R = g.bottom_right;
    const QPointF C = (T + L + R) / 3.0;
    // Points outside must land on the border, at a corner or on an edge, with no negative weight.
    // On an edge the opposite corner gets 0: a quarter of the way from T to R gives 0.75 for
    // return, 0 for profit probability and 0.25 for diversification.
    struct Case { const char* name; QPointF p; double r, pp, d; } cases[] = {
        {"top corner", T, 1, 0, 0},
        {"far above the top corner", T - QPointF(0, 500), 1, 0, 0},
        {"above and beside the top corner", T + QPointF(3, -40), 1, 0, 0},
        {"bottom left corner", L, 0, 1, 0},
        {"bottom right corner", R, 0, 0, 1},
        {"centroid", C, 1.0 / 3, 1.0 / 3, 1.0 / 3},
        {"middle of the left edge", (T + L) / 2.0, 0.5, 0.5, 0},
        {"middle of the bottom edge", (L + R) / 2.0, 0, 0.5, 0.5},
        {"below the bottom edge's middle", (L + R) / 2.0 + QPointF(0, 300), 0, 0.5, 0.5},
        {"a quarter along the right edge", T + (R - T) * 0.25, 0.75, 0, 0.25},
        {"inside, off-centre", 0.5 * T + 0.3 * L + 0.2 * R, 0.5, 0.3, 0.2},
        {"far below left of the bottom left corner", L + QPointF(-300, 300), 0, 1, 0},
    };
    for (const auto& c : cases) expect_weights(ui::point_to_weights(g, c.p), c.r, c.pp, c.d, c.name);
}

TEST(TriangleGeometry, OutsidePointsBesideAnEdgeDropTheFarCornerAndSumToOne) {
    const auto g = ui::triangle_geometry(500, 520);
    // The fixed seed repeats the same sequence of draws on each run, so a failure can be
    // reproduced.
    std::mt19937 gen(7);
    // The range reaches well past the 500 x 520 widget on each side, so the points fall inside the
    // triangle as well as beside its edges and corners.
    std::uniform_real_distribution<double> coord(-400, 900);
    for (int i = 0; i < 500; ++i) {
        const QPointF p(coord(gen), coord(gen));
        const TriangleWeights w = ui::point_to_weights(g, p);
        const double sum = w.return_weight + w.profit_probability_weight + w.diversification_weight;
        EXPECT_NEAR(sum, 1.0, 1e-12);
        for (double x : {w.return_weight, w.profit_probability_weight, w.diversification_weight}) {
            EXPECT_GE(x, 0.0);
            EXPECT_LE(x, 1.0);
        }
        // The point of the result lies on the triangle: all three shares inside or on the edge.
        const TriangleWeights again = ui::point_to_weights(g, ui::weights_to_point(g, w));
        // Going through a point and back must change nothing. Weights whose point lay outside the
        // triangle would be moved to the border by the second call and differ here.
        expect_weights(again, w.return_weight, w.profit_probability_weight, w.diversification_weight, "round trip");
    }
}

TEST(TriangleGeometry, WeightsToPointIsTheBarycentricCombination) {
    const auto g = ui::triangle_geometry(600, 600);
    // A weight of 1 gives the corner itself; equal halves for the two lower corners give the
    // middle of the bottom edge, with no pull from the top.
    struct Case { TriangleWeights w; QPointF expected; } cases[] = {
        {{1, 0, 0}, g.top},
        {{0, 1, 0}, g.bottom_left},
        {{0, 0, 1}, g.bottom_right},
        {{0, 0.5, 0.5}, (g.bottom_left + g.bottom_right) / 2.0},
    };
    for (const auto& c : cases) {
        const QPointF p = ui::weights_to_point(g, c.w);
        EXPECT_NEAR(p.x(), c.expected.x(), EPS);
        EXPECT_NEAR(p.y(), c.expected.y(), EPS);
    }
}

TEST(TriangleGeometry, SharesAreTruncatedNotRounded) {
    // Each share is cut off on its own and nothing is handed out to reach 100: 7.6, 42.49 and
    // 49.91 become 7, 42 and 49, which add up to 98.
    struct Case { TriangleWeights w; std::array<int, 3> shares; } cases[] = {
        {{0.333, 0.333, 0.334}, {33, 33, 33}},
        {{0.5, 0.25, 0.25}, {50, 25, 25}},
        {{0.999, 0.0005, 0.0005}, {99, 0, 0}},
        {{1.0, 0.0, 0.0}, {100, 0, 0}},
        {{0.076, 0.4249, 0.4991}, {7, 42, 49}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::weight_shares(c.w), c.shares);
}

TEST(TriangleGeometry, CaptionsFollowTheCornersAndStayInsideTheWidget) {
    const QSizeF label(140, 65);
    // Where the return caption cannot stand above the top corner T with room for the marker
    // (reach 9: its bottom at most 9 px above T), it goes right of T, past the right edge where a
    // marker 9 px below the caption's bottom sits, by the marker's reach.
    struct Case { double w, h; QPoint ret, prob, div; } cases[] = {
        // 400 x 400: T = (200, 60.7), L = (75, 277.2), R = (325, 277.2). Beside: 200 + 18.3 / √3 + 9.
        {400, 400, {219, 5}, {5, 297}, {255, 297}},
        // 600 x 600: T = (300, 45.2), L = (75, 434.9), R = (525, 434.9); right caption kept inside.
        {600, 600, {328, 5}, {5, 454}, {455, 454}},
        // 600 x 250: T = (300, 72.3), L = (250, 158.9), R = (350, 158.9); bottom captions pushed up
        // to H - 65 - 10; the return caption's bottom (70) is nearly level with T.
        {600, 250, {312, 5}, {180, 175}, {280, 175}},
        // 500 x 700: T = (250, 124.1), L = (50, 470.5): room above, centred over T at T.y − 80.
        {500, 700, {180, 44}, {5, 490}, {355, 490}},
    };
    for (const auto& c : cases) {
        const auto g = ui::triangle_geometry(c.w, c.h);
        // Label sizes go in and positions come out in the order return, profit probability,
        // diversification.
        const auto at = ui::caption_positions(g, QSizeF(c.w, c.h), {label, label, label});
        EXPECT_EQ(at[0], c.ret) << c.w << " x " << c.h;
        EXPECT_EQ(at[1], c.prob) << c.w << " x " << c.h;
        EXPECT_EQ(at[2], c.div) << c.w << " x " << c.h;
        // The marker at 100 % return, and anywhere on the triangle's upper half, stays in sight.
        const QRectF caption(at[0], label);
        // Walks from the top corner down both upper edges, the left one with the rest given to
        // profit probability and the right one with it given to diversification.
        for (double share = 1.0; share >= 0.5; share -= 0.05)
            for (const ui::TriangleWeights& w : {ui::TriangleWeights{share, 1.0 - share, 0.0},
                                                 ui::TriangleWeights{share, 0.0, 1.0 - share}}) {
                const QPointF marker = ui::weights_to_point(g, w);
                // One pixel is added to the radius so that the marker also keeps a small gap from
                // the text.
                const double reach = ui::TRIANGLE_MARKER_RADIUS + 1.0;
                // The square around the marker is tested, which is a little stricter than a circle
                // would be. Rectangles that only touch do not count as intersecting in Qt.
                EXPECT_FALSE(caption.intersects(QRectF(marker - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach))))
                    << c.w << " x " << c.h << " at return share " << share;
            }
    }
}

// googletest builds a new fixture for each test, so each one starts with an unused widget. As a
// member, the widget exists before SetUp chooses the language.
class TriangleWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
        // At this size the side is min(300, 250) = 250; the size check and the fixed mouse
        // positions in the tests rely on it.
        widget.resize(400, 400);
        widget.grab();  // paints once: corners known from here on
    }
    // Needs a painted widget, since the corners are an empty optional before that. Rounding to
    // whole pixels moves a corner by up to half a pixel: the top at (200, 60.7) becomes (200, 61),
    // so weights taken there are only close to 1.
    QPoint corner(int i) const {
        const auto& g = *widget.triangle_corners();
        const QPointF p = i == 0 ? g.top : i == 1 ? g.bottom_left : g.bottom_right;
        return p.toPoint();
    }
    TriangleWeightWidget widget;
};

TEST_F(TriangleWidgetTest, StartsWithThirdsAndCaptionsHiddenUntilThePaint) {
    TriangleWeightWidget fresh;
    // Compared exactly: the starting values are the stored literals, whose last one is larger so
    // that the sum is 1.
    EXPECT_EQ(fresh.get_weights(), (std::array<double, 3>{0.333, 0.333, 0.334}));
    EXPECT_FALSE(fresh.triangle_corners().has_value());
    EXPECT_TRUE(fresh.caption_labels()[2]->isHidden());
    // Before the first paint the caption shows 34%; after it, 0.334 is cut off to 33%, as the
    // painted widget shows further down.
    EXPECT_EQ(fresh.caption_labels()[2]->text(), "Diversification\n34%");
    EXPECT_EQ(fresh.minimumSize(), QSize(400, 400));
    EXPECT_EQ(fresh.maximumSize(), QSize(600, 600));

    ASSERT_TRUE(widget.triangle_corners().has_value());
    EXPECT_DOUBLE_EQ(widget.triangle_size(), 250);
    EXPECT_EQ(widget.caption_labels()[0]->text(), "Return\n33%");
    EXPECT_EQ(widget.caption_labels()[1]->text(), "Profit\nprobability\n33%");
    EXPECT_EQ(widget.caption_labels()[2]->text(), "Diversification\n33%");
    for (QLabel* l : widget.caption_labels()) EXPECT_FALSE(l->isHidden());
}

TEST_F(TriangleWidgetTest, SetWeightsNormalizesStoresAndEmits) {
    // Input is divided by its sum: 2, 1, 1 becomes 0.5, 0.25, 0.25. Three zeros have no sum to
    // divide by and give the starting thirds instead.
    struct Case { double r, p, d; std::array<double, 3> stored; } cases[] = {
        {2, 1, 1, {0.5, 0.25, 0.25}},
        {0, 0, 0, {0.333, 0.333, 0.334}},
        {0, 3, 0, {0, 1, 0}},
    };
    QSignalSpy spy(&widget, &TriangleWeightWidget::weights_changed);
    for (const auto& c : cases) {
        widget.set_weights(c.r, c.p, c.d);
        // Guards takeLast, which must not be called on an empty list. As takeLast also removes the
        // entry, each case has to emit anew to get past this line.
        ASSERT_FALSE(spy.isEmpty());
        const auto args = spy.takeLast();
        EXPECT_EQ(widget.get_weights(), c.stored);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(args[i].toDouble(), c.stored[i]);
    }
    widget.set_weights(0.999, 0.0005, 0.0005);
    widget.grab();
    EXPECT_EQ(widget.caption_labels()[0]->text(), "Return\n99%");
    EXPECT_EQ(widget.caption_labels()[1]->text(), "Profit\nprobability\n0%");
}

TEST_F(TriangleWidgetTest, LeftClickOnTheTopCornerGivesAllToReturn) {
    QSignalSpy spy(&widget, &TriangleWeightWidget::weights_changed);
    // The order matters for the caption check below. The first click, at the rounded corner, gives
    // about 0.998, which would show as 99%; the second lies 50 px above the corner and gives the
    // full 1.
    for (QPoint p : {corner(0), corner(0) - QPoint(0, 50)}) {
        QTest::mouseClick(&widget, Qt::LeftButton, {}, p);
        const auto w = widget.get_weights();
        EXPECT_NEAR(w[0], 1.0, 0.01);
        EXPECT_NEAR(w[1] + w[2], 0.0, 0.01);
    }
    // One signal per click: the press reports the weights and the release adds none.
    EXPECT_EQ(spy.count(), 2);
    widget.grab();
    EXPECT_EQ(widget.caption_labels()[0]->text().section('\n', -1), "100%");
    EXPECT_FALSE(widget.dragging());
}

TEST_F(TriangleWidgetTest, DragOutOfTheTriangleStaysOnItsBorder) {
    QSignalSpy spy(&widget, &TriangleWeightWidget::weights_changed);
    const QPoint centre = ((corner(0) + corner(1) + corner(2)) / 3);
    QTest::mousePress(&widget, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(widget.dragging());
    // Built by hand to look like a drag: no button changes in the move itself, while the left one
    // is listed as held. The point lies below the bottom edge (y 277) and right of the right
    // corner (x 325).
    QMouseEvent move(QEvent::MouseMove, QPointF(395, 395), widget.mapToGlobal(QPointF(395, 395)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &move);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(395, 395));
    // The press and the move emit once each; the release only ends the drag.
    ASSERT_EQ(spy.count(), 2);
    const auto last = spy.last();
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += last[i].toDouble();
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(last[0].toDouble(), 0.0);  // beside the bottom edge, or past the right corner
    EXPECT_FALSE(widget.dragging());
}

TEST_F(TriangleWidgetTest, OtherButtonsAndMovesWithoutAPressChangeNothing) {
    QSignalSpy spy(&widget, &TriangleWeightWidget::weights_changed);
    const auto before = widget.get_weights();
    QTest::mouseClick(&widget, Qt::RightButton, {}, corner(1));
    // The event claims a held left button, yet the widget must ignore it, because a drag begins
    // with a left press that the widget itself received.
    QMouseEvent move(QEvent::MouseMove, QPointF(corner(2)), widget.mapToGlobal(QPointF(corner(2))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &move);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(widget.get_weights(), before);
    EXPECT_FALSE(widget.dragging());
}

TEST_F(TriangleWidgetTest, CaptionsAreReadAgainInTheNewLanguage) {
    i18n::set_language("de");
    widget.retranslate_ui();
    widget.grab();
    const QString german = i18n::tr("quick.return_label", "Return");
    // If the translation were not found, tr would return the default text and the comparison below
    // would prove nothing.
    EXPECT_NE(german, "Return");
    EXPECT_EQ(widget.caption_labels()[0]->text(), german + "\n33%");
    // The language is shared by the whole process and outlives this fixture, so it is set back for
    // tests that follow.
    i18n::set_language("en");
}
