// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/model/models.h"

using namespace velmora;
using namespace std::chrono;

namespace {
// Checks three promises of the model records: an option built from its required fields leaves the
// optional ones empty, optimized portfolios compare by the contents behind their pointers, and a
// position held by two lists is one record.
const Date kExpiry{year{2025}, month{1}, day{17}};
}

TEST(Models, OptionFromRequiredFieldsHasEveryOtherFieldAbsent) {
    const auto o = make_option("KO", 60.0, kExpiry, "put", 1.25);
    EXPECT_FALSE(o->delta || o->gamma || o->theta || o->vega || o->spot_price || o->dte ||
                 o->annualized_return || o->bid || o->ask || o->implied_volatility ||
                 o->open_interest || o->delta_source || o->data_source);
}

TEST(Models, OptimizedPortfoliosCompareByValueThroughSharedRecords) {
    auto make = [] {
        OptimizedPortfolio p;
        p.positions = {make_position(make_option("KO", 60.0, kExpiry, "put", 1.0), 2)};
        p.total_premium = 198.0;
        p.total_capital = 12000.0;
        p.name = "Front 1 - 1";
        return p;
    };
    // Each call of the lambda builds new option and position records, so equality here cannot come
    // from shared pointers.
    OptimizedPortfolio a = make(), b = make();
    EXPECT_NE(a.positions[0], b.positions[0]);  // distinct records ...
    EXPECT_EQ(a, b);                            // ... equal values
    b.positions[0]->option->delta = -0.2;
    EXPECT_NE(a, b);
    b = make();
    // b equals a again before this line, so the extra entry makes the length of the list the only
    // difference.
    b.positions.push_back(a.positions[0]);
    EXPECT_NE(a, b);
}

TEST(Models, PositionChangeIsSeenThroughEverySharingList) {
    Portfolio scanned;
    scanned.positions.push_back(make_position(make_option("T", 20.0, kExpiry, "put", 0.3), 1));
    // Copies the pointer, not the record: 1 + 1 contracts must read as 2 through the other list.
    std::vector<PositionPtr> manual = {scanned.positions[0]};
    manual[0]->contracts += 1;
    EXPECT_EQ(scanned.positions[0]->contracts, 2);
}
