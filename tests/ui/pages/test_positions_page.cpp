// SPDX-License-Identifier: GPL-3.0-or-later
// The positions page in test mode and on books made by hand: the figures velmora-cli positions
// prints, the rows' colours and texts by advice, sorting, the chosen put's detail, the way to the
// expected-value page, Use free cash on the quick page, the risk of the book, both languages,
// and sessions.

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>

#include "cli_runner.h"
#include "core/positions/book_risk.h"
#include "positions_fixture.h"
#include "ui/pages/ev_texts.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/portfolio_risk_dialog.h"
#include "ui/widgets/book_table_model.h"
#include "ui/widgets/book_texts.h"
#include "ui/widgets/number_text.h"
#include "ui/window_menus.h"

using namespace velmora;
using velmora::test::PositionsPageTest;
using velmora::test::wait_until;
using Col = velmora::BookTableModel::Column;

namespace {

QString money(const QJsonValue& v) { return ui::money_text(v.toDouble()); }

// The advice column as the command line's figures say it should read.
QString expected_advice(const QJsonObject& p) {
    const QString advice = p.value("advice").toString();
    if (advice == "hold") return "Hold";
    if (advice == "close")
        return "Close +" + ui::money_text(p.value("ev_close").toDouble() - p.value("ev_hold").toDouble());
    if (advice == "roll")
        return "Roll +" + ui::money_text(p.value("rolls").toArray().at(0).toObject().value("ev_gain").toDouble());
    return QString();
}

QJsonObject cli_book(const QStringList& extra) {
    const test::CliResult r = test::cli(QStringList{"positions", "--test", "--n-paths", QString::number(test::FEW_PATHS)} + extra);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.json();
}

}  // namespace

// The test book on the page is the command line's, computed with the expected-value page's
// settings: every account figure, every row, and the chosen put's three values and rolls.
TEST_F(PositionsPageTest, TestBookShowsTheFiguresOfTheCommandLine) {
    test::test_mode_action(window.get())->setChecked(true);
    test::set_ev_input(*window, "n_paths", test::FEW_PATHS);
    test::set_ev_input(*window, "stop_multiple", 3.0);
    test::set_ev_input(*window, "fees", 5.0);
    load();

    const QJsonObject cli = cli_book({"--stop-multiple", "3", "--fees", "5"});
    // The settings matter: with the default rules the holds are worth other amounts.
    const QJsonObject default_stop = cli_book({});
    ASSERT_NE(cli.value("positions").toArray().at(0).toObject().value("ev_hold"),
              default_stop.value("positions").toArray().at(0).toObject().value("ev_hold"));

    const QJsonObject account = cli.value("account").toObject();
    for (const char* id : {"net_liquidation", "total_cash_value", "available_funds", "buying_power", "excess_liquidity",
                           "full_maint_margin_req", "short_put_capital", "free_cash"})
        EXPECT_EQ(test::account_figure(positions, id)->text(), money(account.value(id))) << id;
    EXPECT_EQ(test::account_figure(positions, "cushion")->text(),
              ui::percent_text(account.value("cushion").toDouble() * 100.0, 1));

    const QJsonArray book = cli.value("positions").toArray();
    ASSERT_EQ(rows(), book.size());
    int with_most_rolls = -1;
    for (int r = 0; r < rows(); ++r) {
        const QJsonObject p = book.at(r).toObject();
        EXPECT_EQ(cell(r, Col::TICKER), p.value("ticker").toString()) << r;
        EXPECT_EQ(cell(r, Col::QUANTITY), ui::shortest_text(p.value("quantity").toDouble())) << r;
        EXPECT_EQ(cell(r, Col::DELTA), p.value("delta").isNull() ? QString() : ui::fixed_text(p.value("delta").toDouble(), 4));
        EXPECT_EQ(cell(r, Col::UNREALIZED_PNL), money(p.value("unrealized_pnl"))) << r;
        EXPECT_EQ(cell(r, Col::ADVICE), expected_advice(p)) << r;
        const BookPositionPtr& shown = state->account_book()->positions[std::size_t(r)];
        if (!p.value("ev_hold").isNull()) {
            ASSERT_TRUE(shown->ev_hold) << r;
            EXPECT_EQ(*shown->ev_hold, p.value("ev_hold").toDouble()) << r;
        }
        const int n = int(p.value("rolls").toArray().size());
        if (with_most_rolls < 0 || n > book.at(with_most_rolls).toObject().value("rolls").toArray().size())
            with_most_rolls = r;
    }

    // The put with the most rolls: its three values side by side and its candidates, best first.
    table()->selectRow(with_most_rolls);
    const QJsonObject p = book.at(with_most_rolls).toObject();
    const QJsonArray rolls = p.value("rolls").toArray();
    ASSERT_FALSE(rolls.isEmpty());
    EXPECT_EQ(positions->findChild<QLabel*>("positionsHoldValue")->text(), money(p.value("ev_hold")));
    EXPECT_EQ(positions->findChild<QLabel*>("positionsCloseValue")->text(), money(p.value("ev_close")));
    EXPECT_EQ(positions->findChild<QLabel*>("positionsRollValue")->text(),
              ui::money_text(p.value("ev_close").toDouble() + rolls.at(0).toObject().value("ev_roll").toDouble()));
    QAbstractItemModel* candidates = test::rolls_table(positions)->model();
    ASSERT_EQ(candidates->rowCount(), rolls.size());
    for (int r = 0; r < rolls.size(); ++r) {
        const QJsonObject roll = rolls.at(r).toObject();
        EXPECT_EQ(candidates->index(r, 0).data().toString(), roll.value("option").toObject().value("expiry").toString());
        EXPECT_EQ(candidates->index(r, 6).data().toString(), "+" + money(roll.value("ev_gain"))) << r;
    }

    // Rules changed on the expected-value page after the load: the detail says the figures are older.
    const QString note_before = positions->findChild<QLabel*>("positionsDetailNote")->text();
    EXPECT_FALSE(note_before.contains("changed since"));
    window->show();
    test::set_ev_input(*window, "stop_multiple", 4.0);
    test::sidebar(window.get())->setCurrentRow(2);
    test::sidebar(window.get())->setCurrentRow(test::POSITIONS_PAGE_INDEX);
    EXPECT_TRUE(positions->findChild<QLabel*>("positionsDetailNote")->text().contains("changed since"));
}

