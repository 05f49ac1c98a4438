// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/widgets/exit_contribution_layout.h"

using namespace velmora::ui;

namespace {

struct Expected {
    const char* reason;
    QRectF bar;  // null: no bar
    QRectF value;
    bool right_aligned;
    const char* text;
};

bool near(const QRectF& a, const QRectF& b) {
    auto same = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return same(a.x(), b.x()) && same(a.y(), b.y()) && same(a.width(), b.width()) && same(a.height(), b.height());
}

std::string describe(const QRectF& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + ")";
}

}  // namespace

// Geometry worked out by hand from the painting rules: chart area from x = 100 to w − 8, zero line
// in its middle, rows from y = 12 of max(20, (h − 24) / rows) pixels. Value texts here are 50
// pixels wide and 14 high; the longest bar leaves room for its value beside it (4 + 50 pixels).
TEST(ExitContributionLayout, BarsAndValuesArePlacedByTheRoomBesideThem) {
    const ValueTextExtent text{50.0, 14.0};
    struct Case {
        const char* name;
        ContributionMap map;
        int w, h;
        double zero_x;
        double row_height;
        std::vector<Expected> rows;
        bool inside = false;
    };
    const Case cases[] = {
        {"wide: every value beside its bar, the longest one too",
         {{"stop", -50.0}, {"buyback", 100.0}, {"max_time", 0.0}, {"expiry", 25.0}},
         508,
         124,
         300,
         25,
         // half 200, longest bar 200 − 54 = 146: scale 1.46
         {{"stop", {227, 19, 73, 10}, {100, 12, 123, 25}, true, "$-50.00"},
          {"buyback", {300, 44, 146, 10}, {450, 37, 50, 25}, false, "$+100.00"},
          {"max_time", {300, 69, 0, 10}, {304, 62, 196, 25}, false, "$0.00"},
          {"expiry", {300, 94, 36.5, 10}, {340.5, 87, 159.5, 25}, false, "$+25.00"}}},
        {"loss with room on its left, gain just leaving its value's room",
         {{"buyback", 60.0}, {"stop", -12.5}},
         308,
         64,
         200,
         20,
         // rows: stop then buyback, (64 − 24) / 2 = 20; half 100, longest bar 46: scale 46 / 60
         {{"stop", {200 - 12.5 * 46 / 60, 17, 12.5 * 46 / 60, 10}, {100, 12, 200 - 12.5 * 46 / 60 - 104, 20}, true,
           "$-12.50"},
          {"buyback", {200, 37, 46, 10}, {250, 32, 50, 20}, false, "$+60.00"}}},
        {"narrow: the bar takes the whole half, the value goes on it and the bar is as tall as the text",
         {{"stop", -12.5}},
         228,
         100,
         160,
         76,
         // half 60 leaves 6 < 16 beside the value: bars of 60, 14 + 2 high
         {{"stop", {100, 42, 60, 16}, {104, 12, 52, 76}, false, "$-12.50"}},
         true},
        {"rows never lower than 20 pixels; odd chart width puts the line on a whole pixel",
         {{"stop", 0.0}, {"buyback", 0.0}, {"max_time", 0.0}, {"expiry", 0.0}},
         209,
         50,
         150,
         20,
         {{"stop", {}, {}, false, ""},
          {"buyback", {}, {}, false, ""},
          {"max_time", {}, {}, false, ""},
          {"expiry", {}, {}, false, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContributionLayout layout = layout_contributions(c.map, c.w, c.h, text);
        ASSERT_TRUE(layout.has_zero_line);
        EXPECT_EQ(layout.zero_line_x, c.zero_x);
        EXPECT_EQ(layout.zero_line_top, 12.0);
        EXPECT_EQ(layout.zero_line_bottom, c.h - 12.0);
        ASSERT_EQ(layout.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const ContributionRow& row = layout.rows[i];
            const Expected& e = c.rows[i];
            SCOPED_TRACE(e.reason);
            EXPECT_EQ(row.reason, e.reason);
            EXPECT_EQ(row.label_rect.x(), 8.0);
            EXPECT_EQ(row.label_rect.width(), 68.0);
            EXPECT_EQ(row.label_rect.y(), 12.0 + c.row_height * double(i));
            EXPECT_EQ(row.label_rect.height(), c.row_height);
            EXPECT_EQ(row.has_bar, !e.bar.isNull() || e.text[0] != '\0');
            if (!row.has_bar) continue;
            EXPECT_TRUE(near(row.bar_rect, e.bar)) << describe(row.bar_rect) << " vs " << describe(e.bar);
            EXPECT_TRUE(near(row.value_rect, e.value))
                << describe(row.value_rect) << " vs " << describe(e.value);
            EXPECT_EQ(row.value_right_aligned, e.right_aligned);
            EXPECT_EQ(row.value_inside, c.inside);
            EXPECT_EQ(row.value_text.toStdString(), e.text);
        }
    }
}

// What the page shows: real value texts in the widget's font, at every width from the widget's
// minimum to a wide window. Every value stands beside its bar, clear of it and inside the widget.
TEST(ExitContributionLayout, EveryValueIsReadableAtEveryWidth) {
    QFont font;
    font.setPointSizeF(11.0);
    const QFontMetricsF metrics(font);
    const ContributionMap maps[] = {
        {{"stop", -21.47}, {"buyback", 20.94}, {"max_time", 0.0}, {"expiry", 12.56}},
        {{"stop", -104.38}, {"expiry", 3.2}},
        {{"buyback", 1234.5}, {"expiry", 1200.0}},
    };
    for (const ContributionMap& map : maps) {
        const ValueTextExtent text = measure_value_texts(map, font);
        // The widget is never narrower than this (nor than 200).
        const int narrowest = std::max(200, int(std::ceil(contribution_chart_min_width(text))));
        for (int w = narrowest; w <= 900; w += 7) {
            const ContributionLayout layout = layout_contributions(map, w, 252, text);
            for (const ContributionRow& row : layout.rows) {
                if (!row.has_bar) continue;
                SCOPED_TRACE(row.reason + " at " + std::to_string(w));
                const double text_width = metrics.horizontalAdvance(row.value_text);
                const double text_left = row.value_right_aligned ? row.value_rect.right() - text_width : row.value_rect.left();
                const QRectF drawn(text_left, row.value_rect.center().y() - text.height / 2, text_width, text.height);
                EXPECT_GE(row.value_rect.width(), text_width - 1e-9);
                EXPECT_FALSE(row.value_inside);
                EXPECT_FALSE(drawn.intersects(row.bar_rect)) << "dark text on the bar";
                EXPECT_GE(drawn.left(), BAR_CHART_LEFT - 1e-9);
                EXPECT_LE(drawn.right(), w - BAR_MARGIN + 1e-9);
            }
        }
    }
}

TEST(ExitContributionLayout, RowsFollowTheReasonOrderAndHeight) {
    const ContributionMap map = {{"expiry", 1.0}, {"stop", -1.0}, {"unknown", 5.0}, {"max_time", 2.0}};
    const ContributionLayout layout = layout_contributions(map, 400, 144, {});
    ASSERT_EQ(layout.rows.size(), 3u);
    EXPECT_EQ(layout.rows[0].reason, "stop");
    EXPECT_EQ(layout.rows[1].reason, "max_time");
    EXPECT_EQ(layout.rows[2].reason, "expiry");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.rows[i].label_rect.y(), 12.0 + 40.0 * double(i));  // (144 − 24) / 3
        EXPECT_EQ(layout.rows[i].label_rect.height(), 40.0);
    }
    // The unknown reason does not count towards the scale: expiry's 1.0 is half of max_time's 2.0.
    EXPECT_DOUBLE_EQ(layout.rows[2].bar_rect.width() * 2, layout.rows[1].bar_rect.width());
}

TEST(ExitContributionLayout, NothingToDrawWithoutKnownReasons) {
    EXPECT_FALSE(layout_contributions({}, 300, 200, {}).has_zero_line);
    EXPECT_FALSE(layout_contributions({{"other", 3.0}}, 300, 200, {}).has_zero_line);
    EXPECT_TRUE(layout_contributions({{"other", 3.0}}, 300, 200, {}).rows.empty());
}

TEST(ExitContributionLayout, NotANumberGetsNoBarAndDoesNotSpoilTheScale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ContributionLayout layout = layout_contributions({{"stop", nan}, {"expiry", 10.0}}, 308, 100, {});
    ASSERT_EQ(layout.rows.size(), 2u);
    EXPECT_FALSE(layout.rows[0].has_bar);
    ASSERT_TRUE(layout.rows[1].has_bar);
    EXPECT_DOUBLE_EQ(layout.rows[1].bar_rect.width(), 96.0);  // the half of a 200-pixel chart less the value's gap
}

TEST(ExitContributionLayout, ValueTexts) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.0, "$0.00"},       {-0.0, "$0.00"},          {-12.5, "$-12.50"}, {12.345, "$+12.35"},
                          {12.335, "$+12.34"},  {-1234.5, "$-1234.50"}, {0.004, "$+0.00"},  {-5.675, "$-5.67"}};
    for (const Case& c : cases) EXPECT_EQ(contribution_value_text(c.value).toStdString(), c.text) << c.value;
}

