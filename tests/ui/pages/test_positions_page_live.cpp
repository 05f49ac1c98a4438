// SPDX-License-Identifier: GPL-3.0-or-later
// The positions page against velmora-tws-sim through the real socket client, time-scaled: the
// simulator's default book with no account number anywhere in the window or its session file,
// only read-only requests, and a failed or cancelled load that leaves the book shown as it was.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>

#include <set>

#include "e2e_scan.h"
#include "positions_fixture.h"
#include "sim_process.h"
#include "ui/widgets/book_table_model.h"
#include "ui/widgets/optimization_progress_dialog.h"

using namespace velmora;
using velmora::test::PositionsPageTest;
using velmora::test::SimProcess;
using velmora::test::wait_until;
using Col = velmora::BookTableModel::Column;

namespace {

constexpr double SCALE = 0.05;
// The account of the simulator's default market; it must never reach the user.
const QString SIM_ACCOUNT = QStringLiteral("DU1234567");

tws::TwsClientOptions scaled_clock() {
    tws::TwsClientOptions o;
    o.clock_scale = SCALE;
    return o;
}

void store_connection(int port) {
    QSettings s;
    s.setValue("tws/host", "127.0.0.1");
    s.setValue("tws/port", port);
    s.setValue("tws/client_id", 23);
    s.sync();
}

// Every text the window shows or holds for a tooltip: labels, buttons, fields, combo items, the
// cells and headers of every table and list, menus, window titles and the status line.
QStringList window_texts(QWidget* window) {
    QStringList texts{window->windowTitle(), window->toolTip()};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        texts << w->toolTip() << w->windowTitle();
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        if (auto* s = qobject_cast<QStatusBar*>(w)) texts << s->currentMessage();
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view || !view->model()) continue;
        const QAbstractItemModel* m = view->model();
        for (int c = 0; c < m->columnCount(); ++c)
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole}) texts << m->headerData(c, Qt::Horizontal, role).toString();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                for (int role : {Qt::DisplayRole, Qt::ToolTipRole}) texts << m->index(r, c).data(role).toString();
    }
    for (QAction* a : window->findChildren<QAction*>()) texts << a->text() << a->toolTip();
    return texts;
}

}  // namespace

// The simulator's default book, read live: its positions, short puts first; the account's
// number appears in no text of the window, no session file, and only read-only requests went out.
TEST_F(PositionsPageTest, LiveBookFromTheSimulatorShowsNoAccountNumber) {
    SimProcess sim(SCALE);
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port());
    positions->set_client_options(scaled_clock());
    test::set_ev_input(*window, "n_paths", test::FEW_PATHS);
    window->show();
    load();

    ASSERT_TRUE(state->account_book()) << status().toStdString();
    EXPECT_EQ(state->account_book()->source, BOOK_SOURCE_TWS);
    const QStringList held = tickers();
    EXPECT_EQ(std::multiset<QString>(held.begin(), held.end()),
              (std::multiset<QString>{"KO", "INTC", "MSFT", "AAPL", "XOM", "T"}));
    for (int r = 0; r < rows(); ++r)
        EXPECT_EQ(state->account_book()->positions[std::size_t(r)]->is_short_put(), r < 4) << r;
    EXPECT_TRUE(test::find_named<QLabel>(positions, "positionsSourceLabel")->text().startsWith("From TWS · read "));
    EXPECT_EQ(test::account_figure(positions, "total_cash_value")->text(), "$180,000.00");

    // Every row chosen once, so that each detail has been on screen.
    for (int r = 0; r < rows(); ++r) table()->selectRow(r);
    for (const QString& text : window_texts(window.get()))
        EXPECT_FALSE(text.contains(SIM_ACCOUNT)) << text.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath("live.velmora.json");
    ASSERT_EQ(window->save_session_to(path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("\"positions\""));
    EXPECT_FALSE(saved.contains(SIM_ACCOUNT.toUtf8()));

    // Connect, managed accounts, positions and their end, account summary and its cancel, market
    // data and its cancel, contract and chain details: nothing that places an order.
    for (int id : test::message_ids_sent(sim.stop_after_sessions(1)))
        EXPECT_TRUE(id == 1 || id == 2 || id == 9 || id == 49 || id == 59 || id == 61 || id == 62 || id == 63 ||
                    id == 64 || id == 71 || id == 78)
            << id;
}

// A TWS that never ends its position list fails the load with its reason after the time limit;
// the same load cancelled in its dialog is dropped. Either way the book shown before stays.
TEST_F(PositionsPageTest, AFailedOrCancelledLoadKeepsTheBookShown) {
    test::test_mode_action(window.get())->setChecked(true);
    test::set_ev_input(*window, "n_paths", test::FEW_PATHS);
    load();
    const AccountBookPtr before = state->account_book();
    ASSERT_TRUE(before);
    const QStringList shown = tickers();

    SimProcess sim(SCALE, R"({"tickers": {}, "account": {"fail": "positions_no_end",
                                 "positions": [{"symbol": "KO", "sec_type": "STK", "quantity": 5}]}})");
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port());
    positions->set_client_options(scaled_clock());
    test::test_mode_action(window.get())->setChecked(false);
    window->show();

    load();
    EXPECT_TRUE(status().startsWith("Loading the positions failed: ")) << status().toStdString();
    EXPECT_TRUE(status().contains("Positionsliste nicht innerhalb")) << status().toStdString();
    EXPECT_EQ(state->account_book(), before);
    EXPECT_EQ(tickers(), shown);

    QPushButton* button = test::load_positions_button(positions);
    button->click();
    OptimizationProgressDialog* dialog = progress_dialog();
    ASSERT_TRUE(dialog);
    dialog->cancel_button()->click();
    ASSERT_TRUE(wait_until([&] { return button->isEnabled(); }, test::LOAD_WAIT_MS));
    EXPECT_EQ(status(), "Loading the positions was cancelled.");
    EXPECT_EQ(state->account_book(), before);
    EXPECT_EQ(tickers(), shown);
    EXPECT_EQ(cell(0, Col::TICKER), shown.front());
}
