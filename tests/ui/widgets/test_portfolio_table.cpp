// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QPaintEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <numeric>

#include "core/model/data_provider.h"
#include "core/support/i18n.h"
#include "ui/widgets/portfolio_table_hover_delegate.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/sortable_portfolio_proxy.h"
#include "ui/widgets/table_csv.h"
#include "widget_fixtures.h"

using namespace velmora;
using namespace velmora::test;
using Col = PortfolioTableModel::Column;

namespace {

// Five options with ties in several columns and the awkward cells: a zero premium, missing
// delta / DTE / return, a "Letzte" source, an empty source.
PortfolioPtr table_fixture() {
    auto p = std::make_shared<Portfolio>();
    p->positions = {
        make_test_position({.ticker = "KO", .strike = 60.0, .expiry = ymd(2026, 3, 20), .premium = 1.2,
                            .delta = -0.25, .dte = 30, .ret = 0.1234}, 1, true),
        make_test_position({.ticker = "MSFT", .strike = 400.0, .expiry = ymd(2026, 2, 20), .premium = 0.0,
                            .source = "Letzte"}),
        make_test_position({.ticker = "INTC", .strike = 30.0, .expiry = ymd(2026, 3, 20), .premium = 0.5,
                            .delta = -0.10, .dte = 30, .ret = 0.08, .source = "Live"}, 1, true),
        make_test_position({.ticker = "KO", .strike = 152.5, .expiry = ymd(2026, 1, 16), .premium = 2.0,
                            .delta = -0.40, .dte = 7, .ret = 0.35, .source = ""}),
        make_test_position({.ticker = "T", .strike = 20.0, .expiry = ymd(2026, 3, 20), .premium = 0.3,
                            .delta = -0.25, .dte = 30, .ret = 0.1234}),
    };
    // The screening figures on three rows, absent on the others; ties and a near-certainty included.
    struct Figures { std::size_t row; double break_even, cushion, otm, touch, move, rank, pct; };
    const Figures figures[] = {
        {0, 58.8, 0.0691, 0.78, 0.412, 4.567, 45.25, 61.0},
        {2, 29.5, 0.1234, 0.99996, 0.0004, 2.0, 80.0, 61.0},
        {4, 19.7, -0.015, 0.45, 0.95, 1.234, 12.5, 8.75},
    };
    for (const Figures& f : figures) {
        Option& o = *p->positions[f.row]->option;
        o.break_even = f.break_even;
        o.cushion = f.cushion;
        o.prob_otm = f.otm;
        o.prob_touch = f.touch;
        o.expected_move = f.move;
        o.iv_rank = f.rank;
        o.iv_percentile = f.pct;
    }
    return p;
}

PortfolioPtr synthetic_set() {
    auto p = std::make_shared<Portfolio>();
    for (auto& o : get_pareto_test_options(ymd(2026, 1, 5))) p->positions.push_back(make_position(o, 1));
    // A few marks and a few "Letzte" sources, so that those columns have ties of both kinds.
    for (std::size_t i = 0; i < p->positions.size(); i += 7) p->positions[i]->is_pareto = true;
    // The steps of 5 and 7 overlap only at every 35th row, so marks and sources do not form the
    // same groups.
    for (std::size_t i = 0; i < p->positions.size(); i += 5) p->positions[i]->option->data_source = "Letzte";
    return p;
}

// Source rows in view order.
std::vector<int> view_order(const PortfolioTableWidget& w) {
    std::vector<int> rows;
    // Reads the proxy and not the view, so the order is available without showing the widget.
    for (int r = 0; r < w.proxy()->rowCount(); ++r)
        rows.push_back(w.proxy()->mapToSource(w.proxy()->index(r, 0)).row());
    return rows;
}

std::vector<int> selected_view_rows(const PortfolioTableWidget& w) {
    std::vector<int> rows;
    for (const QModelIndex& i : w.table_view->selectionModel()->selectedRows()) rows.push_back(i.row());
    // The selection model promises no order for its rows, so they are sorted to make comparisons
    // stable.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Takes a source row, so the result does not depend on the current sort. The text goes through the
// view's delegate, which is where a number such as the strike becomes text.
QString shown_text(const PortfolioTableWidget& w, int source_row, int column) {
    const QModelIndex i = w.source_model()->index(source_row, column);
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(w.table_view->itemDelegate());
    // The default locale is passed on purpose: under a German default a delegate that followed it
    // would write 152,5.
    return delegate ? delegate->displayText(i.data(), QLocale()) : QString("no delegate");
}

// The point is in viewport coordinates and only useful while the cell is laid out and visible.
QPoint cell_center(const PortfolioTableWidget& w, int view_row, int column) {
    return w.table_view->visualRect(w.proxy()->index(view_row, column)).center();
}

// Sends a right-click to the viewport; if a menu opens, records its entries and, when `choose`,
// triggers the first. Returns the entries (empty when no menu opened).
QStringList context_menu(QAbstractItemView* view, QPoint viewport_point, bool choose) {
    QStringList entries;
    // Queued before the event goes out, so that it can also run inside the menu's own event loop
    // while sendEvent has not returned.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) entries << a->text();
        if (choose && !menu->actions().isEmpty()) menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, viewport_point, view->viewport()->mapToGlobal(viewport_point));
    QApplication::sendEvent(view->viewport(), &event);
    // Runs the callback if no menu loop has, before the locals it refers to go out of scope.
    QCoreApplication::processEvents();
    return entries;
}

class PortfolioTableTest : public LanguageTest {};

}  // namespace

