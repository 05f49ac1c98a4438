// SPDX-License-Identifier: GPL-3.0-or-later
// The sanity gate for TWS's answers: which contracts are what was asked for, and which values of
// an option are taken out, with the text that names them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/scanner/ib_sanity.h"
#include "core/support/message_text.h"

using namespace velmora;
using namespace std::chrono;

namespace {

// A fixed day keeps the expiry checks independent of the clock; the usual expiry of 2025-01-17 is
// 16 days ahead of it.
const Date TODAY{year{2025}, month{1}, day{1}};
const double INF = std::numeric_limits<double>::infinity();

// The defaults describe exactly the put that is asked for, so a case only passes the arguments up
// to the one it spoils.
tws::Contract put(const std::string& symbol = "KO", const std::string& expiry = "20250117", double strike = 45.0,
                  const std::string& right = "P") {
    tws::Contract c;
    c.symbol = symbol;
    c.sec_type = "OPT";
    c.last_trade_date_or_contract_month = expiry;
    c.strike = strike;
    c.right = right;
    return c;
}

// A sound put: bid 1.00, ask 1.05, delta -0.25, sound greeks and IV.
Option sound() {
    Option o;
    o.ticker = "KO";
    o.option_type = "put";
    o.strike = 45.0;
    o.expiry = Date{year{2025}, month{1}, day{17}};
    o.bid = 1.00;
    o.ask = 1.05;
    // The premium equals the bid, so a case that changes the bid sets the premium along with it.
    o.premium = 1.00;
    o.delta = -0.25;
    o.gamma = 0.05;
    o.vega = 0.06;
    o.theta = -0.02;
    o.implied_volatility = 0.3;
    o.annualized_return = 0.5;
    return o;
}

}  // namespace

// Each false row differs from the request in one respect, so a single rule has to turn it down.
TEST(SanityGate, ContractsMustBeThePutsAskedFor) {
    const struct {
        const char* name;
        tws::Contract c;
        bool taken;
    } cases[] = {
        {"as asked", put(), true},
        {"another symbol", put("ZZZ"), false},
        {"a call", put("KO", "20250117", 45.0, "C"), false},
        {"another expiry", put("KO", "20250124"), false},
        {"expires today", put("KO", "20250101"), false},
        {"six years out", put("KO", "20310117"), false},
        {"strike of 0", put("KO", "20250117", 0.0), false},
        {"infinite strike", put("KO", "20250117", INF), false},
    };
    for (const auto& k : cases) {
        // Asked for the 17th, except where the case is about the date itself.
        const bool date_case = k.c.last_trade_date_or_contract_month == "20250101" ||
                               k.c.last_trade_date_or_contract_month == "20310117";
        // For the two date cases the contract's own expiry is what was asked for. The dates then
        // match, and only the limits relative to TODAY can reject them. The row for 20250124 keeps
        // the 17th as the request and so tests the mismatch.
        const std::string asked = date_case ? k.c.last_trade_date_or_contract_month : "20250117";
        EXPECT_EQ(is_requested_put(k.c, "KO", asked, TODAY), k.taken) << k.name;
    }
    EXPECT_TRUE(plausible_spot(61.8));
    // 1e308 is finite and positive, so this value needs an upper bound and not just a check for
    // infinity or NaN.
    for (double bad : {0.0, -1.0, INF, std::nan(""), 1e308}) EXPECT_FALSE(plausible_spot(bad)) << bad;
}

// gate_option_values changes the option in place and returns a message for each problem. A bid of
// 1.2 over an ask of 1.05 is removed, the premium falls back to 1.05, and the annualized return is
// cleared with it. The limits for theta and vega follow the strike (45 here), whereas gamma has
// fixed ones. An IV of exactly 10 is still accepted.
TEST(SanityGate, ImplausibleValuesAreTakenOutAndNamed) {
    const struct {
        const char* name;
        std::function<void(Option&)> spoil;
        std::vector<std::string> problems;         // in German, as the scan report shows them
        std::function<bool(const Option&)> after;  // what the option keeps
    } cases[] = {
        {"sound", [](Option&) {}, {}, [](const Option& o) { return o.bid && o.delta && o.annualized_return; }},
        {"delta of 5", [](Option& o) { o.delta = 5.0; }, {"delta=5.0 außerhalb [-1.0, 0.0]"},
         [](const Option& o) { return !o.delta && o.bid; }},
        {"delta of -7", [](Option& o) { o.delta = -7.0; }, {"delta=-7.0 außerhalb [-1.0, 0.0]"},
         [](const Option& o) { return !o.delta; }},
        {"bid above ask", [](Option& o) { o.bid = 1.2; o.premium = 1.2; }, {"Bid=1.2 über Ask=1.05"},
         [](const Option& o) { return !o.bid && o.ask && o.premium == *o.ask && !o.annualized_return; }},
        {"bid of 5000 on a 45 strike", [](Option& o) { o.bid = 5000.0; o.ask = 5001.0; o.premium = 5000.0; },
         {"premium=5000.0 nicht unter dem Strike 45.0", "bid=5000.0 nicht unter dem Strike 45.0"},
         [](const Option& o) { return !o.bid && o.ask; }},
        {"greeks of 1e300", [](Option& o) { o.gamma = 1e300; o.vega = -1e300; o.theta = 1e300; },
         {"gamma=1e+300 außerhalb [-1000.0, 1000.0]", "theta=1e+300 außerhalb [-45.0, 45.0]",
          "vega=-1e+300 außerhalb [-45.0, 45.0]"},
         [](const Option& o) { return !o.gamma && !o.vega && !o.theta && o.delta; }},
        {"IV of 1e6", [](Option& o) { o.implied_volatility = 1e6; }, {"implied_volatility=1000000.0 außerhalb (0.0, 10.0]"},
         [](const Option& o) { return !o.implied_volatility; }},
        {"IV at the bound", [](Option& o) { o.implied_volatility = 10.0; }, {},
         [](const Option& o) { return o.implied_volatility.has_value(); }},
        {"not a number", [](Option& o) { o.delta = std::nan(""); }, {"delta=nan unplausibel"},
         [](const Option& o) { return !o.delta; }},
    };
    for (const auto& k : cases) {
        // A new option for each row is needed because both spoil and the gate modify it.
        Option o = sound();
        k.spoil(o);
        std::vector<std::string> said;
        // The gate is called once, and the loop runs over the list it returned. By the time after
        // looks at the option, the values have been taken out.
        for (const Message& m : gate_option_values(o, TODAY)) said.push_back(render_message(m));
        // The vectors are compared in order, so messages must come in the sequence listed, such as
        // gamma, theta, vega. An empty list means the gate may not complain at all.
        EXPECT_EQ(said, k.problems) << k.name;
        EXPECT_TRUE(k.after(o)) << k.name;
    }
}
