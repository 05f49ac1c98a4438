// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include "core/model/setting_ranges.h"
#include "core/portfolio/optimization_checks.h"
#include "core/portfolio/quick_optimization.h"
#include "core/scanner/ib_scanner.h"

using namespace velmora;
using R = SettingFault::Rule;

namespace {
// Checks which setting values are accepted, and which setting, rule and wording a refused one
// reports. Each check returns an optional fault, where an empty one means accepted, and this
// helper turns it into text, empty for no fault, so that failure messages can print it. The first
// test goes through single values and ordered pairs in a table. The other two pass whole parameter
// structures, starting from the defaults and breaking one value at a time.
std::string problem(const std::optional<SettingFault>& f, SettingNames names = SettingNames::flags) {
    return f ? setting_fault_problem(*f, names).toStdString() : std::string();
}
}  // namespace

TEST(SettingRanges, ValuesOutsideTheirRangeOrOrderAreNamed) {
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::optional<SettingFault> fault;
        const SettingRange* setting;  // null: accepted
        const char* text = "";
    } cases[] = {
        {"population at its maximum", check_setting(setting::POP_SIZE, 10000), nullptr},
        {"population 2,147,483,647", check_setting(setting::POP_SIZE, 2147483647.0), &setting::POP_SIZE,
         "must be a whole number from 1 to 10000, got 2147483647"},
        {"population 1.5", check_setting(setting::POP_SIZE, 1.5), &setting::POP_SIZE,
         "must be a whole number from 1 to 10000, got 1.5"},
        {"delta 0.1", check_setting(setting::DELTA_MIN, 0.1), &setting::DELTA_MIN,
         "must be from -1.0 to 0.0, got 0.1"},
        {"not a number", check_setting(setting::FEE, nan), &setting::FEE, "must be from 0.0 to 10000.0, got nan"},
        {"equal bounds", check_order(setting::MIN_DAYS, 30, setting::MAX_DAYS, 30), nullptr},
        {"min days above max days", check_order(setting::MIN_DAYS, 31, setting::MAX_DAYS, 30), &setting::MIN_DAYS,
         "must not be greater than --max-days (30), got 31"},
    };
    for (const auto& c : cases) {
        // A row without a setting must be accepted; the loop moves on here because the checks
        // below dereference the fault.
        if (!c.setting) {
            EXPECT_FALSE(c.fault) << c.name << ": " << problem(c.fault);
            continue;
        }
        // ASSERT stops the test before an empty optional would be dereferenced.
        ASSERT_TRUE(c.fault) << c.name;
        // Compares addresses, so the fault has to point at the very setting object. For 31 days
        // against 30 that is MIN_DAYS, the lower side of the pair.
        EXPECT_EQ(c.fault->setting, c.setting) << c.name;
        EXPECT_EQ(problem(c.fault), c.text) << c.name;
    }
    EXPECT_EQ(setting_name(setting::MAX_INVEST, SettingNames::flags), "--max-invest");
    EXPECT_EQ(setting_name(setting::MAX_INVEST, SettingNames::keys), "max_invest_per_underlying");
}

TEST(SettingRanges, OptimizationSettingsAndWeights) {
    EXPECT_FALSE(check_optimization_settings(OptimizationSettings{}));
    // What the quick page derives from a capital that buys a put is a run the panel could start too.
    for (double capital : {setting::MIN_CAPITAL_LIMIT, 25000.0, 1e6, QUICK_MAX_CAPITAL})
        EXPECT_FALSE(check_optimization_settings(quick_optimization_settings(capital))) << capital;

    OptimizationSettings s;
    s.delta_min = -0.01;  // above delta_max -0.05
    EXPECT_EQ(check_optimization_settings(s)->setting, &setting::DELTA_MIN);
    // Back to the defaults, so that the next fault is the only one present.
    s = {};
    // One above the margin breaks the order whatever the default margin is.
    s.min_capital = s.margin + 1;
    EXPECT_EQ(check_optimization_settings(s)->rule, R::above_other);
    s = {};
    s.n_gen = 0;
    EXPECT_EQ(check_optimization_settings(s)->setting, &setting::N_GEN);

    EXPECT_FALSE(check_topsis_weights(TopsisWeights{}));
    // One weight above zero is enough; three zeros are refused.
    EXPECT_FALSE(check_topsis_weights({0, 0, 1}));
    EXPECT_EQ(check_topsis_weights({0, 0, 0})->rule, R::all_zero);
    // These weights add up to 1, yet the negative one is refused by itself.
    EXPECT_EQ(check_topsis_weights({0.5, -0.1, 0.6})->rule, R::range);
}

TEST(SettingRanges, ScanThresholds) {
    ScanParameters p;
    EXPECT_FALSE(check_scan_thresholds(p));
    p.lower_moneyness = 1.2;  // above the upper 1.0
    EXPECT_EQ(check_scan_thresholds(p)->setting, &setting::LOWER_MONEYNESS);
    p = {};
    p.min_strike = 400;  // above the maximum strike 300
    EXPECT_EQ(check_scan_thresholds(p)->setting, &setting::MIN_STRIKE);
    p = {};
    p.min_return = -0.1;
    EXPECT_EQ(check_scan_thresholds(p)->setting, &setting::MIN_RETURN);
}
