// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/scanner/ticker_list.h"

using namespace velmora;

// The same reading for the portfolio page's scan, the quick optimization and velmora-cli --tickers.
TEST(TickerList, TextIsSplitTrimmedAndUpperCased) {
    struct Case {
        const char* name;
        QString text;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"lower case, stray spaces, empty piece", " intc ,, ko ", {"INTC", "KO"}},
        {"duplicates are kept in order", "aapl,KO,AAPL", {"AAPL", "KO", "AAPL"}},
        {"nothing but commas", " , ,,", {}},
        {"empty", "", {}},
        {"one ticker", "t", {"T"}},
        {"tabs and a line break around a piece", "\tko\n,brk.b", {"KO", "BRK.B"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tickers(c.text), c.want) << c.name;
}