TEST_F(PortfolioTableTest, CellTextsAndHeadersInBothLanguages) {
    // The German locale must not leak into the numbers.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PortfolioTableWidget w;
    w.load_portfolio(table_fixture());

    struct Case { int row; std::vector<QString> cells; };
    const Case cases[] = {
        {0, {"KO", "put", "60", "2026-03-20", "1.20", "-0.2500", "30", "12.34%", "★", "Live",
             "58.80", "6.9%", "78.0%", "41.2%", "4.57", "45.2", "61.0"}},
        {1, {"MSFT", "put", "400", "2026-02-20", "", "", "", "", "", "Letzte", "", "", "", "", "", "", ""}},
        {2, {"INTC", "put", "30", "2026-03-20", "0.50", "-0.1000", "30", "8.00%", "★", "Live",
             "29.50", "12.3%", "> 99.9%", "< 0.1%", "2.00", "80.0", "61.0"}},
        {3, {"KO", "put", "152.5", "2026-01-16", "2.00", "-0.4000", "7", "35.00%", "", "Live", "", "", "", "", "", "",
             ""}},
        {4, {"T", "put", "20", "2026-03-20", "0.30", "-0.2500", "30", "12.34%", "", "Live",
             "19.70", "-1.5%", "45.0%", "95.0%", "1.23", "12.5", "8.8"}},
    };
    for (const auto& c : cases)
        for (int col = 0; col < Col::COLUMN_COUNT; ++col)
            EXPECT_EQ(shown_text(w, c.row, col), c.cells[static_cast<std::size_t>(col)]) << "row " << c.row << " col " << col;
    // The strike is handed over as a number, not as text.
    EXPECT_EQ(w.source_model()->index(3, Col::STRIKE).data().typeId(), QMetaType::Double);

    const QStringList english = {"Ticker", "Type", "Strike", "Expiry", "Premium", "Delta", "DTE", "Ann. Return",
                                 "Pareto", "Source", "Break-even", "Cushion %", "P(OTM)", "P(touch)", "Exp. move",
                                 "IV rank", "IV pct."};
    const QStringList german = {"Ticker", "Typ", "Strike", "Verfall", "Prämie", "Delta", "DTE", "Rendite p.a.",
                                "Pareto", "Quelle", "Break-even", "Puffer %", "P(OTM)", "P(Berührung)",
                                "Erw. Bewegung", "IV-Rank", "IV-Perz."};
    QSignalSpy header_changed(w.source_model(), &QAbstractItemModel::headerDataChanged);
    for (const auto& [lang, headers] : {std::pair{"en", english}, std::pair{"de", german}}) {
        i18n::set_language(lang);
        w.retranslate_ui();
        for (int col = 0; col < Col::COLUMN_COUNT; ++col) {
            EXPECT_EQ(w.table_view->model()->headerData(col, Qt::Horizontal).toString(), headers[col]) << lang;
            // Every header text fits its column.
            const QHeaderView* header = w.table_view->horizontalHeader();
            EXPECT_GE(header->sectionSize(col), header->sectionSizeHint(col)) << lang << " column " << col;
        }
    }
    EXPECT_EQ(header_changed.size(), 2);
    QLocale::setDefault(saved);

    const auto* model = w.source_model();
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(Col::COLUMN_COUNT, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->index(0, 0).data(Qt::TextAlignmentRole).isValid());
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable);
}

