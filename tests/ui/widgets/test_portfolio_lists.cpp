// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "widget_fixtures.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives two list widgets through their public calls and through synthetic mouse and context-menu
// events, then compares line texts, item data and emitted signals. The record behind a line
// travels in the item's Qt::UserRole, so the tests check both what a line says and which shared
// record it stands for. The helpers read the lines back, operate the popup menu and build ranked
// portfolios. Tests that click or measure geometry first show the widget and wait until it is
// exposed. Programmatic selection and loading are expected to stay silent, while clicks emit.
class PortfolioListTest : public LanguageTest {};
class OptimizedListTest : public LanguageTest {};

// Reads the lines from top to bottom, so one comparison with an expected list covers their count,
// order and wording together.
QStringList texts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// Returns the menu's entry texts, or an empty list when no menu opened. The zero timer is queued
// before the event is sent because a menu that runs its own event loop blocks sendEvent until
// something closes it; the timer fires inside that loop and does so.
QStringList context_menu(QListWidget& list, QPoint viewport_point, bool choose) {
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) entries << a->text();
        // Triggering an action from code does not close the popup, so the close that follows is
        // needed in both modes.
        if (choose && !menu->actions().isEmpty()) menu->actions().first()->trigger();
        menu->close();
    });
    // The event carries the same point twice, in viewport and in screen coordinates, and goes to
    // the viewport, whose coordinates the item rectangles use too.
    QContextMenuEvent event(QContextMenuEvent::Mouse, viewport_point, list.viewport()->mapToGlobal(viewport_point));
    QApplication::sendEvent(list.viewport(), &event);
    // If no menu blocked above, the timer is still pending. It has to run before this function
    // returns, because its lambda refers to local variables.
    QCoreApplication::processEvents();
    return entries;
}

// Builds a portfolio with one position. Only rank 1 sets is_pareto, and the position's ticker is
// the first two characters of the name, so "Front 1 - 1" gives "Fr".
OptimizedPortfolioPtr portfolio(const std::string& name, int rank, double aroc, double total_delta) {
    auto p = std::make_shared<OptimizedPortfolio>();
    p->name = name;
    p->pareto_rank = rank;
    p->is_pareto = rank == 1;
    p->annualized_return_on_capital = aroc;
    p->total_delta = total_delta;
    p->positions = {make_test_position({.ticker = name.substr(0, 2)})};
    return p;
}

}  // namespace

TEST_F(PortfolioListTest, LinesMatchingAndUpdates) {
    PortfolioListWidget list;
    // Kept in a named pointer because its contract count is changed later, after the widget has
    // received it.
    const auto ko = make_test_position({.ticker = "KO", .strike = 60.0, .expiry = ymd(2026, 3, 20)}, 2);
    const auto jnj = make_test_position({.ticker = "JNJ", .strike = 152.5, .expiry = ymd(2026, 4, 17)}, 1);
    const auto msft = make_test_position({.ticker = "MSFT", .strike = 1234.5, .expiry = ymd(2026, 1, 2)}, 10);
    for (const auto& p : {ko, jnj, msft}) list.add_position(p);
    // The expiries are March, April and January, so this also shows that lines keep the order of
    // insertion and are not sorted by date. Strikes have one decimal: 60.0, 152.5.
    EXPECT_EQ(texts(list), (QStringList{"KO 2026-03-20 60.0 × 2", "JNJ 2026-04-17 152.5 × 1", "MSFT 2026-01-02 1234.5 × 10"}));
    // Shared pointers compare by address, so the item must hold the very record that was added.
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).value<PositionPtr>(), jnj);

    // The same option as a second record gives a second line.
    list.add_position(make_test_position({.ticker = "KO", .strike = 60.0, .expiry = ymd(2026, 3, 20)}, 5));
    EXPECT_EQ(list.count(), 4);

    // The caller may change its copy of the list without touching the widget's.
    auto copy = list.get_positions();
    copy.clear();
    EXPECT_EQ(list.get_positions().size(), 4u);

    // Raising the contracts of a listed position and refreshing rewrites its line only.
    ko->contracts = 3;
    list.refresh_position_display(ko);
    EXPECT_EQ(list.item(0)->text(), "KO 2026-03-20 60.0 × 3");
    // This line has the same ticker, strike and expiry as the refreshed one. That it still reads 5
    // shows that refreshing goes by record, not by contract.
    EXPECT_EQ(list.item(3)->text(), "KO 2026-03-20 60.0 × 5");
    // Refreshing a record that is not listed must not add a line.
    list.refresh_position_display(make_test_position({.ticker = "T"}));
    EXPECT_EQ(list.count(), 4);

    list.clear_positions();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.get_positions().empty());
}

