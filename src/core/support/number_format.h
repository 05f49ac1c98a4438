// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number rounding and formatting shared by every part of the program.
// All of them work on the exact binary value, with exact halves going to the even neighbour.

#include <string>

namespace velmora {

// How a number is written: English "10,000.50", German "10.000,50". The program writes the English
// form unless the user asked for every number in the language shown.
enum class NumberConvention { English, German };

// Rounds to `places` decimal places, like Python's round(): correctly rounded, halves to even.
double round_half_even(double value, int places);

// Fixed decimals, optionally with "," as thousands separator ("12,345.68").
std::string format_fixed(double value, int places, bool thousands = false);

// Shortest text that reads back as the same number, with at least one digit after the point
// ("60.0", "152.5").
std::string format_short(double value);
// The same without the forced decimal of a whole number ("150", "152.5").
std::string format_shortest(double value);

// A number written by the functions above, in `convention`: German swaps the decimal point and the
// thousands comma ("12,345.68" becomes "12.345,68"); English leaves it as it is.
std::string in_convention(std::string english, NumberConvention convention);

}  // namespace velmora
