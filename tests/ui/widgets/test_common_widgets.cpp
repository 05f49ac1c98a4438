// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

#include "ui/widgets/caption_column.h"
#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/main_tile_group_box.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// A pixel counts when it is more than half opaque and each channel is below 0x90: #8a8a8a is dark,
// #909090 is not.
bool is_dark(QRgb p) { return qAlpha(p) > 128 && qRed(p) < 0x90 && qGreen(p) < 0x90 && qBlue(p) < 0x90; }

// The bounds are inclusive because bottom() and right() of a QRect name the last row and column: a
// height of 24 from 0 ends at 23. The area must lie within the image, and an empty one gives 0.
int dark_pixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += is_dark(image.pixel(x, y));
    return n;
}

}  // namespace

TEST(MainTileGroupBox, OptsIntoTheTileLook) {
    MainTileGroupBox box("Optimization Settings");
    EXPECT_EQ(box.title(), "Optimization Settings");
    // Compared as the string "true", the form in which the style sheet's attribute selector names
    // it.
    EXPECT_EQ(box.property("mainTile").toString(), "true");
    // Without this attribute a QWidget subclass may leave the background from a style sheet
    // unpainted.
    EXPECT_TRUE(box.testAttribute(Qt::WA_StyledBackground));
    EXPECT_TRUE(box.autoFillBackground());
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor("#ffffff"));
    EXPECT_EQ(box.font().pointSize(), 14);
    EXPECT_EQ(box.font().weight(), QFont::DemiBold);
}

TEST(ComboBoxWithArrow, ArrowAreaNeedsRoomForTheDropButton) {
    struct Case {
        QSize size;
        QRect want;
    };
    const Case cases[] = {
        {{27, 24}, {}},
        {{28, 24}, {0, 0, 28, 24}},
        {{100, 24}, {72, 0, 28, 24}},
        {{100, 3}, {}},
        {{100, 4}, {72, 0, 28, 4}},
    };
    // The area is the rightmost 28 pixels at full height, so a width of 100 gives x = 72. It
    // exists from a width of 28 and a height of 4; at 27 or at 3 the result is an empty rectangle.
    for (const auto& c : cases) EXPECT_EQ(combo_arrow_rect(c.size), c.want) << c.size.width() << "x" << c.size.height();
}

TEST(ComboBoxWithArrow, StaysTwentyFourHighWithTheToolkitsWidth) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* combo = new ComboBoxWithArrow;
    combo->addItems({"Short", "A considerably longer entry than the others"});
    layout->addWidget(combo, 1);  // the layout offers far more height
    host.resize(400, 300);
    host.show();
    // The host is 300 high and the combo box has a stretch of 1, yet it does not grow.
    EXPECT_EQ(combo->height(), ComboBoxWithArrow::FIXED_HEIGHT);
    EXPECT_EQ(combo->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(combo->sizeHint().height(), 24);
    EXPECT_EQ(combo->minimumSizeHint().height(), 24);
    // The qualified call goes past the override to the toolkit's own hint, so the two widths are
    // compared on the same widget and contents.
    EXPECT_EQ(combo->sizeHint().width(), combo->QComboBox::sizeHint().width());
    EXPECT_EQ(combo->minimumSizeHint().width(), combo->QComboBox::minimumSizeHint().width());
    // A newly made combo box supplies the toolkit's default, so the check does not depend on a
    // fixed policy value.
    const QSizePolicy fresh = QComboBox().sizePolicy();
    EXPECT_EQ(combo->sizePolicy().horizontalPolicy(), fresh.horizontalPolicy());
}

