// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Amounts as people type them, read one way by every input of the window and by the command
// line. English writes "10,000.50", German "10.000,50"; a "$", a sign and spaces may stand
// around the digits. The reading never drops or reorders a character: text that is not one
// number in one of the two conventions is refused as a whole, so "1e12" never becomes 112.
//
// Which mark is the decimal mark:
// - both "," and "." present: the later one (it must occur once), the other groups thousands;
// - one of them several times: it groups thousands ("1,234,567", "1.234.567");
// - one of them once: it groups thousands when it is the language's thousands mark, follows a
//   leading group of 1 to 3 digits (not starting with 0) and is followed by exactly three digits
//   ("50,000" in English, "50.000" in German); otherwise it is the decimal mark ("1,5", "1.5").
// Spaces only group thousands. Thousands marks must stand between whole groups of three digits.

#include <QString>

#include <optional>

namespace velmora {

enum class NumberConvention { English, German };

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