// A short put's row takes the colour of its advice in every cell and says what the alternative
// gains; positions without advice stay uncoloured.
TEST_F(PositionsPageTest, RowsAreColouredAndWordedByTheirAdvice) {
    BookPositionPtr close = test::short_put("KO", 57.5, 20, -2, PositionAdvice::Close);
    close->ev_close = 55.4;  // 45.40 more than holding's 10.00
    BookPositionPtr roll = test::short_put("INTC", 28.0, 27, -3, PositionAdvice::Roll);
    roll->ev_close = 5.0;
    roll->rolls.push_back({make_option("INTC", 27.0, add_days(today_local(), 40), "put", 0.5), 0.2, 85.6, 80.6});
    BookPositionPtr hold = test::short_put("MO", 45.0, 16, -1, PositionAdvice::Hold);
    BookPositionPtr unvalued = test::short_put("XYZ", 10.0, 30, -1, std::nullopt);
    unvalued->ev_error = "No price of the underlying – no expected values";
    state->set_account_book(test::book_of({close, roll, hold, unvalued, test::stock("T", 300)}), std::nullopt);

    struct Case {
        const char* ticker;
        std::optional<QColor> colour;
        QString advice;
    } cases[] = {
        {"KO", ui::CLOSE_ROW_COLOUR, "Close +$45.40"},
        {"INTC", ui::ROLL_ROW_COLOUR, "Roll +$80.60"},
        {"MO", ui::HOLD_ROW_COLOUR, "Hold"},
        {"XYZ", std::nullopt, "—"},
        {"T", std::nullopt, ""},
    };
    ASSERT_EQ(rows(), int(std::size(cases)));
    for (int r = 0; r < rows(); ++r) {
        const Case& c = cases[r];
        EXPECT_EQ(cell(r, Col::TICKER), c.ticker);
        EXPECT_EQ(cell(r, Col::ADVICE), c.advice) << c.ticker;
        for (int column = 0; column < Col::COLUMN_COUNT; ++column) {
            const QVariant background = table()->model()->index(r, column).data(Qt::BackgroundRole);
            if (c.colour) {
                EXPECT_EQ(background.value<QColor>(), *c.colour) << c.ticker << " column " << column;
            } else {
                EXPECT_FALSE(background.isValid()) << c.ticker << " column " << column;
            }
        }
    }
    // Why a short put has no advice, where its advice would be.
    EXPECT_EQ(cell(3, Col::ADVICE, Qt::ToolTipRole), QString::fromStdString(*unvalued->ev_error));
    // The legend names the three colours.
    for (const char* advice : {"hold", "close", "roll"})
        EXPECT_TRUE(positions->findChild<QLabel*>(QString("positionsLegend_%1").arg(advice))) << advice;
}