// The arrow is painted by the widget itself: compare against the bare toolkit combo box with the
// same style sheet, which draws nothing in the drop-down area.
TEST(ComboBoxWithArrow, PaintsItsOwnArrowWhenWideEnough) {
    struct Case {
        int width;
        bool arrow;
    };
    // The widths 28 and 27 sit on either side of the limit for the arrow.
    for (const Case c : {Case{120, true}, Case{28, true}, Case{27, false}, Case{20, false}}) {
        ComboBoxWithArrow ours;
        QComboBox bare;
        // With the same sheet on both boxes, a difference between the pictures comes from the
        // widget's own painting.
        bare.setStyleSheet(ours.styleSheet());
        for (QComboBox* box : {static_cast<QComboBox*>(&ours), &bare}) {
            box->ensurePolished();
            box->setFixedSize(c.width, 24);
        }
        const QImage ours_img = ours.grab().toImage();
        const QImage bare_img = bare.grab().toImage();
        ASSERT_EQ(ours_img.size(), bare_img.size());
        // The rightmost 28 pixels, or the whole box when it is narrower. Width 120 gives x = 92;
        // width 20 gives x = 0 and 20 pixels, so no pixel outside the image is read.
        const QRect area(std::max(0, c.width - 28), 0, std::min(c.width, 28), 24);
        // Subtracting the dark pixels of the bare box leaves out what both of them draw, such as a
        // frame.
        const int extra = dark_pixels(ours_img, area) - dark_pixels(bare_img, area);
        if (c.arrow) {
            EXPECT_GT(extra, 5) << c.width;
        } else {
            // Below the limit nothing extra may be painted, so the whole pictures have to match
            // and not just the arrow area.
            EXPECT_EQ(ours_img, bare_img) << c.width;
        }
    }
}

TEST(TooltipIcon, GreyDiscWithWhiteLetterOnTransparentGround) {
    // A fixed format with plain alpha makes the colour values independent of how the pixmap is
    // stored.
    const QImage img = tooltip_icon_pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.size(), QSize(13, 13));
    for (QPoint corner : {QPoint(0, 0), QPoint(12, 0), QPoint(0, 12), QPoint(12, 12)})
        EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // Inside the disc, left of the letter: the disc's grey.
    const QRgb disc = img.pixel(3, 6);
    EXPECT_EQ(qAlpha(disc), 255);
    // A tolerance of 2 per channel allows for rounding while the disc is drawn.
    EXPECT_NEAR(qRed(disc), 0x8a, 2);
    EXPECT_NEAR(qGreen(disc), 0x8a, 2);
    EXPECT_NEAR(qBlue(disc), 0x8a, 2);
    // Counts bright opaque pixels in columns 5 to 7 and rows 2 to 10, where the letter stands. The
    // disc's 0x8a is well below the limit of 0xd0, so the disc itself adds nothing.
    int white = 0;
    for (int y = 2; y < 11; ++y)
        for (int x = 5; x < 8; ++x) white += qRed(img.pixel(x, y)) > 0xd0 && qAlpha(img.pixel(x, y)) == 255;
    EXPECT_GE(white, 3) << "the letter i";

    // Made without a parent, so the test has to own the label.
    std::unique_ptr<QLabel> icon(_tooltip_icon_label("Explains the input."));
    EXPECT_EQ(icon->toolTip(), "Explains the input.");
    EXPECT_EQ(icon->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(icon->pixmap().size(), QSize(13, 13));
    EXPECT_TRUE(icon->styleSheet().contains("transparent"));
}

