// Pages 0 and 2 at the window's opening size, with results shown, in both languages: nothing may
// need a horizontal scroll bar, and no combo box may be narrower than its longest item.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/window_menus.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/quick/quick_fixtures.h"
#include "ui/style_sheet.h"
#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/main_tile_group_box.h"

using namespace velmora;
using velmora::test::language_action;
using velmora::test::Leg;
using velmora::test::make_quick_portfolio;

namespace {

constexpr int QUICK_PAGE = 0;
constexpr int EV_PAGE = 2;

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QScrollArea* page_scroll_area(MainWindow& w, int index) {
    QWidget* page = w.stacked_widget->widget(index);
    if (auto* area = qobject_cast<QScrollArea*>(page)) return area;
    return page->findChild<QScrollArea*>();
}

// Long tickers, strikes with halves and two-digit contract counts: the widest option lines.
std::vector<OptimizedPortfolioPtr> wide_results() {
    const std::vector<Leg> legs = {{"GOOGL", 152.5, 12, -0.21}, {"BRK B", 412.5, 10, -0.18},
                                   {"INTC", 45.0, 20, -0.25}, {"AAPL", 187.5, 11, -0.3}};
    return {make_quick_portfolio(legs, 0.315, 1, 123456.78),
            make_quick_portfolio({legs[0], legs[2]}, 0.21, 1, 2333.0),
            make_quick_portfolio({legs[1], legs[3], legs[2]}, 0.42, 1, 9000.5)};
}

class PageFitTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
        qApp->setStyleSheet(builtin_style_sheet());
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        i18n::set_language("en");
        apply_qt_translations("en");  // the menu switch installs Qt's catalogue too
    }

    // The window at its opening size with results on pages 0 and 2, in the language of the case.
    void show_results(MainWindow& w) {
        w.show();
        settle();
        w.testmode_action->setChecked(true);
        w.quick_optimization_page->display_results(
            wide_results(), {{"return", 1.0 / 3}, {"profit_probability", 1.0 / 3}, {"diversification", 1.0 / 3}});
        w._sidebar->setCurrentRow(EV_PAGE);
        QSignalSpy shown(w.expectation_value_page, &ExpectationValuePage::outcome_shown);
        w.findChild<QPushButton*>("evRunButton")->click();
        ASSERT_TRUE(!shown.isEmpty() || shown.wait(120000));
        if (QString(GetParam()) == "de") language_action(w, "Deutsch")->trigger();
        settle();
    }
};

TEST_P(PageFitTest, ResultPagesNeedNoHorizontalScrolling) {
    MainWindow w;
    ASSERT_EQ(w.size(), QSize(1400, 800));
    show_results(w);
    for (int index : {QUICK_PAGE, EV_PAGE}) {
        w._sidebar->setCurrentRow(index);
        settle();
        QScrollArea* area = page_scroll_area(w, index);
        ASSERT_NE(area, nullptr) << "page " << index;
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
            << "page " << index << ": content needs " << area->widget()->minimumSizeHint().width() << " px, view has "
            << area->viewport()->width();
    }
}

TEST_P(PageFitTest, QuickResultBoxesShowTheirWholeWidth) {
    MainWindow w;
    show_results(w);
    w._sidebar->setCurrentRow(QUICK_PAGE);
    settle();
    const auto& boxes = w.quick_optimization_page->portfolio_boxes;
    ASSERT_EQ(boxes.size(), 3u);
    QWidget* viewport = page_scroll_area(w, QUICK_PAGE)->viewport();
    for (QFrame* box : boxes) {
        const QRect on_view(box->mapTo(viewport, QPoint(0, 0)), box->size());
        EXPECT_LE(on_view.right(), viewport->width()) << "box cut at the right edge";
        EXPECT_GE(box->width(), box->minimumSizeHint().width());
        for (QLabel* label : box->findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    }
}

TEST_P(PageFitTest, ExpectedValueCombosAndCaptionsAreNotCut) {
    MainWindow w;
    show_results(w);
    w._sidebar->setCurrentRow(EV_PAGE);
    settle();
    ExpectationValuePage* page = w.expectation_value_page;
    QWidget* viewport = page_scroll_area(w, EV_PAGE)->viewport();
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        if (combo->objectName() == "evOptionCombo") continue;  // holds data-dependent names, may elide
        // Every item must fit beside the drawn arrow, also after a language switch.
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_GE(combo->width() - ComboBoxWithArrow::DROP_BUTTON_WIDTH,
                      combo->fontMetrics().horizontalAdvance(combo->itemText(i)))
                << combo->itemText(i).toStdString();
    }
    for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
        if (!box->isVisible()) continue;
        EXPECT_GE(box->height(), box->minimumSizeHint().height()) << box->title().toStdString();
    }
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const QRect on_view(label->mapTo(viewport, QPoint(0, 0)), label->size());
        EXPECT_GE(on_view.left(), 0) << label->text().toStdString();
        EXPECT_LE(on_view.right(), viewport->width()) << label->text().toStdString();
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    }
}

// Where the window is wide enough, the tiles keep their one-row arrangement; at the opening size
// they rearrange.
TEST_P(PageFitTest, RowsRearrangeOnlyWhenTooNarrow) {
    struct Case {
        QSize window;
        bool one_row;
    };
    for (const Case& c : {Case{{1400, 800}, false}, Case{{3000, 900}, true}}) {
        MainWindow w;
        show_results(w);
        w.resize(c.window);
        for (int index : {QUICK_PAGE, EV_PAGE}) {
            w._sidebar->setCurrentRow(index);
            settle();
            EXPECT_EQ(page_scroll_area(w, index)->horizontalScrollBar()->maximum(), 0)
                << "page " << index << " at " << c.window.width();
        }
        EXPECT_EQ(w.quick_optimization_page->results_beside_settings(), c.one_row) << c.window.width();
        EXPECT_EQ(w.expectation_value_page->settings_compact(), !c.one_row) << c.window.width();
        EXPECT_EQ(w.expectation_value_page->figures_compact(), !c.one_row) << c.window.width();
        // Beside means side by side at the same height, below means under the settings.
        QuickOptimizationPage* quick = w.quick_optimization_page;
        const auto on_page = [quick](QWidget* tile) { return QRect(tile->mapTo(quick, QPoint(0, 0)), tile->size()); };
        const QRect settings = on_page(quick->settings_tile());
        const QRect results = on_page(quick->results_tile());
        if (c.one_row) {
            EXPECT_GT(results.left(), settings.right());
        } else {
            EXPECT_GT(results.top(), settings.bottom());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PageFitTest, ::testing::Values("en", "de"));

}  // namespace