// With every number in the language shown, the screening cells take the German notation on
// screen while the file's text (Export CSV) keeps the English one.
TEST_F(PortfolioTableTest, OneLanguageWritesTheScreeningCellsInGermanAndTheFileInEnglish) {
    i18n::set_language("de");
    i18n::set_one_language(true);
    PortfolioTableWidget w;
    w.load_portfolio(table_fixture());
    const auto* model = w.source_model();
    struct Case { int row; int column; QString screen; QString file; };
    const Case cases[] = {
        {0, Col::BREAK_EVEN, "58,80", "58.80"},     {0, Col::CUSHION, "6,9%", "6.9%"},
        {0, Col::PROB_OTM, "78,0%", "78.0%"},       {2, Col::PROB_OTM, "> 99,9%", "> 99.9%"},
        {2, Col::PROB_TOUCH, "< 0,1%", "< 0.1%"},   {0, Col::EXPECTED_MOVE, "4,57", "4.57"},
        {0, Col::IV_RANK, "45,2", "45.2"},          {4, Col::IV_PERCENTILE, "8,8", "8.8"},
        {1, Col::BREAK_EVEN, "", ""},
    };
    for (const Case& c : cases) {
        const QModelIndex index = model->index(c.row, c.column);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.screen) << "row " << c.row << " col " << c.column;
        EXPECT_EQ(index.data(ui::FILE_TEXT_ROLE).toString(), c.file) << "row " << c.row << " col " << c.column;
    }
    i18n::set_one_language(false);
    EXPECT_EQ(model->index(0, Col::CUSHION).data(Qt::DisplayRole).toString(), "6.9%");
}

TEST_F(PortfolioTableTest, SortsByTheValuesAndKeepsPortfolioOrderForTies) {
    struct Case { Col column; std::vector<int> ascending; std::vector<int> descending; };
    const Case cases[] = {
        {Col::TICKER, {2, 0, 3, 1, 4}, {4, 1, 0, 3, 2}},
        {Col::TYPE, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {Col::STRIKE, {4, 2, 0, 3, 1}, {1, 3, 0, 2, 4}},
        {Col::EXPIRY, {3, 1, 0, 2, 4}, {0, 2, 4, 1, 3}},
        {Col::PREMIUM, {1, 4, 2, 0, 3}, {3, 0, 2, 4, 1}},     // the empty zero premium as 0
        {Col::DELTA, {3, 0, 4, 2, 1}, {1, 2, 0, 4, 3}},       // a missing delta as 0, signed
        {Col::DTE, {1, 3, 0, 2, 4}, {0, 2, 4, 3, 1}},
        {Col::ANN_RETURN, {1, 2, 0, 4, 3}, {3, 0, 4, 2, 1}},  // 8.00% before 12.34%: numbers, not texts
        {Col::PARETO, {1, 3, 4, 0, 2}, {0, 2, 1, 3, 4}},
        {Col::SOURCE, {1, 0, 2, 3, 4}, {0, 2, 3, 4, 1}},      // "Letzte" before "Live"; empty reads "Live"
        // Absent figures as 0, like the columns before them.
        {Col::BREAK_EVEN, {1, 3, 4, 2, 0}, {0, 2, 4, 1, 3}},
        {Col::CUSHION, {4, 1, 3, 0, 2}, {2, 0, 1, 3, 4}},     // a negative cushion below the absent ones
        {Col::PROB_OTM, {1, 3, 4, 0, 2}, {2, 0, 4, 1, 3}},
        {Col::PROB_TOUCH, {1, 3, 2, 0, 4}, {4, 0, 2, 1, 3}},
        {Col::EXPECTED_MOVE, {1, 3, 4, 2, 0}, {0, 2, 4, 1, 3}},
        {Col::IV_RANK, {1, 3, 4, 0, 2}, {2, 0, 4, 1, 3}},
        {Col::IV_PERCENTILE, {1, 3, 4, 0, 2}, {0, 2, 4, 1, 3}},  // a tie keeps the portfolio order
    };
    PortfolioTableWidget w;
    w.load_portfolio(table_fixture());
    // One widget for all cases: each sort starts from the order the previous one left.
    for (const auto& c : cases) {
        w.table_view->sortByColumn(c.column, Qt::AscendingOrder);
        EXPECT_EQ(view_order(w), c.ascending) << "column " << c.column << " ascending";
        w.table_view->sortByColumn(c.column, Qt::DescendingOrder);
        EXPECT_EQ(view_order(w), c.descending) << "column " << c.column << " descending";
    }
}

TEST_F(PortfolioTableTest, EveryColumnOfTheSyntheticSetSortsLikeAStableSortOfItsValues) {
    const PortfolioPtr p = synthetic_set();
    using Key = std::function<std::tuple<std::string, double>(const Position&)>;
    auto text = [](std::string s) { return std::tuple<std::string, double>{std::move(s), 0.0}; };
    auto number = [](double v) { return std::tuple<std::string, double>{"", v}; };
    const std::vector<std::pair<Col, Key>> keys = {
        {Col::TICKER, [&](const Position& x) { return text(x.option->ticker); }},
        {Col::TYPE, [&](const Position& x) { return text(x.option->option_type); }},
        {Col::STRIKE, [&](const Position& x) { return number(x.option->strike); }},
        {Col::EXPIRY, [&](const Position& x) { return text(format_date(x.option->expiry)); }},
        {Col::PREMIUM, [&](const Position& x) { return number(x.option->premium); }},
        {Col::DELTA, [&](const Position& x) { return number(x.option->delta.value_or(0.0)); }},
        {Col::DTE, [&](const Position& x) { return number(x.option->dte.value_or(0)); }},
        {Col::ANN_RETURN, [&](const Position& x) { return number(x.option->annualized_return.value_or(0.0)); }},
        {Col::PARETO, [&](const Position& x) { return number(x.is_pareto ? 1 : 0); }},
        {Col::SOURCE, [&](const Position& x) { return text(x.option->data_source.value_or("Live")); }},
        {Col::BREAK_EVEN, [&](const Position& x) { return number(x.option->break_even.value_or(0.0)); }},
        {Col::CUSHION, [&](const Position& x) { return number(x.option->cushion.value_or(0.0)); }},
        {Col::PROB_OTM, [&](const Position& x) { return number(x.option->prob_otm.value_or(0.0)); }},
        {Col::PROB_TOUCH, [&](const Position& x) { return number(x.option->prob_touch.value_or(0.0)); }},
        {Col::EXPECTED_MOVE, [&](const Position& x) { return number(x.option->expected_move.value_or(0.0)); }},
        {Col::IV_RANK, [&](const Position& x) { return number(x.option->iv_rank.value_or(0.0)); }},
        {Col::IV_PERCENTILE, [&](const Position& x) { return number(x.option->iv_percentile.value_or(0.0)); }},
    };
    PortfolioTableWidget w;
    w.load_portfolio(p);
    for (const auto& [column, key] : keys) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            std::vector<int> expected(p->positions.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const auto ka = key(*p->positions[a]);
                const auto kb = key(*p->positions[b]);
                return order == Qt::AscendingOrder ? ka < kb : kb < ka;
            });
            w.table_view->sortByColumn(column, order);
            EXPECT_EQ(view_order(w), expected) << "column " << column << " order " << order;
        }
    }
}