// Each case removes by a probe that is a separate record. Ticker, strike, expiry and type must all
// agree for a line to go; if one differs, all three lines stay.
TEST_F(PortfolioListTest, RemoveTakesTheFirstLineOfTheSameContract) {
    struct Case { const char* name; OptionSpec probe; const char* type; QStringList remaining; };
    const OptionSpec ko{.ticker = "KO", .strike = 60.0, .expiry = ymd(2026, 3, 20)};
    const Case cases[] = {
        {"same contract, other record and count", ko, "put", {"T 2026-03-20 20.0 × 1", "KO 2026-03-20 60.0 × 4"}},
        {"other strike", {.ticker = "KO", .strike = 62.5, .expiry = ymd(2026, 3, 20)}, "put",
         {"KO 2026-03-20 60.0 × 2", "T 2026-03-20 20.0 × 1", "KO 2026-03-20 60.0 × 4"}},
        {"other expiry", {.ticker = "KO", .strike = 60.0, .expiry = ymd(2026, 3, 27)}, "put",
         {"KO 2026-03-20 60.0 × 2", "T 2026-03-20 20.0 × 1", "KO 2026-03-20 60.0 × 4"}},
        {"other type", ko, "call", {"KO 2026-03-20 60.0 × 2", "T 2026-03-20 20.0 × 1", "KO 2026-03-20 60.0 × 4"}},
    };
    for (const auto& c : cases) {
        PortfolioListWidget list;
        // The same contract goes in at rows 0 and 2 with another between them. Taking the first
        // match leaves T and KO × 4, which differs from taking the last match or both.
        list.add_position(make_test_position(ko, 2));
        list.add_position(make_test_position({.ticker = "T", .strike = 20.0, .expiry = ymd(2026, 3, 20)}));
        list.add_position(make_test_position(ko, 4));
        // Nine contracts match neither the 2 nor the 4 in the list, so a removal cannot come from
        // an equal count.
        auto probe = make_test_position(c.probe, 9);
        probe->option->option_type = c.type;
        probe->option->delta = -0.3;  // other fields do not matter
        list.remove_position(probe);
        EXPECT_EQ(texts(list), c.remaining) << c.name;
        // Stops here on a size mismatch, since the loop below indexes the position list by row
        // number.
        ASSERT_EQ(list.get_positions().size(), static_cast<std::size_t>(list.count())) << c.name;
        // After a removal, row i and position i must still be the same record, or later lookups by
        // row would return a neighbour.
        for (int i = 0; i < list.count(); ++i)
            EXPECT_EQ(list.item(i)->data(Qt::UserRole).value<PositionPtr>(), list.get_positions()[i]) << c.name;
    }
}

