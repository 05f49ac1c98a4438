// SPDX-License-Identifier: GPL-3.0-or-later
// The positions page's load: the worker behind the progress dialog, its outcome as the book of
// the shared state, the account's figures, and the risk of the book.

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <cmath>

#include "core/positions/book_risk.h"
#include "core/support/i18n.h"
#include "core/support/tws_settings.h"
#include "option_ev/portfolio_risk.h"
#include "ui/pages/positions_page.h"
#include "ui/pages/run_controller.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/book_sort_proxy.h"
#include "ui/widgets/book_table_model.h"
#include "ui/widgets/book_texts.h"
#include "ui/widgets/number_text.h"
#include "ui/workers/positions_worker.h"

namespace velmora {

namespace {

// Passed to show_message for a failed load: 20 seconds, time enough to read a longer reason.
constexpr int FAILURE_MESSAGE_MS = 20000;
// The cushion is held as a fraction and multiplied by 100 for display: 0.4567 becomes 45.67 and is
// written with one decimal.
constexpr int CUSHION_DECIMALS = 1;

// Case matters in Qt's date formats: MM is the month, mm the minutes, and HH the hour on the
// 24-hour clock.
const char* const READ_TIME_FORMAT = "yyyy-MM-dd HH:mm";

}  // namespace

// Gathers all the worker needs before it starts: mode, settings and, for a live load, the
// connection. The outcome comes back through the worker's finished signal to _on_loaded.
void PositionsPage::load_positions() {
    // One load at a time: a second request during a run is dropped, not queued.
    if (run_->running()) return;
    PositionsRequest request;
    request.test_mode = state_->test_mode();
    // Taken once, at the start of the load. Later changes on the other pages do not reach this
    // request; _show_detail compares the book's settings with the current ones to tell the user.
    // Without a source the defaults of BookSettings apply.
    request.settings = settings_ ? settings_() : BookSettings{};
    // In test mode the account request stays unset, and neither the TWS settings are read nor the
    // connecting message shown.
    if (!request.test_mode) {
        const TwsSettings tws = _get_tws_settings();
        request.account = AccountRequest{tws.host.toStdString(), tws.port, tws.client_id, tws.market_data};
        state_->status()->show_message(
            i18n::tr("positions.status.connecting", "Reading the account from TWS / IB Gateway…"));
    }
    auto* worker = new PositionsWorker(request, client_options_);
    worker->setObjectName("positionsWorker");
    run_->start(worker, &PositionsWorker::finished, [this](const PositionsOutcome& outcome) { _on_loaded(outcome); },
                i18n::tr("positions.progress.positions", "Loading positions..."),
                request.test_mode ? i18n::tr("positions.progress.test", "Loading the test book...")
                                  : i18n::tr("positions.progress.connect", "Connecting to Interactive Brokers..."));
}

// Receives success and failure alike. Only a success that really carries a book goes on to the
// shared state, since the book is dereferenced below.
void PositionsPage::_on_loaded(const PositionsOutcome& outcome) {
    // A failed or stopped load leaves the book on display as it was.
    if (!outcome.ok() || !outcome.book) {
        // An outcome may fail without giving a reason; the general sentence then keeps the message
        // from ending in nothing after its colon.
        const QString why = outcome.error.empty() ? i18n::tr("positions.error.unexpected", "Unexpected failure while "
                                                                                          "reading the account")
                                                  : QString::fromStdString(outcome.error);
        state_->status()->show_message(i18n::tr("positions.status.failed", "Loading the positions failed: %1").arg(why),
                                       FAILURE_MESSAGE_MS);
        return;
    }
    // The time is kept in UTC and turned into local time only for display, in _source_text. This
    // handler redraws nothing itself: _show_book and its helpers read the book back from the
    // state.
    state_->set_account_book(outcome.book, QDateTime::currentDateTimeUtc());
    state_->status()->show_message(
        i18n::tr("positions.progress.done", "%1 positions loaded").arg(outcome.book->positions.size()));
}

// Joins up to three parts with dots: where the book came from, when it was read if that is known,
// and the number of accounts. One account is the plain case and is not mentioned; with two the
// text ends in "2 accounts summed".
QString PositionsPage::_source_text() const {
    const AccountBookPtr& book = state_->account_book();
    if (!book) return i18n::tr("positions.source.none", "No positions loaded.");
    QString text = book->source == BOOK_SOURCE_TEST ? i18n::tr("positions.source.test", "Test book (dummy data)")
                                                    : i18n::tr("positions.source.tws", "From TWS");
    if (state_->book_read_time())
        text += " · " + i18n::tr("positions.source.read_at", "read %1")
                            .arg(state_->book_read_time()->toLocalTime().toString(READ_TIME_FORMAT));
    if (book->account.accounts > 1)
        text += " · " + i18n::tr("positions.source.accounts", "%1 accounts summed").arg(book->account.accounts);
    return text;
}

// Fills the figures by their ids, then the notes. Without a book each figure shows the dash, so
// values of an earlier book do not stay on display.
void PositionsPage::_show_account() {
    const AccountBookPtr& book = state_->account_book();
    source_label_->setText(_source_text());
    const QString dash = i18n::tr("metrics.dash", "—");
    for (Figure& f : figures_) {
        if (!book) {
            f.value->setText(dash);
            continue;
        }
        const AccountFigures& a = book->account;
        // A std::string, so that the comparisons below compare text; with the bare const char*
        // they would compare addresses. An id that matches no branch leaves its value empty.
        const std::string id = f.id;
        QString text;
        // The six figures from here to full_maint_margin_req are written in the account's own
        // currency. The short put capital and the free cash further down go through dollar_text,
        // which is given no currency.
        if (id == "net_liquidation") text = ui::account_amount_text(a.net_liquidation, a.currency);
        else if (id == "total_cash_value") text = ui::account_amount_text(a.total_cash_value, a.currency);
        else if (id == "available_funds") text = ui::account_amount_text(a.available_funds, a.currency);
        else if (id == "buying_power") text = ui::account_amount_text(a.buying_power, a.currency);
        else if (id == "excess_liquidity") text = ui::account_amount_text(a.excess_liquidity, a.currency);
        else if (id == "full_maint_margin_req") text = ui::account_amount_text(a.full_maint_margin_req, a.currency);
        else if (id == "cushion") text = a.cushion ? ui::percent_text(*a.cushion * 100.0, CUSHION_DECIMALS) : dash;
        else if (id == "short_put_capital") text = ui::dollar_text(a.short_put_capital);
        else if (id == "free_cash") text = ui::dollar_text(a.free_cash);
        else if (id == "positions") {
            // is_short_put adds 1 or 0 for each position: five positions with three short puts
            // among them read "5 (3 short puts)".
            int short_puts = 0;
            for (const BookPositionPtr& p : book->positions) short_puts += p->is_short_put();
            text = i18n::tr("positions.count_value", "%1 (%2 short puts)").arg(book->positions.size()).arg(short_puts);
        }
        f.value->setText(text);
    }
    QStringList notes;
    if (book)
        for (const std::string& n : book->notes) notes << QString::fromStdString(n);
    notes_label_->setText(notes.join(" · "));
    notes_label_->setVisible(!notes.isEmpty());
    // The new texts may be wider or narrower than the old ones, so the number of columns is worked
    // out again.
    _arrange_for_width();
}

// Brings the whole page in line with the book in the shared state, which may be null. The model is
// filled first, because the table's fit and the selection read from it.
void PositionsPage::_show_book() {
    const AccountBookPtr& book = state_->account_book();
    // Dropped before the model changes, so that nothing called in between works with a position of
    // the former book.
    chosen_ = nullptr;
    model_->set_book(book);
    const bool any = book && !book->positions.empty();
    table_->setVisible(any);
    empty_label_->setVisible(!any);
    // Only a loaded book without positions changes this text; with no book at all the label keeps
    // the text it has.
    if (book && book->positions.empty())
        empty_label_->setText(i18n::tr("positions.empty_book", "The account holds no positions."));
    _fit_table(table_, MAX_VISIBLE_ROWS);
    _show_account();
    _update_risk_controls();
    // Called directly because a model reset clears the selection without emitting
    // selectionChanged; the detail would otherwise stay as it was.
    _on_selection_changed();
}

void PositionsPage::_update_risk_controls() {
    const AccountBookPtr& book = state_->account_book();
    // Asks for the positions the risk dialog can use, not for the book's size: a book can hold
    // positions and still give none.
    const bool any = book && !book_risk_positions(*book).empty();
    risk_button_->setEnabled(any && !run_->running());
    risk_button_->setToolTip(any ? i18n::tr("positions.risk_tip",
                                            "What the short puts held are expected to earn and can lose when their "
                                            "underlyings fall together: Monte Carlo with the exit rules of the "
                                            "Expected Value page.")
                                 : i18n::tr("positions.risk_none", "Load positions first: the book holds no short put "
                                                                   "with expected values."));
    const OptimizedPortfolioPtr& recommended = state_->recommended_portfolio();
    // The recommendation is only ever an addition, so it needs a usable book as well as a
    // portfolio that is not empty.
    const bool can_add = any && recommended && !recommended->positions.empty();
    with_recommendation_->setEnabled(can_add);
    // A disabled box still reports its tick, and _on_risk_clicked reads it; clearing it also keeps
    // an old choice from coming back when a new portfolio enables the box.
    if (!can_add) with_recommendation_->setChecked(false);
    with_recommendation_->setToolTip(
        can_add ? i18n::tr("positions.with_recommendation_tip", "Adds the portfolio recommended by the last "
                                                                "optimization (%1) to the book's short puts.")
                      .arg(QString::fromStdString(recommended->name))
                : i18n::tr("positions.with_recommendation_none", "No recommended portfolio yet: run the Quick "
                                                                 "Optimization or an optimization on the Portfolio "
                                                                 "Optimization page."));
}

// Checks book and positions again instead of relying on the button's state, so no signal goes out
// with an empty list.
void PositionsPage::_on_risk_clicked() {
    const AccountBookPtr& book = state_->account_book();
    if (!book) return;
    std::vector<ev::RiskPosition> positions = book_risk_positions(*book);
    if (positions.empty()) return;
    QString name = i18n::tr("positions.risk_name", "My book");
    const OptimizedPortfolioPtr& recommended = state_->recommended_portfolio();
    if (with_recommendation_->isChecked() && recommended) {
        // Appended behind the book's own short puts without merging: three held and five
        // recommended give eight entries, even where two name the same put. The name changes along
        // with the list, so the dialog is told which of the two it shows.
        for (const ev::RiskPosition& p : ev::risk_positions(recommended->positions)) positions.push_back(p);
        name = i18n::tr("positions.risk_name_with", "My book + %1").arg(QString::fromStdString(recommended->name));
    }
    emit risk_requested(positions, name);
}

}  // namespace velmora
