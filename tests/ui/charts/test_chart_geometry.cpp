// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' pure geometry: hit testing, the automatic view and the info box's side.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "ui/charts/hit_test.h"
#include "ui/charts/readable_ticker.h"
#include "ui/charts/view_fit.h"

using namespace velmora;

namespace {

// Feeds hand-worked tables to the functions behind the charts, which take and return plain values,
// so no widget or event loop is needed. Each test walks its own table and streams the row's name
// or inputs into the failure message. Two tests also check a rule instead of fixed results: fitted
// ranges must be as tight as their extents allow, and 2000 drawn ranges must get a readable number
// of ticks. Data values grow upwards, but boxes are in screen pixels, where a smaller y is higher
// up; mixing the two turns "above" into "below".
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// x and y are the mouse in data units, px and py the data units that one pixel covers on each
// axis, and want is the index into points, or nullopt for no hit.
struct HitCase {
    std::string name;
    std::vector<HitPoint> points;
    double x, y, px, py;
    std::optional<std::size_t> want;
};

}  // namespace

// Distances are turned into pixels per axis before they are compared with the radius. At 1.04,
// 1.04 the mouse is 4 px away on both axes, 5.66 px in all and inside 6; at 1.045 it is 4.5 px on
// each, 6.36 px in all and outside, although a square of 6 px would still hold it.
TEST(HitTest, FirstPointWhoseEllipseHoldsTheMouse) {
    // At 0.01 per pixel this point reaches 0.06 along an axis; at 2.0 per pixel on y it reaches
    // 12, so 12.9 is 5.95 px away and hits while 13.1 is 6.05 px away and misses.
    const HitPoint p6{1.0, 1.0, 6.0};
    // The rim case uses numbers that are exact in binary, 2.0 / 0.5 = 4 for a radius of 4, so
    // rounding cannot tip it. In "first in order beats nearest" the mouse is 6 px from the first
    // point and 1 px from the second, and index 0 still wins.
    const std::vector<HitCase> cases = {
        {"no points", {}, 1.0, 1.0, 0.01, 0.01, std::nullopt},
        {"on the point", {p6}, 1.0, 1.0, 0.01, 0.01, 0},
        {"just inside on x", {p6}, 1.059, 1.0, 0.01, 0.01, 0},
        {"just outside on x", {p6}, 1.061, 1.0, 0.01, 0.01, std::nullopt},
        {"y measured in its own pixels", {p6}, 1.0, 12.9, 0.01, 2.0, 0},
        {"beyond the y radius", {p6}, 1.0, 13.1, 0.01, 2.0, std::nullopt},
        {"x pixels do not stretch y", {p6}, 1.0, 1.07, 2.0, 0.01, std::nullopt},
        {"diagonal inside the ellipse", {p6}, 1.04, 1.04, 0.01, 0.01, 0},
        {"diagonal inside the box, outside the ellipse", {p6}, 1.045, 1.045, 0.01, 0.01, std::nullopt},
        {"the rim counts", {{0.0, 0.0, 4.0}}, 2.0, 0.0, 0.5, 0.5, 0},
        {"7 px inside a radius of 8", {{0.0, 0.0, 8.0}}, 0.07, 0.0, 0.01, 0.01, 0},
        {"7 px outside a radius of 6", {{0.0, 0.0, 6.0}}, 0.07, 0.0, 0.01, 0.01, std::nullopt},
        {"first in order beats nearest", {{0.0, 0.0, 8.0}, {0.07, 0.0, 6.0}}, 0.06, 0.0, 0.01, 0.01, 0},
        {"a miss, then a hit", {{0.0, 0.0, 6.0}, {1.0, 0.0, 6.0}}, 1.0, 0.0, 0.01, 0.01, 1},
        {"same spot: the first", {{1.0, 1.0, 6.0}, {1.0, 1.0, 8.0}}, 1.0, 1.0, 0.01, 0.01, 0},
        {"zero pixel size skips", {p6}, 1.0, 1.0, 0.0, 0.01, std::nullopt},
        {"negative pixel size skips", {p6}, 1.0, 1.0, 0.01, -0.01, std::nullopt},
        {"NaN pixel size skips", {p6}, 1.0, 1.0, NaN, 0.01, std::nullopt},
        {"zero radius skips, a later point still hits", {{1.0, 1.0, 0.0}, p6}, 1.0, 1.0, 0.01, 0.01, 1},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(hit_test(c.points, c.x, c.y, c.px, c.py), c.want) << c.name;
}

// The scale is the range divided by the pixels, 4 / 8 = 0.5, and 0 when either gives no usable
// scale. Handed to hit_test, such a 0 makes it skip the points, so a collapsed axis finds nothing.
TEST(HitTest, DataPerPixel) {
    struct Case { double lower, upper, pixels, want; };
    const Case cases[] = {
        {0.0, 10.0, 100.0, 0.1},
        {-2.0, 2.0, 8.0, 0.5},
        {5.0, 5.0, 100.0, 0.0},  // collapsed range
        {0.0, 10.0, 0.0, 0.0},   // axis without pixels
        {0.0, 10.0, -3.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(data_per_pixel(c.lower, c.upper, c.pixels), c.want) << c.lower << ".." << c.upper << " over "
                                                                           << c.pixels;
}

// An extent is a value with the pixels it needs below and above it. Those pixels cost more data
// units the wider the range gets, so the range has to be solved for and cannot simply be padded
// afterwards.
TEST(ViewFit, RangesOverValuesWithPaddingAndPixelNeeds) {
    // padding is a fraction of the distance between the smallest and the largest value; pixels is
    // the length of the axis.
    struct Case {
        std::string name;
        std::vector<PixelExtent> extents;
        double pixels, padding, lower, upper;
    };
    // Padding of 0.05 over the 6 units from 2 to 8 adds 0.3 at each end. A single 25 gets a width
    // of 2.5, half on each side; at zero a tenth would be no width at all, so the width is 1.
    const Case cases[] = {
        {"values only", {{2.0, 0, 0}, {8.0, 0, 0}}, 100, 0.0, 2.0, 8.0},
        {"relative padding", {{2.0, 0, 0}, {8.0, 0, 0}}, 100, 0.05, 1.7, 8.3},
        {"one value gets a tenth of its size", {{25.0, 0, 0}}, 100, 0.0, 23.75, 26.25},
        {"one value at zero", {{0.0, 0, 0}}, 100, 0.0, -0.5, 0.5},
        // (U - 10) / U × 100 px = 10 px  →  U = 10 / 0.9
        {"a label above the top value", {{0.0, 0, 0}, {10.0, 0, 10}}, 100, 0.0, 0.0, 10.0 / 0.9},
        // 6 px each side: s × (100 − 12) = 10 per 100 px
        {"markers at both ends", {{0.0, 6, 6}, {10.0, 6, 6}}, 100, 0.0, -60.0 / 88.0, 10.0 + 60.0 / 88.0},
        // 200 px do not fit into 100: scaled to 80 px, s × (100 − 80) = 10
        {"extents wider than the axis", {{0.0, 0, 0}, {10.0, 0, 200}}, 100, 0.0, 0.0, 50.0},
        {"no pixels to fit into", {{2.0, 6, 6}, {8.0, 6, 6}}, 0, 0.0, 2.0, 8.0},
    };
    for (const Case& c : cases) {
        const auto span = fit_span(c.extents, c.pixels, c.padding);
        // An assertion and not an expectation: it leaves the test before an empty result is
        // dereferenced below.
        ASSERT_TRUE(span) << c.name;
        EXPECT_NEAR(span->lower, c.lower, 1e-9) << c.name;
        EXPECT_NEAR(span->upper, c.upper, 1e-9) << c.name;
    }
    // Without extents there is no range to give, and the result is empty.
    EXPECT_FALSE(fit_span({}, 100, 0.0));
}

// For the second set on 300 px, 8.0 needs 6 px below and 40.0 needs 14 px above, which leaves 280
// px for 32 units. The narrowest range is then about 7.31 to 41.6.
TEST(ViewFit, EveryExtentFitsAndTheRangeIsNoWiderThanNeeded) {
    // Points with markers and labels as the charts produce them, on axes of several sizes.
    const std::vector<std::vector<PixelExtent>> sets = {
        {{0.05, 6, 6}, {0.12, 6, 60}, {0.31, 7, 110}, {0.55, 6, 95}},
        {{8.0, 6, 6}, {19.5, 6, 14}, {40.0, 7, 14}},
        {{1.2, 9, 9}, {1.2, 0, 40}, {3.4, 9, 9}, {2.1, 60, 60}},
    };
    for (const double pixels : {300.0, 400.0, 1200.0})
        for (std::size_t s = 0; s < sets.size(); ++s) {
            // No padding here: it would move both edges away from the extents and the tightness
            // check below would fail.
            const auto span = fit_span(sets[s], pixels, 0.0);
            ASSERT_TRUE(span);
            const double per_pixel = (span->upper - span->lower) / pixels;
            // The second variable reads the first, already set to infinity, so the order of the
            // two matters.
            double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
            bool lower_tight = false, upper_tight = false;
            for (const PixelExtent& e : sets[s]) {
                const double from_lower = (e.value - span->lower) / per_pixel;
                const double to_upper = (span->upper - e.value) / per_pixel;
                // The slack of a millionth of a pixel lets an extent that fits exactly pass in
                // spite of rounding.
                EXPECT_GE(from_lower, e.below_px - 1e-6) << "set " << s << " at " << pixels << " px";
                EXPECT_GE(to_upper, e.above_px - 1e-6) << "set " << s << " at " << pixels << " px";
                // One extent that just fits is enough to justify an edge, so the flags gather over
                // the whole set.
                lower_tight |= std::abs(from_lower - e.below_px) < 1e-6;
                upper_tight |= std::abs(to_upper - e.above_px) < 1e-6;
                lowest = std::min(lowest, e.value);
                highest = std::max(highest, e.value);
            }
            // Each edge is either the data's own edge or held by an extent that just fits.
            EXPECT_TRUE(lower_tight || span->lower == lowest) << "set " << s << " at " << pixels << " px";
            EXPECT_TRUE(upper_tight || span->upper == highest) << "set " << s << " at " << pixels << " px";
        }
}

// The box flips only if it leaves the area and the other side has room. At x = 350 a width of 100
// ends at 450, past 400, while the left side starts at 250, so it flips. At x = 200 a width of 300
// would end at 500 or start at -100, so it stays right.
TEST(ViewFit, InfoBoxFlipsOnlyWhereItWouldLeaveTheAreaAndFitsOpposite) {
    const PixelBox area{0, 0, 400, 300};
    struct Case {
        std::string name;
        double x, y, width, height;
        // The first flag means left of the point, the second below it.
        BoxPlacement want;
    };
    const Case cases[] = {
        {"room right and above", 200, 150, 100, 50, {false, false}},
        {"touching the right edge still fits", 300, 150, 100, 50, {false, false}},
        {"past the right edge", 350, 150, 100, 50, {true, false}},
        {"past the top", 200, 30, 100, 50, {false, true}},
        {"top-right corner", 350, 30, 100, 50, {true, true}},
        {"too wide for either side stays right", 200, 150, 300, 50, {false, false}},
        {"too tall for either side stays above", 200, 120, 100, 290, {false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(place_box(c.x, c.y, c.width, c.height, area), c.want) << c.name;
}

// A label that stays where it is: its box as given, around an anchor at the origin.
LabelToPlace still(const PixelBox& box) { return {0.0, 0.0, box, false}; }

// Drops the chosen side and keeps the order of the labels, for tests whose labels cannot flip.
std::vector<bool> shown(const std::vector<LabelPlace>& places) {
    std::vector<bool> out;
    for (const LabelPlace& p : places) out.push_back(p.visible);
    return out;
}

// Labels are taken in the order given, and each is tested only against those already shown. With
// a, over_a and past_over_a the second meets the first and is hidden; the third starts at 12,
// clear of a's edge at 10, and shows although it overlaps the hidden one.
TEST(ViewFit, LabelsGiveWayInOrderOfPriority) {
    const PixelBox view{0, 0, 100, 100};
    const PixelBox a{0, 0, 10, 10}, apart{20, 0, 30, 10}, over_a{5, 5, 15, 15}, past_over_a{12, 12, 20, 20},
        touching_a{10, 0, 20, 10}, outside{200, 200, 210, 210}, partly_in{95, 95, 120, 120};
    struct Case {
        std::string name;
        std::vector<PixelBox> boxes;
        std::vector<bool> want;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"apart", {a, apart}, {true, true}},
        {"the later one gives way", {a, over_a}, {true, false}},
        {"the order decides", {over_a, a}, {true, false}},
        {"a hidden label blocks nothing", {a, over_a, past_over_a}, {true, false, true}},
        {"touching counts as meeting", {a, touching_a}, {true, false}},
        {"outside the view: hidden, blocks nothing", {outside, outside, a}, {false, false, true}},
        {"partly in view", {partly_in}, {true}},
    };
    for (const Case& c : cases) {
        std::vector<LabelToPlace> labels;
        for (const PixelBox& box : c.boxes) labels.push_back(still(box));
        EXPECT_EQ(shown(place_labels(labels, {}, view)), c.want) << c.name;
    }
}

// The last argument is how many labels at the front of the list are kept.
TEST(ViewFit, KeptLabelsShowWhateverCoversThem) {
    const PixelBox view{0, 0, 100, 100};
    const PixelBox a{0, 0, 10, 10}, over_a{5, 5, 15, 15}, outside{200, 200, 210, 210};
    const std::vector<PixelBox> on_a{{4, 4, 6, 6}};
    EXPECT_EQ(shown(place_labels(std::vector{still(a), still(over_a)}, {}, view, 2)), (std::vector<bool>{true, true}));
    // A kept label still blocks those after it: a meets the kept over_a and hides, and so does the
    // second over_a.
    EXPECT_EQ(shown(place_labels(std::vector{still(over_a), still(a), still(over_a)}, {}, view, 1)),
              (std::vector<bool>{true, false, false}));
    EXPECT_EQ(shown(place_labels(std::vector{still(outside), still(a)}, {}, view, 1)), (std::vector<bool>{true, true}));
    EXPECT_EQ(shown(place_labels(std::vector{still(over_a)}, on_a, view, 1)), (std::vector<bool>{true}))
        << "a kept label also covers markers";
}

// Labels of points, 20 x 10 pixels right of and above their point unless that side is taken: by
// the view's edge, a label placed before, or another point's marker.
TEST(ViewFit, LabelsMoveToAFreeSideOfTheirPoint) {
    const PixelBox view{0, 0, 100, 100};
    // Relative to the point: from its x to 20 px right of it, and from 10 px above up to the point
    // itself.
    const PixelBox box{0, -10, 20, 0};
    const auto label = [&](double x, double y) { return LabelToPlace{x, y, box, true}; };
    const auto marker = [](double x, double y) { return PixelBox{x - 3, y - 3, x + 3, y + 3}; };
    constexpr BoxPlacement RIGHT_ABOVE{false, false}, LEFT_ABOVE{true, false}, RIGHT_BELOW{false, true},
        LEFT_BELOW{true, true};
    struct Case {
        std::string name;
        std::vector<LabelToPlace> labels;
        std::vector<PixelBox> markers;
        std::vector<LabelPlace> want;
    };
    // Sides are tried right above, left above, right below, left below. The first label at 50, 50
    // fills 50 to 70 by 40 to 50; for the one at 55, 52 both upper boxes run into it, so it goes
    // right below. A label that finds no side is hidden and reports the default side.
    const Case cases[] = {
        {"free: right and above", {label(50, 50)}, {}, {{true, RIGHT_ABOVE}}},
        {"its own marker is no obstacle", {label(50, 50)}, {marker(50, 50)}, {{true, RIGHT_ABOVE}}},
        {"the right edge: left of the point", {label(90, 50)}, {}, {{true, LEFT_ABOVE}}},
        {"the top-right corner: left and below", {label(90, 5)}, {}, {{true, LEFT_BELOW}}},
        {"a label placed before takes the side", {label(50, 50), label(55, 52)}, {},
         {{true, RIGHT_ABOVE}, {true, RIGHT_BELOW}}},
        {"another point's marker takes the side", {label(50, 50)}, {marker(60, 45)}, {{true, LEFT_ABOVE}}},
        {"markers on three sides: the fourth", {label(50, 50)}, {marker(60, 45), marker(40, 45), marker(60, 55)},
         {{true, LEFT_BELOW}}},
        {"every side taken: hidden", {label(50, 50)},
         {marker(60, 45), marker(40, 45), marker(60, 55), marker(40, 55)}, {{false, RIGHT_ABOVE}}},
        {"a label that does not flip gives way", {label(50, 50), {55, 50, box, false}}, {},
         {{true, RIGHT_ABOVE}, {false, RIGHT_ABOVE}}},
    };
    for (const Case& c : cases) EXPECT_EQ(place_labels(c.labels, c.markers, view), c.want) << c.name;
}

// Four to eight ticks inside the range at a step of 1, 2, 2.5 or 5 times a power of ten, for
// ranges from a sliver of a delta to thousands of simulation runs.
TEST(ReadableTicks, FourToEightValuesAtARoundStep) {
    struct Case {
        double lower, upper, want_step;  // 0: any step that meets the rule
    };
    // From 0.03 to 0.97 only 0.2 works: it gives 0.2, 0.4, 0.6 and 0.8, while 0.25 gives three
    // ticks and 0.1 gives nine.
    const Case cases[] = {
        {0.0, 1.0, 0.2},       {0.0, 10000.0, 2000.0}, {0.03, 0.97, 0.2}, {5.0, 80.0, 10.0},
        {-226.95, 100.0, 50.0}, {0.41, 0.47, 0.01},     {0.95, 1.05, 0.02}, {1e-6, 3e-6, 0.0},
        {-1.0, 1.0, 0.0},      {0.0, 0.35, 0.05},      {12.0, 12.0001, 0.0}, {-5e7, 3e8, 0.0},
    };
    const auto round_step = [](double step) {
        // The small addend keeps a power of ten whose logarithm comes out a hair too low in its
        // own decade; the 10.0 in the list below accepts a mantissa that still lands one decade
        // down.
        const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-12));
        const double mantissa = step / magnitude;
        for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
            if (std::abs(mantissa - m) < 1e-9) return true;
        return false;
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.lower) + " to " + std::to_string(c.upper);
        const double step = readable_tick_step(c.lower, c.upper);
        const int count = ticks_inside(c.lower, c.upper, step);
        EXPECT_GE(count, MIN_LABELLED_TICKS) << name;
        EXPECT_LE(count, MAX_LABELLED_TICKS) << name;
        EXPECT_TRUE(round_step(step)) << name << ": " << step;
        if (c.want_step > 0.0) {
            EXPECT_NEAR(step, c.want_step, c.want_step * 1e-9) << name;
        }
    }
    // Ranges of every size and place, drawn with a fixed seed.
    std::mt19937 random(42);
    // Spans run from a millionth to a million, and the lower end lies up to three spans either
    // side of zero.
    std::uniform_real_distribution<double> exponent(-6.0, 6.0), offset(-3.0, 3.0);
    for (int i = 0; i < 2000; ++i) {
        const double span = std::pow(10.0, exponent(random));
        const double lower = offset(random) * span;
        const int count = ticks_inside(lower, lower + span, readable_tick_step(lower, lower + span));
        // Asserting stops at the first bad range, which the message gives in full.
        ASSERT_GE(count, MIN_LABELLED_TICKS) << lower << " + " << span;
        ASSERT_LE(count, MAX_LABELLED_TICKS) << lower << " + " << span;
    }
    // A short axis prefers fewer ticks, still four at least.
    for (const auto& [lower, upper] : {std::pair{0.0, 1.0}, std::pair{5.0, 80.0}, std::pair{-226.95, 100.0}}) {
        const int count = ticks_inside(lower, upper, readable_tick_step(lower, upper, MIN_LABELLED_TICKS));
        EXPECT_GE(count, MIN_LABELLED_TICKS) << lower << " to " << upper;
        // Five is allowed because 0 to 1 has no round step with exactly four ticks: 0.25 gives
        // five and 0.5 gives three.
        EXPECT_LE(count, 5) << lower << " to " << upper;
    }
    EXPECT_EQ(preferred_tick_count(110.0, true), MIN_LABELLED_TICKS);
    EXPECT_EQ(preferred_tick_count(1000.0, false), PREFERRED_LABELLED_TICKS);
    EXPECT_EQ(preferred_tick_count(150.0, true), 5);
    // Degenerate ranges answer with 1.0, so a caller gets a finite, positive step and never zero
    // or NaN.
    EXPECT_EQ(readable_tick_step(1.0, 1.0), 1.0) << "an empty range";
    EXPECT_EQ(readable_tick_step(0.0, NaN), 1.0) << "a range that is not a number";
}