// Columns sort by their values (a loss before a gain, absent values first), the chosen position
// stays chosen, and "#" brings the book's own order back.
TEST_F(PositionsPageTest, SortsByValuesAndBackToTheBooksOrder) {
    BookPositionPtr a = test::short_put("MSFT", 385.0, 23, -1, PositionAdvice::Roll);
    a->unrealized_pnl = -156.4;
    BookPositionPtr b = test::short_put("KO", 55.0, 17, -3, PositionAdvice::Hold);
    b->unrealized_pnl = 24.0;
    BookPositionPtr c = test::stock("JNJ", 100);
    c->unrealized_pnl = 1059.0;
    BookPositionPtr d = test::short_put("T", 18.0, 9, -2, PositionAdvice::Hold);
    d->unrealized_pnl = 9.5;
    state->set_account_book(test::book_of({a, b, c, d}), std::nullopt);
    const QStringList book_order = {"MSFT", "KO", "JNJ", "T"};
    ASSERT_EQ(tickers(), book_order);
    table()->selectRow(1);
    ASSERT_EQ(positions->chosen_position(), b);

    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList tickers;
    } cases[] = {
        // As text "$-156.40" < "$1,059.00" < "$24.00" < "$9.50": numbers sort otherwise.
        {Col::UNREALIZED_PNL, Qt::AscendingOrder, {"MSFT", "T", "KO", "JNJ"}},
        {Col::UNREALIZED_PNL, Qt::DescendingOrder, {"JNJ", "KO", "T", "MSFT"}},
        // The stock has no days: it comes first going up.
        {Col::DTE, Qt::AscendingOrder, {"JNJ", "T", "KO", "MSFT"}},
        {Col::STRIKE, Qt::DescendingOrder, {"MSFT", "KO", "T", "JNJ"}},
        {Col::RANK, Qt::AscendingOrder, book_order},
    };
    for (const Case& c : cases) {
        table()->sortByColumn(c.column, c.order);
        EXPECT_EQ(tickers(), c.tickers) << "column " << c.column;
        EXPECT_EQ(positions->chosen_position(), b) << "column " << c.column;
    }
}

// "Open in Expected Value" shows the put with the premium it was sold at; calculated there with
// the same settings it gives the expected value the book holds for it.
TEST_F(PositionsPageTest, OpensTheExpectedValuePageOnTheHeldPut) {
    test::test_mode_action(window.get())->setChecked(true);
    test::set_ev_input(*window, "n_paths", test::FEW_PATHS);
    load();
    ASSERT_GT(rows(), 0);
    table()->selectRow(0);
    const BookPositionPtr put = positions->chosen_position();
    ASSERT_TRUE(put && put->option && put->ev_hold);
    EXPECT_EQ(put->option->premium, *put->open_premium);

    test::find_named<QPushButton>(positions, "positionsOpenEvButton")->click();
    ExpectationValuePage* ev = test::ev_page(window.get());
    EXPECT_EQ(test::sidebar(window.get())->currentRow(), 2);
    auto* combo = test::find_named<QComboBox>(ev, "evOptionCombo");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), ui::option_display_name(*put->option));
    ASSERT_FALSE(ev->option_list().empty());
    EXPECT_EQ(ev->option_list().front(), put->option);

    QSignalSpy shown(ev, &ExpectationValuePage::outcome_shown);
    test::find_named<QPushButton>(ev, "evRunButton")->click();
    ASSERT_TRUE(!shown.isEmpty() || shown.wait(test::LOAD_WAIT_MS));
    EXPECT_EQ(test::find_named<QLabel>(ev, "evValue_ev_mean")->text(), ui::amount_text(*put->ev_hold / std::abs(put->quantity)));

    // It stays first when the option list is made anew.
    test::test_mode_action(window.get())->setChecked(false);
    EXPECT_EQ(ev->option_list().front(), put->option);
}

