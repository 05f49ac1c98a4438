// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/positions/account_summary.h"

using namespace velmora;
using Row = tws::AccountSummaryRow;

// The whole list is compared, so a tag added, dropped or moved to another place fails, not only a
// misspelt one.
TEST(AccountSummary, TagsAskedForAreTheBooksSeven) {
    EXPECT_EQ(account_summary_tag_names(),
              (std::vector<std::string>{"NetLiquidation", "TotalCashValue", "AvailableFunds", "BuyingPower",
                                        "ExcessLiquidity", "FullMaintMarginReq", "Cushion"}));
}

// One set of rows per account: money is added up, the cushion (a ratio) is not.
TEST(AccountSummary, AccountsAreSummedAndRatiosStayRatios) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        AccountFigures expected;
    };
    // Takes only the figures that the cases vary; the remaining members of AccountFigures keep
    // their defaults and are not compared below. An argument of std::nullopt means the rows do not
    // settle that figure, which is different from 0.
    const auto figures = [](int accounts, std::optional<std::string> currency, std::optional<double> net,
                            std::optional<double> cash, std::optional<double> excess, std::optional<double> cushion) {
        AccountFigures f;
        f.accounts = accounts;
        f.currency = std::move(currency);
        f.net_liquidation = net;
        f.total_cash_value = cash;
        f.excess_liquidity = excess;
        f.cushion = cushion;
        return f;
    };
    // No row here names its account; in each case the expected count equals the number of
    // NetLiquidation rows. For two accounts the cushion is (40000 + 5000) / (100000 + 50000) =
    // 0.3, not 0.4 + 0.1. With USD and EUR mixed, net liquidation and currency are empty, but cash
    // is still 1000 + 2000 = 3000 because both its rows are in USD. "1,000.00" must be skipped,
    // not read as 1.
    const Case cases[] = {
        {"one account keeps TWS's cushion",
         {{1, "NetLiquidation", "1000414.50", "USD"}, {1, "ExcessLiquidity", "1000409.61", "USD"},
          {1, "Cushion", "0.999995", ""}, {1, "TotalCashValue", "60000.00", "USD"}},
         figures(1, "USD", 1000414.50, 60000.0, 1000409.61, 0.999995)},
        {"two accounts: sums, and the cushion of the sums",
         {{1, "NetLiquidation", "100000.00", "USD"}, {1, "ExcessLiquidity", "40000.00", "USD"},
          {1, "Cushion", "0.4", ""}, {1, "NetLiquidation", "50000.00", "USD"}, {1, "ExcessLiquidity", "5000.00", "USD"},
          {1, "Cushion", "0.1", ""}},
         figures(2, "USD", 150000.0, std::nullopt, 45000.0, 0.3)},
        {"two currencies cannot be added",
         {{1, "NetLiquidation", "100000.00", "USD"}, {1, "NetLiquidation", "68000.00", "EUR"},
          {1, "TotalCashValue", "1000.00", "USD"}, {1, "TotalCashValue", "2000.00", "USD"}},
         figures(2, std::nullopt, std::nullopt, 3000.0, std::nullopt, std::nullopt)},
        {"other tags and values that are no number are passed over",
         {{1, "AccountType", "INDIVIDUAL", ""}, {1, "FullInitMarginReq", "5.00", "USD"},
          {1, "TotalCashValue", "n/a", "USD"}, {1, "TotalCashValue", "1,000.00", "USD"},
          {1, "NetLiquidation", "68000.00", "EUR"}},
         figures(1, "EUR", 68000.0, std::nullopt, std::nullopt, std::nullopt)},
        {"no rows", {}, figures(0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
    };
    for (const Case& c : cases) {
        const AccountFigures f = sum_account_summary(c.rows);
        EXPECT_EQ(f.accounts, c.expected.accounts) << c.name;
        EXPECT_EQ(f.currency, c.expected.currency) << c.name;
        EXPECT_EQ(f.net_liquidation, c.expected.net_liquidation) << c.name;
        EXPECT_EQ(f.total_cash_value, c.expected.total_cash_value) << c.name;
        EXPECT_EQ(f.excess_liquidity, c.expected.excess_liquidity) << c.name;
        // Has to be an ASSERT: the next block reads the expected cushion whenever the result has
        // one, and dereferencing an empty optional is undefined.
        ASSERT_EQ(f.cushion.has_value(), c.expected.cushion.has_value()) << c.name;
        if (f.cushion) {
            // The cushion of several accounts is a quotient, and 45000 / 150000 in floating point
            // need not be the same double as the literal 0.3.
            EXPECT_NEAR(*f.cushion, *c.expected.cushion, 1e-12) << c.name;
        }
        EXPECT_FALSE(f.free_cash) << c.name << ": free cash needs the short puts";
    }
}
