// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/book_texts.h"

#include <algorithm>

#include "core/model/date.h"
#include "core/positions/account_summary.h"
#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora::ui {

namespace {
// Turns position records and optional amounts into display texts and colours, keeping no state.
// advice_text() joins the word from advice_word() with the figure from advice_gain(), and
// position_name() builds on position_kind_text() in the same way. Absent input gives an empty
// text, a dash or no value.
constexpr int CENTS = 2;
}  // namespace

QColor advice_colour(PositionAdvice advice) {
    switch (advice) {
        case PositionAdvice::Close: return CLOSE_ROW_COLOUR;
        case PositionAdvice::Roll: return ROLL_ROW_COLOUR;
        case PositionAdvice::Hold: break;
    }
    return HOLD_ROW_COLOUR;
}

QString position_kind_text(const BookPosition& p) {
    // The right is tested before the type, so an option reads as Put or Call and not as its type.
    if (p.right == "put") return QStringLiteral("Put");
    if (p.right == "call") return QStringLiteral("Call");
    if (p.type == "stock") return i18n::tr("positions.kind.stock", "Stock");
    if (p.type == "future") return i18n::tr("positions.kind.future", "Future");
    return QString::fromStdString(p.type);
}

QString position_name(const BookPosition& p) {
    QString name = QString::fromStdString(p.ticker);
    if (p.strike && p.type == "option") name += " " + short_text(*p.strike);
    name += " " + position_kind_text(p);
    if (p.expiry) name += " " + QString::fromStdString(format_date(*p.expiry));
    return name;
}

std::optional<double> advice_gain(const BookPosition& p) {
    // Gains are measured against holding, so without ev_hold none is reported.
    if (!p.advice || !p.ev_hold) return std::nullopt;
    // An ev_close of 120 against an ev_hold of 75 gives a gain of 45.
    const std::optional<double> close =
        p.ev_close ? std::optional<double>(*p.ev_close - *p.ev_hold) : std::nullopt;
    // Only the first roll is read, so the list must arrive with the best one in front.
    const std::optional<double> roll = p.rolls.empty() ? std::nullopt : std::optional<double>(p.rolls.front().ev_gain);
    switch (*p.advice) {
        case PositionAdvice::Close: return close;
        case PositionAdvice::Roll: return roll;
        case PositionAdvice::Hold: break;
    }
    // Reached for hold only: gains of -12 and -3 give -3. If one is absent the other is returned,
    // and if both are, no value.
    if (close && roll) return std::max(*close, *roll);
    return close ? close : roll;
}

QString advice_word(PositionAdvice advice) {
    switch (advice) {
        case PositionAdvice::Close: return i18n::tr("positions.advice.close", "Close");
        case PositionAdvice::Roll: return i18n::tr("positions.advice.roll", "Roll");
        case PositionAdvice::Hold: break;
    }
    return i18n::tr("positions.advice.hold", "Hold");
}

QString advice_text(const BookPosition& p) {
    if (!p.advice) return {};
    QString text = advice_word(*p.advice);
    const std::optional<double> gain = advice_gain(p);
    if (*p.advice != PositionAdvice::Hold && gain) text += " +" + money_text(*gain, CENTS);
    return text;
}

QString account_amount_text(const std::optional<double>& value, const std::optional<std::string>& currency) {
    if (!value) return i18n::tr("metrics.dash", "—");
    // An amount without a currency is treated as being in BOOK_CURRENCY.
    if (!currency || *currency == BOOK_CURRENCY) return money_text(*value, CENTS);
    return fixed_text(*value, CENTS) + " " + QString::fromStdString(*currency);
}

QString dollar_text(const std::optional<double>& value) {
    return value ? money_text(*value, CENTS) : i18n::tr("metrics.dash", "—");
}

}  // namespace velmora::ui
