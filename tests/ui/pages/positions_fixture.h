// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on the positions page, and small books made by hand whose figures are known.

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTableView>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/date.h"
#include "core/positions/account_book.h"
#include "page_fixture.h"
#include "ui/pages/positions_page.h"
#include "ui/widgets/book_table_model.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/window_parts.h"

namespace velmora::test {

// The fewest paths the expected-value page allows: every figure, quickly.
inline constexpr int FEW_PATHS = 2000;
inline constexpr int LOAD_WAIT_MS = 120000;
inline constexpr int POSITIONS_PAGE_INDEX = 3;

// Sets an input of the expected-value page by its parameter key.
inline void set_ev_input(MainWindow& w, const char* key, double value) {
    for (auto* s : w.findChildren<IntStepperInput*>())
        if (s->property("evParam").toString() == key) return s->setValue(value);
    for (auto* s : w.findChildren<DoubleStepperInput*>())
        if (s->property("evParam").toString() == key) return s->setValue(value);
    ADD_FAILURE() << "no expected-value input " << key;
}

// A short put with its figures as the book gives them; `advice` absent for one without values.
inline BookPositionPtr short_put(const std::string& ticker, double strike, int dte, double quantity,
                                 std::optional<PositionAdvice> advice) {
    auto p = std::make_shared<BookPosition>();
    p->ticker = ticker;
    p->type = "option";
    p->right = "put";
    p->strike = strike;
    p->expiry = add_days(today_local(), dte);
    p->dte = dte;
    p->quantity = quantity;
    p->multiplier = 100.0;
    p->open_premium = 1.0;
    p->avg_cost = 100.0;
    p->capital = strike * 100.0 * std::abs(quantity);
    p->advice = advice;
    if (advice) {
        p->option = make_option(ticker, strike, *p->expiry, "put", 1.0);
        p->option->spot_price = strike / 0.9;
        p->ev_hold = 10.0;
    }
    return p;
}

inline BookPositionPtr stock(const std::string& ticker, double shares) {
    auto p = std::make_shared<BookPosition>();
    p->ticker = ticker;
    p->type = "stock";
    p->quantity = shares;
    p->avg_cost = 150.0;
    return p;
}

inline AccountBookPtr book_of(std::vector<BookPositionPtr> positions, std::optional<double> free_cash = 50000.0) {
    auto book = std::make_shared<AccountBook>();
    book->source = BOOK_SOURCE_TEST;
    book->account.accounts = 1;
    book->account.currency = "USD";
    book->account.total_cash_value = 100000.0;
    book->account.free_cash = free_cash;
    book->positions = std::move(positions);
    return book;
}

class PositionsPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        positions = test::positions_page(window.get());
        ASSERT_TRUE(positions);
        test::sidebar(window.get())->setCurrentRow(POSITIONS_PAGE_INDEX);
    }

    // Presses Load positions and waits until its outcome is on the page.
    void load() {
        QPushButton* button = test::load_positions_button(positions);
        button->click();
        ASSERT_TRUE(wait_until([&] { return button->isEnabled(); }, LOAD_WAIT_MS)) << "the load did not end";
    }
    QTableView* table() const { return test::positions_table(positions); }
    int rows() const { return table()->model()->rowCount(); }
    QString cell(int view_row, int column, int role = Qt::DisplayRole) const {
        return table()->model()->index(view_row, column).data(role).toString();
    }
    // The ticker column in view order.
    QStringList tickers() const {
        QStringList out;
        for (int r = 0; r < rows(); ++r) out << cell(r, BookTableModel::TICKER);
        return out;
    }

    PositionsPage* positions = nullptr;
};

}  // namespace velmora::test