// Labels are drawn right-aligned in a fixed column; one wider than the column would spill out
// to the left of the chart. Such a label gets a smaller font, never below the floor.
TEST(ExitContributionLayout, LabelFontShrinksUntilTheLabelFits) {
    QFont base;
    base.setPointSizeF(11.0);
    struct Case {
        const char* text;
        bool needs_smaller_font;
    };
    const Case cases[] = {{"Stop", false}, {"Rückkauf", true}, {"Max. Zeit", true}};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        ASSERT_EQ(QFontMetricsF(base).horizontalAdvance(text) > BAR_LABEL_TEXT_WIDTH, c.needs_smaller_font)
            << c.text << ": the case no longer tests what it says";
        const QFont fitted = fitted_label_font(base, text, BAR_LABEL_TEXT_WIDTH);
        EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(text), BAR_LABEL_TEXT_WIDTH) << c.text;
        if (c.needs_smaller_font)
            EXPECT_LT(fitted.pointSizeF(), base.pointSizeF()) << c.text;
        else
            EXPECT_EQ(fitted, base) << c.text << ": a label that fits keeps the font";
    }
    // A text that fits at no size stops at the floor instead of vanishing.
    const QFont floor = fitted_label_font(base, QString(40, 'W'), BAR_LABEL_TEXT_WIDTH);
    EXPECT_DOUBLE_EQ(floor.pointSizeF(), BAR_LABEL_MIN_POINT_SIZE);
}