TEST_F(PortfolioTableTest, ProxyComparisonOutsideThePortfolioOrOverAnotherModel) {
    struct Model : PortfolioTableModel {
        using PortfolioTableModel::PortfolioTableModel;
        using QAbstractItemModel::createIndex;
    } model(table_fixture());
    struct Probe : SortablePortfolioProxy {
        using SortablePortfolioProxy::lessThan;
    } proxy;
    proxy.setSourceModel(&model);
    // A row past the end (as from a stale index) answers false in both directions.
    const QModelIndex inside = model.index(0, Col::STRIKE);
    const QModelIndex outside = model.createIndex(7, Col::STRIKE);
    EXPECT_FALSE(proxy.lessThan(inside, outside));
    EXPECT_FALSE(proxy.lessThan(outside, inside));
    EXPECT_TRUE(proxy.lessThan(model.index(4, Col::STRIKE), inside));
    // A column the table does not have answers false.
    EXPECT_FALSE(proxy.lessThan(model.createIndex(4, Col::COLUMN_COUNT), model.createIndex(0, Col::COLUMN_COUNT)));

    QStringListModel words({"b", "a"});
    proxy.setSourceModel(&words);
    EXPECT_TRUE(proxy.lessThan(words.index(1), words.index(0)));
    EXPECT_FALSE(proxy.lessThan(words.index(0), words.index(1)));
}