// The quick page's "Use free cash" fills in the book's free cash and leaves the field editable;
// without a usable figure it is off and says why.
TEST_F(PositionsPageTest, UseFreeCashFillsTheCapitalField) {
    QuickOptimizationPage* quick = test::quick_page(window.get());
    QPushButton* button = test::use_free_cash_button(quick);
    CapitalLineEdit* capital = test::quick_capital(quick);

    struct Case {
        const char* name;
        bool book;
        std::optional<double> free_cash;
        bool enabled;
        QString tooltip_part;
    } cases[] = {
        {"no book yet", false, std::nullopt, false, "No positions loaded"},
        {"cash left", true, 132020.5, true, "$132,020.50"},
        {"all cash tied up", true, -2500.0, false, "$-2,500.00"},
        {"cash not in dollars", true, std::nullopt, false, "not in US dollars"},
    };
    for (const Case& c : cases) {
        state->set_account_book(c.book ? test::book_of({}, c.free_cash) : nullptr, std::nullopt);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
        EXPECT_TRUE(button->toolTip().contains(c.tooltip_part)) << c.name << ": " << button->toolTip().toStdString();
        if (!c.enabled) continue;
        // Reached by keyboard, it shows the focus like every button.
        window->show();
        capital->setFocus();
        QApplication::processEvents();
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_NE(button->grab().toImage(), unfocused) << "Use free cash shows no focus";
        button->click();
        EXPECT_EQ(capital->value(), *c.free_cash) << c.name;
        EXPECT_EQ(capital->text(), "$ 132,020.50");
        EXPECT_FALSE(capital->isReadOnly());
        capital->setText("$ 25000");
        EXPECT_EQ(capital->value(), 25000.0);
    }
}

// "Risk of my book…" runs the risk dialog on the short puts held; with the box ticked, on the
// book and the recommended portfolio together.
TEST_F(PositionsPageTest, RiskOfTheBookWithAndWithoutTheRecommendation) {
    test::test_mode_action(window.get())->setChecked(true);
    test::set_ev_input(*window, "n_paths", test::FEW_PATHS);
    auto* risk = test::find_named<QPushButton>(positions, "positionsRiskButton");
    auto* with = test::find_named<QCheckBox>(positions, "positionsWithRecommendation");
    EXPECT_FALSE(risk->isEnabled());
    load();
    const std::vector<ev::RiskPosition> held = book_risk_positions(*state->account_book());
    ASSERT_FALSE(held.empty());
    EXPECT_TRUE(risk->isEnabled());
    EXPECT_FALSE(with->isEnabled()) << "there is no recommendation yet";

    risk->click();
    ASSERT_TRUE(window->risk_dialog());
    EXPECT_EQ(window->risk_dialog()->positions(), held);
    EXPECT_TRUE(window->risk_dialog()->windowTitle().endsWith("My book"));
    window->risk_dialog()->close();

    auto recommended = std::make_shared<OptimizedPortfolio>();
    recommended->name = "Portfolio 7";
    recommended->pareto_rank = 1;
    for (const OptionPtr& o : get_pareto_test_options()) {
        if (recommended->positions.size() == 2) break;
        recommended->positions.push_back(make_position(o, 2));
    }
    state->set_results({recommended}, recommended);
    ASSERT_TRUE(with->isEnabled());
    with->setChecked(true);
    risk->click();
    std::vector<ev::RiskPosition> both = held;
    for (const ev::RiskPosition& p : ev::risk_positions(recommended->positions)) both.push_back(p);
    EXPECT_EQ(window->risk_dialog()->positions(), both);
    EXPECT_TRUE(window->risk_dialog()->windowTitle().endsWith("My book + Portfolio 7"));
    window->risk_dialog()->close();
}

