// SPDX-License-Identifier: GPL-3.0-or-later
// The positions page's detail of the chosen position: holding, closing now and the best roll
// side by side, the roll candidates, and the way to the expected-value page.

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <cmath>

#include "core/positions/roll_candidates.h"
#include "core/support/i18n.h"
#include "ui/pages/positions_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/book_sort_proxy.h"
#include "ui/widgets/book_table_model.h"
#include "ui/widgets/book_texts.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/roll_table_model.h"

namespace velmora {

namespace {

// The border of a box that is not advised. It is pasted whole into the frame's style sheet in
// _show_values, hence the closing semicolon, as in the border of the advised box.
const char* const BOX_BORDER = "border: 1px solid #dee2e6;";

// "+$12.30 vs. hold" / "$-4.10 vs. hold"
QString versus_hold(double gain) {
    // Only a gain above zero is given a sign here. A loss brings its minus from money_text, and a
    // gain of exactly zero is written without a plus.
    const QString amount = gain > 0.0 ? "+" + ui::money_text(gain) : ui::money_text(gain);
    return i18n::tr("positions.vs_hold", "%1 vs. hold").arg(amount);
}

}  // namespace

// Runs when the selected row changes and is also called at the end of _show_book. With no row
// selected chosen_ becomes null, and _show_detail then hides the tile.
void PositionsPage::_on_selection_changed() {
    BookPositionPtr chosen;
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    // The view counts rows in the proxy's sorted order, position_at in the model's own. Without
    // mapToSource a sorted table would show the detail of another position than the one clicked.
    if (!rows.isEmpty()) chosen = model_->position_at(proxy_->mapToSource(rows.front()).row());
    chosen_ = chosen;
    _show_detail();
}

// Expects a short put whose ev_hold is present, which _show_detail checks first. ev_close may
// still be missing and the rolls may be empty; both cases have their own texts below.
void PositionsPage::_show_values(const BookPosition& p) {
    hold_box_.caption->setText(i18n::tr("positions.value.hold", "Hold to the end"));
    close_box_.caption->setText(i18n::tr("positions.value.close", "Close now"));
    roll_box_.caption->setText(i18n::tr("positions.value.roll", "Best roll"));
    hold_box_.value->setText(ui::dollar_text(p.ev_hold));
    hold_box_.note->setText(i18n::tr("positions.value.hold_note", "under the exit rules"));
    close_box_.value->setText(ui::dollar_text(p.ev_close));
    // The difference is closing less holding: with 40 to close and 52 to hold the note gets -12,
    // with 60 to close it gets +8. Both values must be present to be subtracted.
    close_box_.note->setText(p.ev_close && p.ev_hold ? versus_hold(*p.ev_close - *p.ev_hold)
                                                     : i18n::tr("positions.value.no_ask", "no ask to buy back at"));
    // The first candidate is taken as the best, so the rolls must arrive sorted best first. A roll
    // closes the present put and opens another, so its value is both parts together: -50 for
    // closing and 80 for the new put show 30. Without ev_close there is no sum to form, and the
    // dash is shown.
    if (!p.rolls.empty() && p.ev_close) {
        const RollCandidate& best = p.rolls.front();
        roll_box_.value->setText(ui::money_text(*p.ev_close + best.ev_roll));
        roll_box_.note->setText(versus_hold(best.ev_gain));
    } else {
        roll_box_.value->setText(i18n::tr("metrics.dash", "—"));
        roll_box_.note->setText(i18n::tr("positions.value.no_roll", "no roll pays more than holding"));
    }
    // The advised value stands out in the colour of its row.
    const std::vector<std::pair<const ValueBox*, PositionAdvice>> boxes = {
        {&hold_box_, PositionAdvice::Hold}, {&close_box_, PositionAdvice::Close}, {&roll_box_, PositionAdvice::Roll}};
    for (const auto& [box, advice] : boxes) {
        // An absent advice equals none of the three, so then no box is highlighted.
        const bool advised = p.advice == advice;
        box->frame->setProperty("advised", advised);
        const QString name = box->frame->objectName();
        // The rule is bound to the frame's object name because a QLabel is itself a QFrame: a
        // plain QFrame rule would draw a border round the labels inside too. The sheet is set
        // again for every box each time, so the highlight of the position shown before does not
        // linger.
        box->frame->setStyleSheet(
            QStringLiteral("QFrame#%1 { background-color: %2; %3 border-radius: 8px; }"
                           "QFrame#%1 QLabel { background: transparent; border: none; }")
                .arg(name, advised ? ui::advice_colour(advice).name() : QStringLiteral("#f8f9fa"),
                     advised ? QStringLiteral("border: 2px solid #124559;") : QString(BOX_BORDER)));
    }
}

// Works through the cases by early return: nothing chosen, not a short put, a short put without
// expected values, and last the valued short put, the only one to reach _show_values.
void PositionsPage::_show_detail() {
    const BookPositionPtr& p = chosen_;
    detail_tile_->setVisible(p != nullptr);
    // Set ahead of the early returns, so that the rolls of the former position are dropped
    // whatever is chosen now.
    rolls_model_->set_position(p && p->is_short_put() ? p : nullptr);
    open_ev_button_->setEnabled(p && p->option);
    if (!p) return;

    QString title = ui::position_name(*p) + " · ";
    // For an option the sign becomes a word, so -2 reads "2 short" and 2 reads "2 long". Other
    // holdings keep their signed quantity.
    const QString count = ui::shortest_text(std::abs(p->quantity));
    if (p->type == "option")
        title += (p->quantity < 0 ? i18n::tr("positions.detail.short", "%1 short") : i18n::tr("positions.detail.long",
                                                                                             "%1 long"))
                     .arg(count);
    else
        title += i18n::tr("positions.detail.units", "%1 held").arg(ui::shortest_text(p->quantity));
    // The test is whether a value is present, not whether it is above zero: 0 days to expiry is
    // still written.
    if (p->dte) title += " · " + i18n::tr("positions.detail.dte", "%1 days to expiry").arg(*p->dte);
    if (p->capital) title += " · " + i18n::tr("positions.detail.capital", "capital %1").arg(ui::money_text(*p->capital));
    detail_title_->setText(title);

    const bool valued = p->is_short_put() && p->ev_hold;
    values_panel_->setVisible(valued);
    rolls_panel_->setVisible(valued);
    if (!p->is_short_put()) {
        detail_note_->setText(i18n::tr("positions.detail.not_short_put",
                                       "Only short puts are valued: holding, closing and rolling are figures of a "
                                       "short put."));
        return;
    }
    // The reason stored with the position is preferred; the general sentence serves when none was
    // stored.
    if (!p->ev_hold) {
        detail_note_->setText(p->ev_error ? QString::fromStdString(*p->ev_error)
                                          : i18n::tr("positions.detail.no_values", "No expected values."));
        return;
    }
    _show_values(*p);
    // Counts what set_position put into the model above, so that call has to come first.
    const int rows = rolls_model_->rowCount();
    rolls_table_->setVisible(rows > 0);
    rolls_caption_->setText(rows > 0 ? i18n::tr("positions.rolls_caption", "Roll candidates (best first)")
                                     : i18n::tr("positions.rolls_none", "No roll candidate pays more than holding."));
    if (rows > 0) _fit_table(rolls_table_, MAX_ROLLS);
    const QString advice = p->advice ? ui::advice_word(*p->advice) : QString();
    QString note = i18n::tr("positions.detail.rules_note",
                            "Advice: %1. Expected values with the exit rules and settings of the Expected Value page "
                            "at loading; closing counts the fee once per contract.")
                       .arg(advice);
    const AccountBookPtr& book = state_->account_book();
    // The settings are asked for afresh and compared with those kept in the book. Only params
    // counts here: a difference elsewhere in the settings does not add the sentence.
    if (book && settings_ && settings_().params != book->settings.params)
        note += " " + i18n::tr("positions.detail.rules_changed",
                               "Those settings have changed since: load the positions again to apply them.");
    detail_note_->setText(note);
    // Panels have been shown and the rolls table refitted, so the arrangement has to be worked out
    // again.
    _arrange_for_width();
}

void PositionsPage::_on_open_ev() {
    // The same condition enables the button in _show_detail; it is tested again because both
    // pointers are followed here.
    if (chosen_ && chosen_->option) emit ev_requested(chosen_->option);
}

}  // namespace velmora