TEST_F(PortfolioTableTest, OneRowIsAlwaysSelectedWhileThereAreRows) {
    PortfolioTableWidget w;
    w.resize(900, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Empty: headers, no rows, nothing selected, and clearing does not select anything.
    w.load_portfolio(std::make_shared<Portfolio>());
    EXPECT_EQ(w.proxy()->rowCount(), 0);
    EXPECT_EQ(w.table_view->model()->headerData(0, Qt::Horizontal).toString(), "Ticker");
    // With no rows there is nothing to fall back on, so the re-selection must cope with an empty
    // table.
    w.table_view->clearSelection();
    EXPECT_TRUE(selected_view_rows(w).empty());

    w.load_portfolio(table_fixture());
    EXPECT_EQ(selected_view_rows(w), std::vector<int>{0});

    // Clearing the selection re-selects the top row of the current sort order.
    w.table_view->sortByColumn(Col::STRIKE, Qt::DescendingOrder);
    // Moves the selection away from the top first; otherwise finding row 0 afterwards would prove
    // nothing.
    w.table_view->selectRow(3);
    w.table_view->clearSelection();
    ASSERT_EQ(selected_view_rows(w), std::vector<int>{0});
    // Source row 1 has the highest strike, 400, so it is on top in descending order. This shows
    // that the top of the view is chosen, not the first position of the portfolio.
    EXPECT_EQ(w.proxy()->mapToSource(w.table_view->selectionModel()->selectedRows().front()).row(), 1);

    // Ctrl-clicking the only selected row to deselect it leaves the top row selected.
    QTest::mouseClick(w.table_view->viewport(), Qt::LeftButton, Qt::NoModifier, cell_center(w, 2, 0));
    EXPECT_EQ(selected_view_rows(w), std::vector<int>{2});
    // A Ctrl-click on a selected row takes it out of the selection, which leaves none until the
    // widget selects the top row again.
    QTest::mouseClick(w.table_view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell_center(w, 2, 0));
    EXPECT_EQ(selected_view_rows(w), std::vector<int>{0});
}

TEST_F(PortfolioTableTest, TheUsersSortSurvivesANewLoad) {
    PortfolioTableWidget w;
    w.load_portfolio(table_fixture());
    // As the user does it: two clicks on the DTE header give descending.
    QHeaderView* header = w.table_view->horizontalHeader();
    // The header must be laid out before the click point is worked out from its section positions.
    w.resize(900, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint dte_header(header->sectionViewportPosition(Col::DTE) + header->sectionSize(Col::DTE) / 2,
                            header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, dte_header);
    // The second click is made only if the first one gave ascending order, so the test does not
    // depend on which direction a first click sets.
    if (header->sortIndicatorOrder() != Qt::DescendingOrder)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, dte_header);
    ASSERT_EQ(header->sortIndicatorSection(), Col::DTE);
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    const PortfolioPtr next = synthetic_set();
    // Loads a different portfolio into the same widget. The indicator must stay on DTE, and the
    // new rows must really be sorted that way, which the loop below checks pair by pair.
    w.load_portfolio(next);
    EXPECT_EQ(header->sortIndicatorSection(), Col::DTE);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    const std::vector<int> order = view_order(w);
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_GE(*next->positions[order[i - 1]]->option->dte, *next->positions[order[i]]->option->dte);
    EXPECT_EQ(selected_view_rows(w), std::vector<int>{0});
    int longest = 0;
    for (const auto& pos : next->positions) longest = std::max(longest, *pos->option->dte);
    // Finds the longest DTE without using the view, and expects it in the selected top row.
    EXPECT_EQ(*next->positions[order.front()]->option->dte, longest);
}

// Unlike the position list, which accepts an equal contract, the table looks for the same record
// by pointer.
TEST_F(PortfolioTableTest, HighlightSelectsOnlyTheVeryRecordAndCentresIt) {
    PortfolioTableWidget w;
    w.highlight_position(table_fixture()->positions[0]);  // nothing loaded: nothing happens

    const PortfolioPtr p = synthetic_set();
    w.load_portfolio(p);
    w.resize(700, 250);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Sorting makes view rows and source rows differ, so a highlight that mixed them up would
    // select the wrong line.
    w.table_view->sortByColumn(Col::STRIKE, Qt::AscendingOrder);

    // A row in the middle of the sorted list, far below the visible part, can be centred.
    const int target_row = w.proxy()->mapToSource(w.proxy()->index(50, 0)).row();
    w.highlight_position(p->positions[target_row]);
    const auto rows = w.table_view->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(w.proxy()->mapToSource(rows.front()).row(), target_row);
    const QRect rect = w.table_view->visualRect(rows.front());
    const int middle = w.table_view->viewport()->height() / 2;
    // The view scrolls by whole rows: the row lands within a row and a half of the middle.
    EXPECT_LE(std::abs(rect.center().y() - middle), rect.height() * 3 / 2) << "row not centred";

    // An equal record that is not the loaded one changes nothing.
    const int other = target_row == 7 ? 8 : 7;
    const auto copy = std::make_shared<Position>(*p->positions[other]);
    // Makes sure that the copy really is equal; only then does the unchanged selection show that
    // pointers are compared.
    ASSERT_EQ(*copy, *p->positions[other]);
    w.highlight_position(copy);
    ASSERT_EQ(w.table_view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(w.proxy()->mapToSource(w.table_view->selectionModel()->selectedRows().front()).row(), target_row);
}

TEST_F(PortfolioTableTest, ContextMenuAddsTheSourceRowAfterSorting) {
    PortfolioTableWidget w;
    w.resize(900, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Before the first load there is nothing to add.
    EXPECT_TRUE(context_menu(w.table_view, QPoint(20, 20), true).isEmpty());

    w.load_portfolio(table_fixture());
    QSignalSpy added(&w, &PortfolioTableWidget::position_add_requested);
    struct Case { Col column; Qt::SortOrder order; int view_row; int source_row; };
    // Each case names a view row and the source row expected there. By return, descending, the
    // order is 3, 0, 4, 2, 1, so view row 1 must report source row 0.
    const Case cases[] = {
        {Col::STRIKE, Qt::AscendingOrder, 0, 4},
        {Col::STRIKE, Qt::DescendingOrder, 0, 1},
        {Col::ANN_RETURN, Qt::DescendingOrder, 1, 0},
        {Col::TICKER, Qt::AscendingOrder, 4, 4},
    };
    for (const char* lang : {"en", "de"}) {
        i18n::set_language(lang);
        for (const auto& c : cases) {
            w.table_view->sortByColumn(c.column, c.order);
            added.clear();
            const QStringList entries = context_menu(w.table_view, cell_center(w, c.view_row, 3), true);
            // The entry has the same text in both languages, unlike the remove entry of the
            // position list.
            EXPECT_EQ(entries, QStringList{"Hinzufügen"}) << lang;
            ASSERT_EQ(added.size(), 1);
            // The signal carries the row in the portfolio, not the clicked row, so the receiver
            // can index the positions whatever the sort.
            EXPECT_EQ(added.front().front().toInt(), c.source_row) << "column " << c.column << " " << lang;
        }
    }
    // Closing the menu without choosing adds nothing; empty space below the rows opens no menu.
    added.clear();
    EXPECT_EQ(context_menu(w.table_view, cell_center(w, 0, 0), false).size(), 1);
    // View row 4 is the last of the fixture, so 20 pixels below its lower edge there is no cell.
    const QPoint below(10, w.table_view->visualRect(w.proxy()->index(4, 0)).bottom() + 20);
    EXPECT_TRUE(context_menu(w.table_view, below, true).isEmpty());
    EXPECT_EQ(added.size(), 0);
}

namespace {

// The background of a cell, sampled beside its right edge where no text is drawn.
QColor cell_background(PortfolioTableWidget& w, int view_row, int column) {
    // Grabs the viewport alone, so cell rectangles can be used as image coordinates without a
    // shift for headers or frame.
    const QImage image = w.table_view->viewport()->grab().toImage();
    const QRect r = w.table_view->visualRect(w.proxy()->index(view_row, column));
    return image.pixelColor(r.right() - 3, r.center().y());
}

// Records the areas the viewport repaints.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        // Adds up the regions of several paint events, since the repaints of two rows may arrive
        // together or one after the other.
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        // Passes the event on; returning true would stop the viewport from painting.
        return false;
    }
};

// Spans the full viewport width, so repainting to the right of the last column still counts as
// part of the row.
QRect row_rect(PortfolioTableWidget& w, int view_row) {
    return QRect(0, w.table_view->rowViewportPosition(view_row), w.table_view->viewport()->width(),
                 w.table_view->rowHeight(view_row));
}

}  // namespace

TEST_F(PortfolioTableTest, HoverPaintsTheCellDarkTheRowLightAndOnlyTheseRowsAgain) {
    PortfolioTableWidget w;
    // The window is wide because column 9 is sampled too and has to lie inside the viewport.
    w.resize(1400, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const PortfolioPtr p = table_fixture();
    w.load_portfolio(p);  // view row 0 is selected
    QSignalSpy hovered(&w, &PortfolioTableWidget::position_hovered);

    // The real mouse: move over view row 2, column 3.
    QTest::mouseMove(w.table_view->viewport(), cell_center(w, 2, 3));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.hover_index().isValid());
    EXPECT_EQ(w.hover_index().row(), 2);
    ASSERT_FALSE(hovered.isEmpty());
    // The hover index is a view row, while the signal must carry the position behind it, so the
    // row is mapped back before the comparison.
    const auto source_row = w.proxy()->mapToSource(w.proxy()->index(2, 0)).row();
    // Takes the latest signal, as one mouse move may report more than once.
    EXPECT_EQ(hovered.back().front().value<PositionPtr>(), p->positions[source_row]);

    struct Case { int row; int column; QColor want; };
    // The hovered cell gets the dark colour and the rest of its row the light one. The selected
    // row has the light colour as well, although the mouse is elsewhere.
    const Case cells[] = {
        {2, 3, HOVER_CELL_BG},  // the cell under the mouse
        {2, 0, HOVER_ROW_BG},   // the rest of its row
        {2, 9, HOVER_ROW_BG},
        {0, 1, HOVER_ROW_BG},   // the selected row (its column 0 carries the focus frame)
    };
    for (const auto& c : cells) EXPECT_EQ(cell_background(w, c.row, c.column), c.want) << c.row << "," << c.column;
    // View row 3 is neither hovered nor selected, so neither highlight colour may appear in it.
    for (int col : {0, 3, 9}) {
        const QColor other = cell_background(w, 3, col);
        EXPECT_NE(other, HOVER_CELL_BG);
        EXPECT_NE(other, HOVER_ROW_BG);
    }

    // On the selected row every cell, the hovered one too, keeps the light row colour.
    QTest::mouseMove(w.table_view->viewport(), cell_center(w, 0, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.hover_index().row(), 0);
    for (int col : {1, 3, 9}) EXPECT_EQ(cell_background(w, 0, col), HOVER_ROW_BG) << col;

    // Moving from row 1 to row 3 repaints rows 1 and 3 only.
    emit w.table_view->entered(w.proxy()->index(1, 2));
    // Finishes the repaints for row 1 before recording starts, so that the recorder sees only the
    // change from row 1 to row 3.
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    w.table_view->viewport()->installEventFilter(&recorder);
    emit w.table_view->entered(w.proxy()->index(3, 2));
    QCoreApplication::processEvents();
    // Must come before the next grab, which would make the viewport paint itself again and add to
    // the record.
    w.table_view->viewport()->removeEventFilter(&recorder);
    const QRegion expected = QRegion(row_rect(w, 1)) + row_rect(w, 3);
    EXPECT_FALSE(recorder.painted.isEmpty());
    // Subtracting the two rows leaves whatever was painted elsewhere, and that must be nothing.
    EXPECT_TRUE((recorder.painted - expected).isEmpty()) << "painted outside the two rows";
    // For a rectangle, QRegion::contains is already true on an overlap, so these two checks show
    // that each row was touched.
    EXPECT_TRUE(recorder.painted.contains(row_rect(w, 1)));
    EXPECT_TRUE(recorder.painted.contains(row_rect(w, 3)));

    // Leaving the table clears the highlight and reports no position.
    hovered.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.table_view->viewport(), &leave);
    EXPECT_FALSE(w.hover_index().isValid());
    ASSERT_EQ(hovered.size(), 1);
    // A null position is the agreed way to say that no row is hovered any more, so receivers must
    // accept it.
    EXPECT_EQ(hovered.front().front().value<PositionPtr>(), nullptr);
    // Row 3 was the last hovered one, so a highlight left behind would show at this cell.
    EXPECT_NE(cell_background(w, 3, 2), HOVER_CELL_BG);
    EXPECT_NE(cell_background(w, 3, 2), HOVER_ROW_BG);
}

TEST_F(PortfolioTableTest, HoverBeforeAnyLoadReportsNothing) {
    PortfolioTableWidget w;
    QSignalSpy hovered(&w, &PortfolioTableWidget::position_hovered);
    // An invalid index has no row to map. With no portfolio loaded, the handler must still report
    // a null position instead of looking one up.
    emit w.table_view->entered(QModelIndex());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.table_view->viewport(), &leave);
    // One signal for the entered call and one for the leave event: leaving is reported even though
    // no row was hovered.
    ASSERT_EQ(hovered.size(), 2);
    for (const auto& args : hovered) EXPECT_EQ(args.front().value<PositionPtr>(), nullptr);
}