// The page's texts follow a language switch: headers, advice, captions, the sidebar entry.
TEST_F(PositionsPageTest, TextsFollowTheLanguage) {
    BookPositionPtr roll = test::short_put("INTC", 28.0, 27, -3, PositionAdvice::Roll);
    roll->ev_close = 5.0;
    roll->rolls.push_back({make_option("INTC", 27.0, add_days(today_local(), 40), "put", 0.5), 0.2, 85.6, 80.6});
    state->set_account_book(test::book_of({roll, test::stock("T", 300)}), std::nullopt);
    auto header = [&](int column) { return table()->model()->headerData(column, Qt::Horizontal).toString(); };

    struct Case {
        const char* language;
        QString sidebar, expiry, advice_header, advice, kind, free_cash, load;
    } cases[] = {
        {"Deutsch", "Meine Positionen", "Verfall", "Empfehlung", "Rollen +$80.60", "Aktie", "Freie Liquidität",
         "Positionen laden"},
        {"English", "My Positions", "Expiry", "Advice", "Roll +$80.60", "Stock", "Free cash", "Load positions"},
    };
    for (const Case& c : cases) {
        test::language_action(*window, c.language)->trigger();
        EXPECT_EQ(test::sidebar(window.get())->item(test::POSITIONS_PAGE_INDEX)->text(), c.sidebar);
        EXPECT_EQ(header(Col::EXPIRY), c.expiry);
        EXPECT_EQ(header(Col::ADVICE), c.advice_header);
        EXPECT_EQ(cell(0, Col::ADVICE), c.advice);
        EXPECT_EQ(cell(1, Col::KIND), c.kind);
        const QLabel* caption = test::account_figure(positions, "free_cash")->parentWidget()->findChild<QLabel*>();
        EXPECT_EQ(caption->text(), c.free_cash);
        EXPECT_EQ(test::load_positions_button(positions)->text(), c.load);
    }
}

// File › Save keeps the book; opening the file shows it again with when it was read. A session
// without a book leaves the book on the page as it was.
TEST_F(PositionsPageTest, SessionsKeepTheBook) {
    test::test_mode_action(window.get())->setChecked(true);
    test::set_ev_input(*window, "n_paths", test::FEW_PATHS);
    load();
    const QStringList shown = tickers();
    const QString advice = cell(0, Col::ADVICE);
    ASSERT_TRUE(state->book_read_time());
    QTemporaryDir dir;
    const QString with_book = dir.filePath("book.velmora.json");
    ASSERT_EQ(window->save_session_to(with_book), QString());

    MainWindow again;
    again.ensure_pages();
    PositionsPage* page = test::positions_page(&again);
    ASSERT_TRUE(again.open_session_file(with_book));
    ASSERT_TRUE(again.state()->account_book());
    EXPECT_EQ(*again.state()->account_book(), *state->account_book());
    QTableView* view = test::positions_table(page);
    ASSERT_EQ(view->model()->rowCount(), int(shown.size()));
    for (int r = 0; r < view->model()->rowCount(); ++r)
        EXPECT_EQ(view->model()->index(r, Col::TICKER).data().toString(), shown[r]);
    EXPECT_EQ(view->model()->index(0, Col::ADVICE).data().toString(), advice);
    EXPECT_TRUE(test::find_named<QLabel>(page, "positionsSourceLabel")->text().contains(
        "read " + state->book_read_time()->toLocalTime().toString("yyyy-MM-dd HH:mm")));
    EXPECT_TRUE(test::use_free_cash_button(&again)->isEnabled());

    MainWindow empty;
    const QString without_book = dir.filePath("empty.velmora.json");
    ASSERT_EQ(empty.save_session_to(without_book), QString());
    const AccountBookPtr before = again.state()->account_book();
    ASSERT_TRUE(again.open_session_file(without_book));
    EXPECT_EQ(again.state()->account_book(), before);
}
