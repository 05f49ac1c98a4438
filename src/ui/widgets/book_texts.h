// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the account's book as the positions page shows them, as plain functions of the
// records: a position's kind and name, the advice with what it gains, amounts in the account's
// currency. Kept apart from the widgets so that each rule can be checked on its own.

#include <QColor>
#include <QString>

#include <optional>

#include "core/positions/account_book.h"

namespace velmora::ui {

// Row colours by advice: light enough for dark text, told apart by hue and brightness.
inline const QColor HOLD_ROW_COLOUR{"#dcefe0"};
inline const QColor CLOSE_ROW_COLOUR{"#fbe0c8"};
inline const QColor ROLL_ROW_COLOUR{"#d3e4f5"};
QColor advice_colour(PositionAdvice advice);

// "Put", "Call", "Stock" / "Aktie", "Future"; any other type as the book names it.
QString position_kind_text(const BookPosition& p);
// "KO 57.5 Put 2025-02-21" for an option, the ticker and its kind for anything else.
QString position_name(const BookPosition& p);

// What the advised alternative gains over holding (close: ev_close − ev_hold; roll: the best
// roll's ev_gain); for hold the better of the two, which gains nothing; absent without figures.
std::optional<double> advice_gain(const BookPosition& p);
// "Hold", "Close" / "Schließen", "Roll" / "Rollen".
QString advice_word(PositionAdvice advice);
// "Close +$45.20", "Roll +$0.42", "Hold"; empty for a position that gets no advice.
QString advice_text(const BookPosition& p);

// "$12,345.68" for US dollars, "12,345.68 EUR" in another currency, the dash when absent.
QString account_amount_text(const std::optional<double>& value, const std::optional<std::string>& currency);
// "$-12.50", the dash when absent.
QString dollar_text(const std::optional<double>& value);

}  // namespace velmora::ui