TEST_F(PortfolioListTest, HighlightClickAndContextMenu) {
    PortfolioListWidget list;
    // Thirty lines would fit into 200 pixels only at under 7 pixels each, so row 15 cannot be
    // centred without scrolling.
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    std::vector<PositionPtr> positions;
    // The strikes run from 40 to 69 and the row is the strike minus 40. Strike 55 is therefore row
    // 15, and 99.5 matches nothing.
    for (int i = 0; i < 30; ++i) {
        positions.push_back(make_test_position({.ticker = "KO", .strike = 40.0 + i}));
        list.add_position(positions.back());
    }

    // An equal contract in another record finds its line; the list scrolls it to the middle.
    list.highlight_position(make_test_position({.ticker = "KO", .strike = 55.0}, 7));
    EXPECT_EQ(list.currentRow(), 15);
    EXPECT_TRUE(list.item(15)->isSelected());
    // Measured after the scroll and reused for the click and the menus below, so nothing between
    // them may scroll the list.
    const QRect rect = list.visualItemRect(list.item(15));
    // The centre may be off by up to one row height, which leaves room for scroll positions that
    // do not hit the middle exactly.
    EXPECT_LE(std::abs(rect.center().y() - list.viewport()->height() / 2), rect.height());
    // A contract not listed clears the selection.
    list.highlight_position(make_test_position({.ticker = "KO", .strike = 99.5}));
    EXPECT_TRUE(list.selectedItems().isEmpty());

    // Attached after the highlight calls, so the one expected signal can only come from the click.
    QSignalSpy selected(&list, &PortfolioListWidget::position_selected);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().front().value<PositionPtr>(), positions[15]);

    QSignalSpy remove(&list, &PortfolioListWidget::position_remove_requested);
    // The language changes without a retranslate call, so the entry's text has to be looked up by
    // the time the menu opens.
    for (const auto& [lang, entry] : {std::pair{"en", "Remove"}, std::pair{"de", "Entfernen"}}) {
        i18n::set_language(lang);
        remove.clear();
        EXPECT_EQ(context_menu(list, rect.center(), true), QStringList{entry});
        ASSERT_EQ(remove.size(), 1);
        EXPECT_EQ(remove.front().front().value<PositionPtr>(), positions[15]);
    }
    // The page removes; the list itself does not.
    EXPECT_EQ(list.count(), 30);

    // Closing the menu removes nothing; empty space shows no menu.
    remove.clear();
    EXPECT_EQ(context_menu(list, rect.center(), false).size(), 1);
    // With one line left, the lower part of the viewport is empty. With thirty lines the point
    // used below would hit a row.
    list.clear_positions();
    list.add_position(positions[0]);
    EXPECT_TRUE(context_menu(list, QPoint(10, list.viewport()->height() - 5), true).isEmpty());
    // The spy was last cleared before the menu was closed unused, so this covers both that step
    // and the empty space.
    EXPECT_EQ(remove.size(), 0);
}

TEST_F(OptimizedListTest, StartsWithTheCustomEntryOnly) {
    OptimizedPortfolioListWidget list;
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "⬛ Custom Portfolio");
    // The custom entry stores a string in the role where portfolio entries store their pointer;
    // this is how the two kinds can be told apart.
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toString(), "custom");
    EXPECT_EQ(list.item(0)->background().color(), QColor("#f8f9fa"));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(std::holds_alternative<CustomPortfolioChoice>(*list.get_selected_portfolio()));
    // Without results a language switch renews the text only.
    i18n::set_language("de");
    list.retranslate_ui();
    EXPECT_EQ(texts(list), QStringList{"⬛ Eigenes Portfolio"});
}

