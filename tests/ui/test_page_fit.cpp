// SPDX-License-Identifier: GPL-3.0-or-later
// Every page with results at the window's opening size (1400 × 800) and at 1280 × 720, in both
// languages, in a window that builds its pages after its first frame as the program's does: nothing needs a horizontal scroll bar, no caption, value, field or list line is cut,
// the options table shows Ticker to Ann. Return, the positions and roll tables every column, and
// a page looks the same on its first visit as on a later one.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>

#include <functional>
#include <string>

#include "core/model/setting_ranges.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/fit_checks.h"
#include "ui/charts/portfolio_pareto_chart.h"
#include "app/startup.h"
#include "ui/main_window.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/pages/positions_page.h"
#include "ui/pages/window_state.h"
#include "ui/qt_translations.h"
#include "ui/quick/quick_fixtures.h"
#include "ui/style_sheet.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/window_menus.h"
#include "ui/window_parts.h"
#include "ui/window_runs.h"

using namespace velmora;
using velmora::test::Faults;
using velmora::test::language_action;
using velmora::test::Leg;
using velmora::test::make_quick_portfolio;

namespace {

constexpr int QUICK_PAGE = 0;
constexpr int PORTFOLIO_PAGE = 1;
constexpr int EV_PAGE = 2;
constexpr int POSITIONS_PAGE = 3;
constexpr int PAGE_COUNT = 4;
constexpr int RUN_WAIT_MS = 120000;
// The fewest paths the expected-value page allows: enough for every figure, quick under the sanitizers.
constexpr int FEW_PATHS = 2000;
const QSize OPENING_SIZE(1400, 800);
const QSize SMALL_SIZE(1280, 720);
const QSize LARGE_SIZE(1920, 1080);
// What the program sets before its sheet (main.cpp).
const char* const PROGRAM_FONT = "Segoe UI";
constexpr int PROGRAM_FONT_SIZE = 10;

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QScrollArea* page_scroll_area(MainWindow& w, int index) {
    QWidget* page = test::stacked_pages(&w)->widget(index);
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

std::string listed(const Faults& faults) {
    std::string out;
    for (const std::string& f : faults) out += "\n  " + f;
    return out;
}

struct FitCase {
    const char* language;
    QSize window;
};

std::string case_name(const ::testing::TestParamInfo<FitCase>& info) {
    return std::string(info.param.language) + "_" + std::to_string(info.param.window.width());
}

class PageFitTest : public ::testing::TestWithParam<FitCase> {
protected:
    // The program's own start: its font, its sheet, then its style around the sheet.
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
        saved_font_ = QApplication::font();
        saved_style_ = QApplication::style()->name();
        QApplication::setFont(QFont(PROGRAM_FONT, PROGRAM_FONT_SIZE));
        qApp->setStyleSheet(builtin_style_sheet());
        QApplication::setStyle(new InstantTooltipStyle(saved_style_));
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(saved_style_);
        QApplication::setFont(saved_font_);
        i18n::set_language("en");
        apply_qt_translations("en");  // the menu switch installs Qt's catalogue too
    }

    // Results on all three pages: the quick optimization's three places, a scan and an
    // optimization on the portfolio page with a front-1 portfolio chosen, and an expected value.
    void show_results(MainWindow& w) {
        w.resize(GetParam().window);
        w.show();
        ASSERT_TRUE(wait_until([&] { return test::portfolio_page(&w) && test::ev_page(&w); }, RUN_WAIT_MS));
        settle();
        test::test_mode_action(&w)->setChecked(true);
        // Both caps on quoted contracts at their widest figure.
        test::quick_max_contracts(&w)->setValue(setting::MAX_CONTRACTS.max);
        test::scanner_input<IntStepperInput>(test::portfolio_page(&w), "max_contracts")
            ->setValue(setting::MAX_CONTRACTS.max);
        test::quick_page(&w)->display_results(
            wide_results(), {{"return", 1.0 / 3}, {"profit_probability", 1.0 / 3}, {"diversification", 1.0 / 3}});

        ASSERT_TRUE(test::scan_and_optimize(w, 2));
        faults_after_runs_ = faults_in_sight(w, PORTFOLIO_PAGE);
        ASSERT_TRUE(test::calculate_expected_value(w, FEW_PATHS));
        // The test book, with the put that has the most rolls chosen.
        ASSERT_TRUE(test::load_test_book(w));
        QTableView* positions = test::positions_table(test::positions_page(&w));
        std::size_t most_rolls = 0;
        for (int row = 0; row < positions->model()->rowCount(); ++row) {
            const BookPositionPtr& p = w.state()->account_book()->positions[std::size_t(row)];
            if (p->rolls.size() <= most_rolls) continue;
            most_rolls = p->rolls.size();
            positions->selectRow(row);
        }
        ASSERT_GT(most_rolls, 0u);

        if (QString(GetParam().language) == "de") language_action(w, "Deutsch")->trigger();
        // The portfolio with the most options, so that the lists and figures are at their widest.
        OptimizedPortfolioPtr widest;
        for (const auto& p : w.state()->optimized_portfolios())
            if (p->pareto_rank == 1 && (!widest || p->positions.size() > widest->positions.size())) widest = p;
        ASSERT_TRUE(widest);
        emit test::portfolio_chart(test::portfolio_page(&w))->portfolio_clicked(PortfolioSelection{widest});
        settle();
    }

    // Shows the page and returns everything cut on it.
    Faults faults_on(MainWindow& w, int index) {
        test::sidebar(&w)->setCurrentRow(index);
        return faults_in_sight(w, index);
    }
    // The same for the page on screen, as the user sees it right after a run, without leaving it.
    Faults faults_in_sight(MainWindow& w, int index) {
        settle();
        QScrollArea* area = page_scroll_area(w, index);
        if (!area) return {"page without a scroll area"};
        Faults faults = test::cut_texts(area->widget(), area->viewport());
        for (const Faults& more : {test::cut_fields(area->widget()), test::squeezed_parts(area->widget())})
            faults.insert(faults.end(), more.begin(), more.end());
        if (area->horizontalScrollBar()->maximum() > 0)
            faults.push_back("the page scrolls sideways: content needs " +
                             std::to_string(area->widget()->minimumSizeHint().width()) + " px, view has " +
                             std::to_string(area->viewport()->width()));
        return faults;
    }

    // Page 1 as the scan and the optimization left it.
    Faults faults_after_runs_;

    void every_page_with_results_reads_whole() {
        MainWindow w(nullptr, MainWindow::PageConstruction::AfterFirstFrame);
        show_results(w);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(faults_after_runs_.empty()) << "page 1 right after its runs:" << listed(faults_after_runs_);
        for (int index : {QUICK_PAGE, PORTFOLIO_PAGE, EV_PAGE, POSITIONS_PAGE}) {
            const Faults faults = faults_on(w, index);
            EXPECT_TRUE(faults.empty()) << "page " << index << ":" << listed(faults);
        }
        // The options table's first eight columns in sight, the detail view beside or below them.
        test::sidebar(&w)->setCurrentRow(PORTFOLIO_PAGE);
        settle();
        const Faults hidden =
            test::hidden_columns(page_scroll_area(w, PORTFOLIO_PAGE)->widget(), PortfolioTableModel::ANN_RETURN);
        EXPECT_TRUE(hidden.empty()) << listed(hidden);
        // Every column of the book and of the chosen put's rolls.
        test::sidebar(&w)->setCurrentRow(POSITIONS_PAGE);
        settle();
        for (QTableView* table : {test::positions_table(&w), test::rolls_table(&w)}) {
            const Faults cut = test::hidden_table_columns(table);
            EXPECT_TRUE(cut.empty()) << listed(cut);
        }
    }

private:
    QFont saved_font_;
    QString saved_style_;
};

TEST_P(PageFitTest, EveryPageWithResultsReadsWhole) { every_page_with_results_reads_whole(); }

// At this size the tiles rearrange (two rows, one above the other); where the window is wide
// enough they keep their one-row arrangements, and come back to the narrow ones.
TEST_P(PageFitTest, RowsRearrangeOnlyWhenTooNarrow) {
    MainWindow w(nullptr, MainWindow::PageConstruction::AfterFirstFrame);
    show_results(w);
    if (HasFatalFailure()) return;
    for (const bool wide : {true, false}) {
        w.resize(wide ? QSize(3000, 900) : GetParam().window);
        for (int index : {QUICK_PAGE, PORTFOLIO_PAGE, EV_PAGE, POSITIONS_PAGE}) {
            test::sidebar(&w)->setCurrentRow(index);
            settle();
            EXPECT_EQ(page_scroll_area(w, index)->horizontalScrollBar()->maximum(), 0)
                << "page " << index << (wide ? " wide" : " narrow");
        }
        // The chosen put's rolls beside its three values wherever there is room.
        if (wide) {
            EXPECT_TRUE(test::positions_page(&w)->detail_side_by_side());
        }
        EXPECT_EQ(test::quick_page(&w)->results_beside_settings(), wide);
        EXPECT_EQ(test::ev_page(&w)->settings_compact(), !wide);
        EXPECT_EQ(test::ev_page(&w)->figures_compact(), !wide);
        EXPECT_EQ(test::portfolio_page(&w)->lower_tiles_stacked(), !wide);
        // Beside means side by side at the same height, below means under the settings.
        QuickOptimizationPage* quick = test::quick_page(&w);
        const auto on_page = [quick](QWidget* tile) { return QRect(tile->mapTo(quick, QPoint(0, 0)), tile->size()); };
        const QRect settings = on_page(quick->settings_tile());
        const QRect results = on_page(quick->results_tile());
        if (wide) {
            EXPECT_GT(results.left(), settings.right());
        } else {
            EXPECT_GT(results.top(), settings.bottom());
        }
    }
}

// The first visit of a page lays it out as every later one: nothing is squashed by sizes taken
// before the page had settled.
TEST_P(PageFitTest, FirstVisitLooksLikeALaterVisit) {
    MainWindow w(nullptr, MainWindow::PageConstruction::AfterFirstFrame);
    w.resize(GetParam().window);
    if (QString(GetParam().language) == "de") language_action(w, "Deutsch")->trigger();
    w.show();
    ASSERT_TRUE(wait_until([&] { return test::portfolio_page(&w) && test::ev_page(&w); }, RUN_WAIT_MS));
    settle();
    for (int index : {EV_PAGE, PORTFOLIO_PAGE, QUICK_PAGE, POSITIONS_PAGE}) {
        test::sidebar(&w)->setCurrentRow(index);
        settle();
        QWidget* page = page_scroll_area(w, index)->widget();
        const QMap<QString, QRect> first = test::layout_snapshot(page);
        const Faults faults = faults_on(w, index);
        EXPECT_TRUE(faults.empty()) << "first visit of page " << index << ":" << listed(faults);
        test::sidebar(&w)->setCurrentRow((index + 1) % PAGE_COUNT);
        settle();
        test::sidebar(&w)->setCurrentRow(index);
        settle();
        const QMap<QString, QRect> later = test::layout_snapshot(page);
        int differences = 0;
        for (auto it = later.begin(); it != later.end(); ++it) {
            const QRect was = first.value(it.key());
            if (was == it.value() || ++differences > 5) continue;
            ADD_FAILURE() << "page " << index << ": " << it.key().toStdString() << " at (" << was.x() << ", " << was.y()
                          << ") " << was.width() << "x" << was.height() << " on the first visit, (" << it.value().x()
                          << ", " << it.value().y() << ") " << it.value().width() << "x" << it.value().height()
                          << " later";
        }
        EXPECT_EQ(first.size(), later.size()) << "page " << index;
    }
}

// The field check itself: a field narrower than its text is found, a wide one is not.
TEST(FitChecks, AFieldNarrowerThanItsTextIsFound) {
    QWidget holder;
    auto* edit = new QLineEdit("$ 50000.00", &holder);
    holder.resize(400, 60);
    holder.show();
    for (const int width : {60, 300}) {
        edit->resize(width, 30);
        settle();
        EXPECT_EQ(test::shows_whole_text(edit), width == 300) << width;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PageFitTest,
                         ::testing::Values(FitCase{"en", OPENING_SIZE}, FitCase{"de", OPENING_SIZE},
                                           FitCase{"en", SMALL_SIZE}, FitCase{"de", SMALL_SIZE}),
                         case_name);

// A large screen: wide enough for every one-row arrangement, and its texts read as sentences.
class WidePageFitTest : public PageFitTest {};

TEST_P(WidePageFitTest, EveryPageWithResultsReadsWhole) { every_page_with_results_reads_whole(); }

INSTANTIATE_TEST_SUITE_P(Languages, WidePageFitTest,
                         ::testing::Values(FitCase{"en", LARGE_SIZE}, FitCase{"de", LARGE_SIZE}), case_name);

}  // namespace