TEST(CaptionColumn, BuildsTheCaptionAboveTheInput) {
    struct Case {
        const char* name;
        std::optional<QString> tooltip;
        bool has_icon;
    };
    const Case cases[] = {
        {"no tooltip", std::nullopt, false},
        {"empty tooltip", QString(""), false},
        {"null tooltip", QString(), false},
        {"tooltip", QString("Cost per contract."), true},
    };
    // A missing, an empty and a null tooltip all have to give a caption without an icon; only real
    // text adds one.
    for (const auto& c : cases) {
        auto* input = new QLineEdit;
        // The column becomes the parent of the input, so the one owner frees both.
        std::unique_ptr<QWidget> column(_label_above(input, "Fee/Contract", c.tooltip));
        EXPECT_EQ(column->property("transparentContainer").toString(), "true") << c.name;
        EXPECT_EQ(column->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred) << c.name;
        EXPECT_EQ(column->sizePolicy().verticalPolicy(), QSizePolicy::Preferred) << c.name;
        auto* layout = qobject_cast<QVBoxLayout*>(column->layout());
        ASSERT_NE(layout, nullptr) << c.name;
        EXPECT_EQ(layout->spacing(), 4) << c.name;
        EXPECT_EQ(layout->contentsMargins(), QMargins()) << c.name;
        // Asserted, not just expected: itemAt returns null past the end, and the next check
        // dereferences it.
        ASSERT_EQ(layout->count(), 2) << c.name;
        EXPECT_EQ(layout->itemAt(1)->widget(), input) << c.name;
        EXPECT_EQ(input->parentWidget(), column.get()) << c.name;

        QWidget* first = layout->itemAt(0)->widget();
        QLabel* title = caption_title_label(column.get());
        ASSERT_NE(title, nullptr) << c.name;
        EXPECT_EQ(title->text(), "Fee/Contract") << c.name;
        // Without an icon the caption sits directly in the column; with one, a row widget takes
        // its place and holds caption, icon and stretch. The checks below the continue apply to
        // that row.
        if (!c.has_icon) {
            EXPECT_EQ(first, title) << c.name;
            EXPECT_EQ(caption_tooltip_icon(column.get()), nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(first->property("transparentContainer").toString(), "true");
        auto* row = qobject_cast<QHBoxLayout*>(first->layout());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->spacing(), 4);
        EXPECT_EQ(row->contentsMargins(), QMargins());
        ASSERT_EQ(row->count(), 3);
        EXPECT_EQ(row->itemAt(0)->widget(), title);
        QLabel* icon = caption_tooltip_icon(column.get());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(row->itemAt(1)->widget(), icon);
        EXPECT_EQ(icon->toolTip(), *c.tooltip);
        EXPECT_EQ(icon->pixmap().size(), QSize(13, 13));
        // spacerItem is null for an item that holds a widget, so a non-null result proves that the
        // third item is empty space. It keeps caption and icon together on the left.
        EXPECT_NE(row->itemAt(2)->spacerItem(), nullptr) << "a stretch closes the row";
    }
}

// A column narrower than its caption wraps the caption at word breaks and grows by the extra line
// instead of cutting the words off; a wide one keeps it on one line. The text itself stays whole.
TEST(CaptionColumn, NarrowColumnWrapsTheCaptionInsteadOfCuttingIt) {
    const QString caption = "Min Days to Expiration";
    for (const bool with_icon : {false, true}) {
        const auto tooltip = with_icon ? std::optional<QString>("Minimum days") : std::nullopt;
        std::unique_ptr<QWidget> column(_label_above(new QLineEdit, caption, tooltip));
        QLabel* title = caption_title_label(column.get());
        ASSERT_NE(title, nullptr);
        // Widths and heights are derived from the label's own font, so the test holds whichever
        // font the machine supplies.
        const int line = title->fontMetrics().height();
        const int full = title->fontMetrics().horizontalAdvance(caption);

        // The extra 60 pixels leave room for the icon of 13 and the gap of 4, so the caption fits
        // on one line in both variants.
        column->resize(full + 60, 200);
        column->show();
        QCoreApplication::processEvents();
        // Less than two line heights means a single line, with some slack for margins.
        EXPECT_LT(title->sizeHint().height(), 2 * line) << with_icon;
        EXPECT_GE(title->width(), full) << with_icon;

        // Wide enough for "Min Days to", with 30 pixels to spare for the icon of 13 and the gap of
        // 4, but too narrow for the whole caption, so "Expiration" has to move to a second line.
        const int narrow = title->fontMetrics().horizontalAdvance("Min Days to") + 30;
        column->setFixedWidth(narrow);
        // The height comes from the column's own hint after the width is fixed, so a hint that
        // ignored the wrapped line would fail the height check below.
        column->resize(narrow, column->sizeHint().height());
        QCoreApplication::processEvents();
        // A second round handles events that the first one may have posted, such as another layout
        // request after the caption wrapped.
        QCoreApplication::processEvents();
        EXPECT_LT(title->width(), full) << with_icon;
        EXPECT_GE(title->height(), 2 * line) << with_icon << ": the second line has room";
        // A wrapping label cannot get narrower than its longest word, so this minimum has to fit
        // into the column.
        EXPECT_LE(title->minimumSizeHint().width(), narrow) << with_icon << ": no word is wider";
        EXPECT_EQ(title->text(), caption);
    }
}
