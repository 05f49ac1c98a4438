// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/model/data_provider.h"
#include "core/io/json_writer.h"
#include "core/io/option_json.h"

using namespace velmora;

// Covers the JSON path of options in both directions and the writer beneath it. Options go out
// through JsonWriter and write_option_members, come back through options_from_json_text and must
// compare equal, even with an extra is_pareto member in each object. Bad text gives no list but an
// error that names the place or the member. option_list_problem then judges a list already read,
// option by option and for repeated contracts.
TEST(OptionJson, WrittenOptionsReadBackEqual) {
    const auto options = get_pareto_test_options();
    JsonWriter out;
    out.begin_array();
    for (const auto& o : options) {
        out.begin_object();
        write_option_members(out, *o);
        out.member("is_pareto", false);
        out.end_object();
    }
    out.end_array();
    QString error;
    const auto back = options_from_json_text(QByteArray::fromStdString(out.str()), &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->size(), options.size());
    for (std::size_t i = 0; i < options.size(); ++i) EXPECT_EQ(*(*back)[i], *options[i]) << i;
}

TEST(OptionJson, BadInputsNameTheProblem) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // Each fragment is only a part of the expected error. The two large dte values would both
    // become 46 if cut to 32 bits: 4294967342 is 2^32 + 46 and -4294967250 is -2^32 + 46, so a
    // range check made after narrowing would miss them.
    const Case cases[] = {
        {"[{\"ticker\":\"KO\"", "[0].ticker: the text ends in the middle of the data"},
        {R"([{"ticker":"KO","strike":60,"strike":99999,"expiry":"2025-01-17","premium":1}])",
         "[0]: holds the member \"strike\" twice"},
        {"[1]", "not an object"},
        {R"([{"ticker":"KO","strike":"x","expiry":"2025-01-17","premium":1}])", "'strike'"},
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-02-30","premium":1}])", "'expiry'"},
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-01-17"}])", "'premium'"},
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-01-17","premium":1,"dte":1.5}])", "'dte'"},
        // 2^32 + 46 must not wrap to 46 days.
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-01-17","premium":1,"dte":4294967342}])", "'dte' is out of range"},
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-01-17","premium":1,"dte":-4294967250}])", "'dte' is out of range"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a message left by an earlier case cannot satisfy a later
        // one.
        QString error;
        EXPECT_FALSE(options_from_json_text(c.json, &error)) << c.json;
        EXPECT_TRUE(error.contains(c.fragment)) << c.json << " -> " << error.toStdString();
    }
}

// The gate and the rule of one record per contract, over a list as a file gives it.
TEST(OptionJson, ListProblemsNameTheOption) {
    const Date today{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{2}};
    const auto put = [&](const char* ticker, double strike, int days) {
        auto o = make_option(ticker, strike, add_days(today, days), "put", 1.0);
        o->delta = -0.2;
        return o;
    };
    // The same ticker and strike with another expiry, or the same expiry with another ticker, is a
    // different contract, so this list has no problem.
    EXPECT_FALSE(option_list_problem({put("KO", 60, 30), put("KO", 60, 31), put("T", 60, 30)}, today));
    auto bad = put("T", 20, 30);
    bad->delta = 5.0;
    // Options are counted from 0, so the second entry is reported as option 1.
    EXPECT_EQ(option_list_problem({put("KO", 60, 30), bad}, today)->toStdString(),
              "option 1 (T): delta: must be from -1.0 to 0.0, got 5.0");
    // Ticker, strike, expiry and right match the first entry; only the premium will differ, and
    // that does not make it another contract.
    auto again = put("KO", 60, 30);
    again->premium = 1.1;  // other quotes, the same contract
    // The third argument replaces the word "option" in the message. The later record is the one
    // reported, with the earlier one named as its twin.
    EXPECT_EQ(option_list_problem({put("KO", 60, 30), put("T", 20, 30), again}, today, "position")->toStdString(),
              "position 2 (KO): names the same option as position 0 (KO 60.0 2025-02-01)");
}

TEST(JsonWriter, KeepsMemberOrderAndWritesNonFiniteAsNull) {
    JsonWriter w;
    w.begin_object().member("b", 1).member("a", std::nan("")).key("list").begin_array().end_array().end_object();
    // "b" stays in front of "a" because members are not sorted. NaN has no form in JSON and
    // becomes null, and an empty array closes on the same line.
    EXPECT_EQ(w.str(), "{\n  \"b\": 1,\n  \"a\": null,\n  \"list\": []\n}");
}

TEST(JsonWriter, ClosingWhatIsNotOpenThrowsAndKeepsTheText) {
    const struct {
        const char* name;
        // A plain function pointer is enough here because the lambdas capture nothing.
        void (*open)(JsonWriter&);
        bool close_object;
    } cases[] = {
        {"end_object on a fresh writer", [](JsonWriter&) {}, true},
        {"end_array on a fresh writer", [](JsonWriter&) {}, false},
        {"end_object after everything was closed", [](JsonWriter& w) { w.begin_object().end_object(); }, true},
        {"end_array after everything was closed", [](JsonWriter& w) { w.begin_array().end_array(); }, false},
        {"end_object while an array is open", [](JsonWriter& w) { w.begin_array(); }, true},
        {"end_array while an object is open", [](JsonWriter& w) { w.begin_object(); }, false},
        {"end_object right after a key", [](JsonWriter& w) { w.begin_object().key("a"); }, true},
    };
    for (const auto& c : cases) {
        JsonWriter w;
        c.open(w);
        // Taken after open has run, so the comparison at the end shows that a refused close added
        // nothing to the text.
        const std::string before = w.str();
        if (c.close_object) {
            EXPECT_THROW(w.end_object(), std::logic_error) << c.name;
        } else {
            EXPECT_THROW(w.end_array(), std::logic_error) << c.name;
        }
        EXPECT_EQ(w.str(), before) << c.name;
    }
}
