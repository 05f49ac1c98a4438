// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/style_sheet.h"
#include "ui/widgets/caption_column.h"

using namespace velmora;

namespace {

// Applies the built-in sheet to the application for one test.
class StyleSheetTest : public ::testing::Test {
protected:
    void SetUp() override { qApp->setStyleSheet(builtin_style_sheet()); }
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

QColor pixel_at(QWidget& w, QPoint p) {
    w.ensurePolished();
    return w.grab().toImage().pixelColor(p);
}

}  // namespace

TEST_F(StyleSheetTest, TheBuiltInSheetParses) {
    EXPECT_TRUE(style_sheet_parses(builtin_style_sheet()));
    EXPECT_FALSE(style_sheet_parses("QLabel { color: red; "));
}

TEST_F(StyleSheetTest, ButtonsShowTheAccentAndTheDisabledColours) {
    QPushButton enabled("Scan");
    enabled.resize(120, 40);
    EXPECT_EQ(pixel_at(enabled, {60, 20}).name(), "#124559");
    QPushButton disabled("Scan");
    disabled.setEnabled(false);
    disabled.resize(120, 40);
    EXPECT_EQ(pixel_at(disabled, {60, 20}).name(), "#aec3b0");
    EXPECT_GE(enabled.sizeHint().height(), 36);
}

// Relative luminance and contrast as the web's accessibility guidelines define them.
double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A hovered button answers the mouse in a colour of its own that still reads like an enabled
// one: white text at the contrast of body text, not the washed-out teal of a disabled look.
TEST_F(StyleSheetTest, HoveredButtonsDoNotLookDisabled) {
    QPushButton normal("Scan"), hovered("Scan"), disabled("Scan");
    disabled.setEnabled(false);
    for (QPushButton* b : {&normal, &hovered, &disabled}) b->resize(120, 40);
    hovered.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hovered));
    QTest::mouseMove(&hovered, QPoint(60, 20));
    QApplication::processEvents();
    ASSERT_TRUE(hovered.underMouse());
    const QColor normal_bg = pixel_at(normal, {4, 20}), hover_bg = pixel_at(hovered, {4, 20}),
                 disabled_bg = pixel_at(disabled, {4, 20});
    EXPECT_NE(hover_bg, normal_bg) << "hovering shows";
    EXPECT_GE(contrast(hover_bg, Qt::white), 4.5) << hover_bg.name().toStdString();
    EXPECT_GE(contrast(hover_bg, disabled_bg), 3.0) << "hovered and disabled are told apart at a glance";
}

// The thin scroll bars have no arrow buttons: the platform's would show as stray glyphs at their
// ends, beside whatever lies next to them (the option detail's title beside the options table).
TEST_F(StyleSheetTest, ScrollBarsHaveNoArrowButtons) {
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QScrollBar bar(orientation);
        bar.setRange(0, 100);
        bar.resize(orientation == Qt::Vertical ? QSize(8, 200) : QSize(200, 8));
        bar.ensurePolished();
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = orientation;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.value();
        option.pageStep = bar.pageStep();
        option.rect = bar.rect();
        for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
            EXPECT_TRUE(bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).isEmpty())
                << (orientation == Qt::Vertical ? "vertical " : "horizontal ") << int(arrow);
    }
}

TEST_F(StyleSheetTest, TilesAndLabelsAreWhiteOnTheGreyWorkPage) {
    QWidget page;
    page.setProperty("workPage", "true");
    page.resize(400, 300);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* tile = new QGroupBox("Scanner", &page);
    tile->setProperty("mainTile", "true");
    auto* tile_layout = new QVBoxLayout(tile);
    auto* label = new QLabel("Tickers", tile);
    tile_layout->addWidget(label);
    layout->addWidget(tile);
    page.show();
    const QImage image = page.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5).name(), "#e9ecef");  // page background
    const QPoint inside_tile = tile->geometry().center() + QPoint(0, tile->height() / 3);
    EXPECT_EQ(image.pixelColor(inside_tile).name(), "#ffffff");
    const QPoint inside_label = label->mapTo(&page, QPoint(label->width() - 2, 1));
    EXPECT_EQ(image.pixelColor(inside_label).name(), "#ffffff");
}

TEST_F(StyleSheetTest, AWidgetsOwnSheetWinsOverTheApplicationSheet) {
    QPushButton button("Go");
    button.setStyleSheet("QPushButton { background-color: #ff0000; }");
    button.resize(100, 40);
    EXPECT_EQ(pixel_at(button, {50, 20}).name(), "#ff0000");
}

// Captions above inputs sit on white tiles: their columns let the tile show through, the white
// panels are white, and the "i" icon's own sheet stays on the icon, so its tooltip keeps the
// sheet's grey.
TEST_F(StyleSheetTest, CaptionColumnsAreTransparentAndIconTooltipsGrey) {
    QGroupBox tile("Settings");
    tile.setProperty("mainTile", "true");
    tile.resize(300, 200);
    auto* layout = new QVBoxLayout(&tile);
    auto* input = new QLineEdit;
    QWidget* column = ui::_label_above(input, "Min Strike", QString("Lower bound for the strike."));
    layout->addWidget(column);
    tile.show();
    QApplication::processEvents();
    const QImage image = tile.grab().toImage();
    // Right of the caption and its icon, above the input: the column's own background.
    const QPoint beside_caption = column->mapTo(&tile, QPoint(column->width() - 3, 2));
    EXPECT_EQ(image.pixelColor(beside_caption).name(), "#ffffff");
    // The quick page's white panels are white too, not the plain widgets' grey.
    QWidget panel(&tile);
    panel.setProperty("whitePanel", "true");
    panel.setGeometry(0, 150, 50, 20);
    panel.show();
    EXPECT_EQ(tile.grab().toImage().pixelColor(25, 160).name(), "#ffffff");

    QLabel* icon = ui::caption_tooltip_icon(column);
    ASSERT_NE(icon, nullptr);
    QToolTip::showText(icon->mapToGlobal(QPoint(6, 6)), icon->toolTip(), icon);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr);
    const QImage tip_image = tip->grab().toImage();
    EXPECT_EQ(tip_image.pixelColor(tip->width() / 2, 3).name(), "#606060");
    QToolTip::hideText();
}