// Fronts come in ascending rank, and within a front the higher return comes first. The portfolios
// are handed over out of that order, as c, a, unranked, b, d, so the widget has to do the grouping
// and sorting.
TEST_F(OptimizedListTest, FrontsHeadersOrderAndRecommendation) {
    const auto a = portfolio("Front 1 - 1", 1, 0.184, -1.25);
    // 2.125 is exact in binary and lies midway between two decimals. The expected text is 2.12,
    // the even neighbour, where rounding half up would give 2.13. The sum is shown without its
    // sign.
    const auto b = portfolio("Front 1 - 2", 1, 0.2049, -2.125);
    const auto c = portfolio("Front 3 - 1", 3, 0.10, -0.5);
    const auto d = portfolio("Front 1 - 3", 1, 0.184, 0.0);     // same return as a: stays after it
    const auto unranked = portfolio("Custom", 0, 0.5, -1.0);   // no front: not listed
    const auto recommended_copy = std::make_shared<OptimizedPortfolio>(*a);  // equal, not the same record

    struct Case {
        const char* name;
        OptimizedPortfolioPtr recommended;
        QStringList lines;
    };
    const Case cases[] = {
        {"with recommendation", recommended_copy,
         {"⬛ Custom Portfolio", "── Front 1 (3) ⭐ Recommendation ──", "  Front 1 - 2: 20.5% | Δ-Summe=2.12",
          "⭐   Front 1 - 1: 18.4% | Δ-Summe=1.25", "  Front 1 - 3: 18.4% | Δ-Summe=0.00", "── Front 3 (1) ──",
          "  Front 3 - 1: 10.0% | Δ-Summe=0.50"}},
        {"without recommendation", nullptr,
         {"⬛ Custom Portfolio", "── Front 1 (3) ──", "  Front 1 - 2: 20.5% | Δ-Summe=2.12",
          "  Front 1 - 1: 18.4% | Δ-Summe=1.25", "  Front 1 - 3: 18.4% | Δ-Summe=0.00", "── Front 3 (1) ──",
          "  Front 3 - 1: 10.0% | Δ-Summe=0.50"}},
    };
    for (const auto& cs : cases) {
        OptimizedPortfolioListWidget list;
        QSignalSpy emitted(&list, &OptimizedPortfolioListWidget::portfolio_selected);
        list.setCurrentRow(2);
        list.set_optimized_portfolios({c, a, unranked, b, d}, cs.recommended);
        EXPECT_EQ(texts(list), cs.lines) << cs.name;
        EXPECT_EQ(list.currentRow(), 0) << cs.name;
        // Filling the list must not be reported as a choice of a portfolio.
        EXPECT_TRUE(emitted.isEmpty()) << cs.name;

        struct Look { int row; QColor background; bool header; OptimizedPortfolioPtr data; };
        // Row 3 is the only row whose colour differs between the two cases: the recommendation
        // colour replaces that of front 1. Row 2, in the same front, keeps its own.
        const QColor front1_or_star = cs.recommended ? QColor("#d1ecf1") : QColor("#e7f3f8");
        const Look looks[] = {
            {1, QColor("#f8f9fa"), true, nullptr}, {2, QColor("#e7f3f8"), false, b}, {3, front1_or_star, false, a},
            {4, QColor("#e7f3f8"), false, d},      {5, QColor("#f8f9fa"), true, nullptr},
            {6, QColor("#f8f9fa"), false, c},
        };
        for (const auto& l : looks) {
            const QListWidgetItem* item = list.item(l.row);
            EXPECT_EQ(item->background().color(), l.background) << cs.name << " row " << l.row;
            if (l.header) {
                // Without flags a header is neither enabled nor selectable.
                EXPECT_EQ(item->flags(), Qt::NoItemFlags) << l.row;
                EXPECT_FALSE(item->data(Qt::UserRole).isValid()) << l.row;
            } else {
                // Compares addresses. Row 3 must hold a itself, although the recommendation was
                // passed as an equal copy.
                EXPECT_EQ(item->data(Qt::UserRole).value<OptimizedPortfolioPtr>(), l.data) << cs.name << " row " << l.row;
            }
        }
    }
}

TEST_F(OptimizedListTest, SelectionByValueClicksAndLanguageSwitch) {
    const auto a = portfolio("Front 1 - 1", 1, 0.184, -1.25);
    const auto b = portfolio("Front 2 - 1", 2, 0.15, -1.0);
    OptimizedPortfolioListWidget list;
    list.resize(400, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The rows are now 0 custom, 1 header of front 1, 2 portfolio a, 3 header of front 2, 4
    // portfolio b.
    list.set_optimized_portfolios({a, b}, a);
    QSignalSpy emitted(&list, &OptimizedPortfolioListWidget::portfolio_selected);

    // By value: an equal copy finds the entry; an unknown portfolio or "custom" gives the custom entry.
    list.select_portfolio(std::make_shared<OptimizedPortfolio>(*b));
    EXPECT_EQ(list.currentRow(), 4);
    EXPECT_EQ(std::get<OptimizedPortfolioPtr>(*list.get_selected_portfolio()), b);
    list.select_portfolio(portfolio("Front 1 - 9", 1, 0.3, -1.0));
    EXPECT_EQ(list.currentRow(), 0);
    list.select_portfolio(b);
    list.select_portfolio(CustomPortfolioChoice{});
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(emitted.isEmpty());
    // With no current row at all, the selection still reads as the custom portfolio.
    list.setCurrentRow(-1);
    EXPECT_TRUE(std::holds_alternative<CustomPortfolioChoice>(*list.get_selected_portfolio()));

    // Clicks tell the page; a header line never carries a portfolio.
    auto click = [&](int row) { QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                                                  list.visualItemRect(list.item(row)).center()); };
    click(2);
    click(0);
    click(1);
    // The clicks on a and on the custom entry must each emit. Whether the click on the header
    // emits is left open, but whatever follows the first two signals must carry an empty optional.
    ASSERT_GE(emitted.size(), 2);
    const auto first = emitted.at(0).front().value<std::optional<PortfolioSelection>>();
    ASSERT_TRUE(first && std::holds_alternative<OptimizedPortfolioPtr>(*first));
    EXPECT_EQ(std::get<OptimizedPortfolioPtr>(*first), a);
    const auto second = emitted.at(1).front().value<std::optional<PortfolioSelection>>();
    ASSERT_TRUE(second && std::holds_alternative<CustomPortfolioChoice>(*second));
    for (int i = 2; i < emitted.size(); ++i)
        EXPECT_FALSE(emitted.at(i).front().value<std::optional<PortfolioSelection>>().has_value());

    // A language switch with results rebuilds the list and makes the custom entry current again.
    list.select_portfolio(b);
    emitted.clear();
    i18n::set_language("de");
    list.retranslate_ui();
    EXPECT_EQ(texts(list), (QStringList{"⬛ Eigenes Portfolio", "── Front 1 (1) ⭐ Empfehlung ──",
                                        "⭐   Front 1 - 1: 18.4% | Δ-Summe=1.25", "── Front 2 (1) ──",
                                        "  Front 2 - 1: 15.0% | Δ-Summe=1.00"}));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(emitted.isEmpty());
}

