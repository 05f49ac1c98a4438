// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number rounding and formatting shared by every part of the program.
// All of them work on the exact binary value, with exact halves going to the even neighbour.

#include <string>

namespace velmora {

// Rounds to `places` decimal places, like Python's round(): correctly rounded, halves to even.
double round_half_even(double value, int places);

// Fixed decimals, optionally with "," as thousands separator ("12,345.68").
std::string format_fixed(double value, int places, bool thousands = false);

// Shortest text that reads back as the same number, with at least one digit after the point
// ("60.0", "152.5").
std::string format_short(double value);

}  // namespace velmora
