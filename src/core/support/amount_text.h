// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Amounts as people type them, read one way by every input of the window and by the command
// line. English writes "10,000.50", German "10.000,50"; a "$", a sign and spaces may stand
// around the digits. The reading never drops, reorders or reinterprets a character: text that is
// not one number in the convention is refused as a whole, so "1e12" never becomes 112 and
// "2,5" in English is neither 2.5 nor 25.
//
// Thousands marks (and spaces) group whole groups of exactly three digits after a leading group
// of one to three digits that does not start with 0.
// - English: the comma only groups; the point is the decimal mark, once, with nothing but digits
//   after it ("1,0000", "2,5", "25,00" and "25.000,50" are refused).
// - German: the comma is the decimal mark, once, with nothing but digits after it; points before
//   it group. Without a comma, points that group whole groups of three group ("50.000"); a single
//   point that groups nothing is a decimal point, as the program writes "0.70" in German too.

#include <QString>

#include <optional>

#include "core/support/number_format.h"

namespace velmora {

// "de" reads German, every other language English.
NumberConvention number_convention(const QString& language);
// The convention of the language the program currently shows.
NumberConvention current_number_convention();

struct TypedAmount {
    double value = 0.0;             // finite; magnitudes beyond double read as the largest double
    bool has_decimal_mark = false;  // "5.0" has one, "5" and "5,000" (grouped) have none
};

// Nothing for an empty text and for text that is no amount (letters, an exponent, a sign after
// the digits, two "$", misplaced thousands marks, two decimal marks).
std::optional<TypedAmount> read_typed_amount(const QString& text, NumberConvention convention);

// The value written the way the convention reads it back: no thousands marks, the language's
// decimal mark, `decimals` places (trailing zeros kept).
QString amount_plain_text(double value, int decimals, NumberConvention convention);

// With thousands marks ("10,000.50" / "10.000,50"); used in messages.
QString amount_grouped_text(double value, int decimals, NumberConvention convention);

}  // namespace velmora