TEST_F(OptimizedListTest, ManyEqualReturnsKeepTheOrderGiven) {
    // Enough entries that an unstable sort would mix them up.
    std::vector<OptimizedPortfolioPtr> list_given;
    QStringList expected = {"⬛ Custom Portfolio", "── Front 2 (40) ──"};
    // Even i gets 0.20 and odd i gets 0.10, so the expected order is the names ending in 1, 3, ...
    // 39, followed by 2, 4, ... 40.
    for (int i = 0; i < 40; ++i) {
        const double aroc = i % 2 ? 0.10 : 0.20;
        list_given.push_back(portfolio("Front 2 - " + std::to_string(i + 1), 2, aroc, -1.0));
    }
    // Comparing doubles with == works here because both sides come from the same literals. The
    // texts come from the widget's own line function, so this test is about order, not wording.
    for (double aroc : {0.20, 0.10})
        for (const auto& p : list_given)
            if (p->annualized_return_on_capital == aroc)
                expected << optimized_portfolio_line_text(*p, false);
    OptimizedPortfolioListWidget list;
    list.set_optimized_portfolios(list_given);
    EXPECT_EQ(texts(list), expected);
}

// The application sheet styles list items (corners, padding); Qt then paints items from that rule
// alone. The front and recommendation colours must still show under it, and the selection over them.
TEST_F(OptimizedListTest, ItemColoursShowUnderTheSheetsItemRule) {
    OptimizedPortfolioListWidget list;
    list.setStyleSheet("QListWidget { background-color: #ffffff; } "
                       "QListWidget::item { padding: 12px 16px; border-radius: 8px; margin: 2px 0px; color: #212529; } "
                       "QListWidget::item:selected { background-color: #124559; color: #ffffff; }");
    const auto a = portfolio("Front 1 - 1", 1, 0.184, -1.25);
    const auto b = portfolio("Front 1 - 2", 1, 0.2049, -2.125);
    list.set_optimized_portfolios({a, b}, a);
    list.resize(420, 400);
    // Selecting the custom entry keeps rows 2 and 3 unselected, so they show their own colours.
    list.setCurrentRow(0);

    // grab() renders the whole widget, while visualItemRect is relative to the viewport; the shift
    // by the viewport's position brings the two together.
    auto colour_of_row = [&](int row) {
        const QImage image = list.grab().toImage();
        const QRect rect = list.visualItemRect(list.item(row)).translated(list.viewport()->pos());
        // Far right in the row and vertically centred: background, not text.
        return QColor(image.pixel(rect.right() - 12, rect.center().y())).name();
    };
    // The 20.5% portfolio sorts above the recommended 18.4% one, so the recommendation is in row
    // 3, below the custom entry, the header and row 2.
    const int recommended_row = 3, other_row = 2;
    ASSERT_TRUE(list.item(recommended_row)->text().startsWith("⭐"));
    EXPECT_EQ(colour_of_row(recommended_row), "#d1ecf1");
    EXPECT_EQ(colour_of_row(other_row), "#e7f3f8");
    EXPECT_EQ(colour_of_row(0), "#124559") << "the selected entry shows the selection colour";
}
