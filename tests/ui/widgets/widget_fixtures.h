// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small records and a language switch for the widget tests.

#include <gtest/gtest.h>

#include <QSettings>

#include <optional>
#include <string>

#include "core/model/models.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"

namespace velmora::test {

inline Date ymd(int y, unsigned m, unsigned d) {
    return Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// An option with the fields the widgets read; everything optional starts absent.
struct OptionSpec {
    std::string ticker = "KO";
    double strike = 60.0;
    Date expiry = ymd(2026, 3, 20);
    double premium = 1.0;
    std::optional<double> delta{};
    std::optional<int> dte{};
    std::optional<double> ret{};
    std::optional<std::string> source{};
    std::optional<double> spot{};
    std::optional<double> bid{};
    std::optional<double> ask{};
};

inline OptionPtr make_test_option(const OptionSpec& s) {
    auto o = make_option(s.ticker, s.strike, s.expiry, "put", s.premium);
    o->delta = s.delta;
    o->dte = s.dte;
    o->annualized_return = s.ret;
    o->data_source = s.source;
    o->spot_price = s.spot;
    o->bid = s.bid;
    o->ask = s.ask;
    return o;
}

inline PositionPtr make_test_position(const OptionSpec& s, int contracts = 1, bool pareto = false) {
    return make_position(make_test_option(s), contracts, pareto);
}

// Each test starts in English with the shipped translation files and ends in English.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
    }
    void TearDown() override { i18n::set_language("en"); }
};

}  // namespace velmora::test
