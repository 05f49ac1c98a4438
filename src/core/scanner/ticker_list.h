// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tickers a user types, as every front end reads them.

#include <QString>

#include <string>
#include <vector>

namespace velmora {

// "a, b,c" -> {"A", "B", "C"}: split at commas, each piece trimmed and upper-cased, empty pieces
// dropped; duplicates stay, in order.
std::vector<std::string> parse_tickers(const QString& text);

}  // namespace velmora
