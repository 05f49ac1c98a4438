// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ticker_list.h"

#include <QStringList>

namespace velmora {

// Splits at commas and trims before testing for emptiness, so " , ,ko" gives only "KO" and blanks
// never become a ticker.
std::vector<std::string> parse_tickers(const QString& text) {
    std::vector<std::string> tickers;
    for (const QString& piece : text.split(',')) {
        const QString ticker = piece.trimmed().toUpper();
        if (!ticker.isEmpty()) tickers.push_back(ticker.toStdString());
    }
    return tickers;
}

}  // namespace velmora