// The header's menu shows or hides any column; the choice is kept by column name for the next
// table, and the last column shown cannot go.
TEST_F(PortfolioTableTest, TheHeaderMenuHidesColumnsAndTheChoiceIsKept) {
    QSettings().remove(HIDDEN_COLUMNS_KEY);
    {
        PortfolioTableWidget w;
        w.load_portfolio(table_fixture());
        QHeaderView* header = w.table_view->horizontalHeader();
        w.resize(1400, 300);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The header opens the menu: one checked entry per column, named as in the header.
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) entries << a->text() + (a->isChecked() ? "+" : "-");
            menu->close();
        });
        const QPoint at(header->sectionViewportPosition(Col::STRIKE) + 5, header->height() / 2);
        emit header->customContextMenuRequested(at);
        QCoreApplication::processEvents();
        QTest::qWait(20);
        ASSERT_EQ(entries.size(), Col::COLUMN_COUNT);
        EXPECT_EQ(entries[Col::TICKER], "Ticker+");
        EXPECT_EQ(entries[Col::IV_PERCENTILE], "IV pct.+");
        EXPECT_EQ(w.columns_menu()->objectName(), "tableColumnsMenu");

        // Unticking an entry hides its column; ticking it shows it again.
        auto action = [&](int column) { return w.columns_menu()->actions()[column]; };
        action(Col::DELTA)->trigger();
        action(Col::PROB_TOUCH)->trigger();
        EXPECT_TRUE(header->isSectionHidden(Col::DELTA));
        EXPECT_TRUE(header->isSectionHidden(Col::PROB_TOUCH));
        EXPECT_FALSE(w.column_visible(Col::DELTA));
        EXPECT_FALSE(header->isSectionHidden(Col::PREMIUM));
        action(Col::PROB_TOUCH)->trigger();
        EXPECT_FALSE(header->isSectionHidden(Col::PROB_TOUCH));
        EXPECT_EQ(QSettings().value(HIDDEN_COLUMNS_KEY).toStringList(), QStringList{"delta"});

        // A new scan keeps the choice; so does a language switch, which renames the entries.
        w.load_portfolio(synthetic_set());
        EXPECT_TRUE(w.table_view->horizontalHeader()->isSectionHidden(Col::DELTA));
        i18n::set_language("de");
        w.retranslate_ui();
        EXPECT_EQ(action(Col::PROB_TOUCH)->text(), "P(Berührung)");
        EXPECT_FALSE(action(Col::DELTA)->isChecked());
        EXPECT_TRUE(action(Col::TICKER)->isChecked());
    }
    // The next table (the next start) reads the choice; a name no column has is passed over.
    QSettings().setValue(HIDDEN_COLUMNS_KEY, QStringList{"delta", "cushion", "no_such_column"});
    {
        PortfolioTableWidget w;
        w.load_portfolio(table_fixture());
        QHeaderView* header = w.table_view->horizontalHeader();
        std::vector<int> hidden;
        for (int c = 0; c < Col::COLUMN_COUNT; ++c)
            if (header->isSectionHidden(c)) hidden.push_back(c);
        EXPECT_EQ(hidden, (std::vector<int>{Col::DELTA, Col::CUSHION}));

        // Hiding all but one: the last stays, and its entry cannot be unticked.
        for (int c = 1; c < Col::COLUMN_COUNT; ++c) w.set_column_visible(c, false);
        w.set_column_visible(Col::TICKER, false);
        EXPECT_FALSE(header->isSectionHidden(Col::TICKER));
        EXPECT_FALSE(w.columns_menu()->actions()[Col::TICKER]->isEnabled());
        EXPECT_TRUE(w.columns_menu()->actions()[Col::TICKER]->isChecked());
        EXPECT_TRUE(w.columns_menu()->actions()[Col::STRIKE]->isEnabled());
    }
    // A stored list that hides every column shows them all.
    QStringList all;
    for (int c = 0; c < Col::COLUMN_COUNT; ++c) all << PortfolioTableModel::column_name(c);
    QSettings().setValue(HIDDEN_COLUMNS_KEY, all);
    {
        PortfolioTableWidget w;
        w.load_portfolio(table_fixture());
        for (int c = 0; c < Col::COLUMN_COUNT; ++c) EXPECT_TRUE(w.column_visible(c)) << c;
    }
    QSettings().remove(HIDDEN_COLUMNS_KEY);
}
