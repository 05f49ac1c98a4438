#include <gtest/gtest.h>

#include "core/model/data_provider.h"
#include "core/io/json_writer.h"
#include "core/io/option_json.h"

using namespace velmora;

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
    const Case cases[] = {
        {"[{\"ticker\":\"KO\"", "invalid JSON"},
        {"[1]", "not an object"},
        {R"([{"ticker":"KO","strike":"x","expiry":"2025-01-17","premium":1}])", "'strike'"},
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-02-30","premium":1}])", "'expiry'"},
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-01-17"}])", "'premium'"},
        {R"([{"ticker":"KO","strike":60,"expiry":"2025-01-17","premium":1,"dte":1.5}])", "'dte'"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(options_from_json_text(c.json, &error)) << c.json;
        EXPECT_TRUE(error.contains(c.fragment)) << c.json << " -> " << error.toStdString();
    }
}

TEST(JsonWriter, KeepsMemberOrderAndWritesNonFiniteAsNull) {
    JsonWriter w;
    w.begin_object().member("b", 1).member("a", std::nan("")).key("list").begin_array().end_array().end_object();
    EXPECT_EQ(w.str(), "{\n  \"b\": 1,\n  \"a\": null,\n  \"list\": []\n}");
}
