// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <random>
#include <variant>

#include "core/session/session.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "session_fixture.h"

using namespace velmora;

namespace {

// A dozen options keep the many readings of these tests quick under the sanitizers.
constexpr std::size_t OPTION_COUNT = 12;

const QByteArray& valid_text() {
    static const QByteArray text = QByteArray::fromStdString(session_to_json(test::rich_session(OPTION_COUNT)));
    return text;
}

QJsonObject valid_object() { return QJsonDocument::fromJson(valid_text()).object(); }

// Sets a value at a path of member names and list positions, e.g. {"options", 3, "strike"}.
using Step = std::variant<const char*, int>;
QJsonValue with(const QJsonValue& at, std::vector<Step> path, const QJsonValue& value) {
    const Step step = path.front();
    path.erase(path.begin());
    if (const auto* name = std::get_if<const char*>(&step)) {
        QJsonObject o = at.toObject();
        if (path.empty() && value.isUndefined()) o.remove(*name);
        else o[*name] = path.empty() ? value : with(o.value(*name), path, value);
        return o;
    }
    QJsonArray a = at.toArray();
    const int i = std::get<int>(step);
    a[i] = path.empty() ? value : with(a.at(i), path, value);
    return a;
}

QByteArray changed(std::vector<Step> path, const QJsonValue& value) {
    return QJsonDocument(with(valid_object(), std::move(path), value).toObject()).toJson();
}

class BrokenSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
    }
    void TearDown() override { i18n::set_language("en"); }
};

}  // namespace

TEST_F(BrokenSessionTest, EachFaultIsNamedWithItsPlace) {
    ASSERT_TRUE(session_from_json(valid_text()).session);
    const QJsonValue missing = QJsonValue(QJsonValue::Undefined);
    const struct {
        const char* name;
        QByteArray text;
        const char* place;
        const char* problem;
    } cases[] = {
        {"empty file", "  \n", "", "is empty"},
        {"not JSON", "Velmora rocks", "byte 1", "not valid JSON (illegal value)"},
        {"truncated", valid_text().left(valid_text().size() / 2), "", "truncated"},
        {"cut after the first option", valid_text().left(valid_text().indexOf("},") + 1), "", "truncated"},
        {"a list of options (scan output)", "[{\"ticker\": \"KO\"}]", "", "not a Velmora session"},
        {"another program's JSON", "{\"name\": \"x\"}", "", "not a Velmora session"},
        {"other format", changed({"format"}, "velmora-portfolio"), "", "not a Velmora session"},
        {"newer version", changed({"version"}, velmora::SESSION_VERSION + 1), "version",
         "newer Velmora (format version 3)"},
        {"version as text", changed({"version"}, "1"), "version", "must be a number"},
        {"negative strike", changed({"options", 3, "strike"}, -45), "options[3].strike", "greater than 0.0, got -45.0"},
        {"NaN strike (written as null)", changed({"options", 3, "strike"}, QJsonValue()), "options[3].strike",
         "is missing"},
        {"strike as text", changed({"options", 3, "strike"}, "60"), "options[3].strike", "must be a number"},
        {"expiry that does not parse", changed({"options", 0, "expiry"}, "2025-13-45"), "options[0].expiry",
         "must be a date such as 2025-01-17, got \"2025-13-45\""},
        {"expiry missing", changed({"options", 0, "expiry"}, missing), "options[0].expiry", "is missing"},
        {"call option", changed({"options", 0, "option_type"}, "call"), "options[0].option_type", "must be \"put\""},
        {"delta beyond -1", changed({"options", 1, "delta"}, -3), "options[1].delta", "from -1.0 to 1.0"},
        {"fractional open interest", changed({"options", 2, "open_interest"}, 10.5), "options[2].open_interest",
         "whole number"},
        {"portfolio names an option not in the file", changed({"portfolios", 0, "positions", 0, "option"}, 100000),
         "portfolios[0].positions[0].option", "not in the file (option 100000)"},
        {"portfolio names another option", changed({"portfolios", 0, "positions", 0, "ticker"}, "ZZZ"),
         "portfolios[0].positions[0]", "not in the file (ZZZ "},
        {"no contracts", changed({"portfolios", 0, "positions", 0, "contracts"}, 0),
         "portfolios[0].positions[0].contracts", "from 1 to"},
        {"front 7", changed({"portfolios", 1, "pareto_rank"}, 7), "portfolios[1].pareto_rank", "from 0 to 3"},
        {"working set names an option not in the file", changed({"working_set", 0, "option"}, 5000),
         "working_set[0].option", "not in the file"},
        {"manual position outside the working set", changed({"manual_portfolio", 1}, 999), "manual_portfolio[1]",
         "refers to entry 999"},
        {"manual position twice", changed({"manual_portfolio", 1}, valid_object()["manual_portfolio"].toArray()[0]),
         "manual_portfolio[1]", "a second time"},
        {"recommendation outside the results", changed({"results", "recommended"}, 12345), "results.recommended",
         "refers to entry 12345"},
        {"unknown choice", changed({"results", "selected"}, "best"), "results.selected", "\"custom\", null"},
        {"negative count in the summary", changed({"scan", "summary", "n_qualified"}, -1),
         "scan.summary.n_qualified", "from 0 to"},
        {"skipped ticker without reason", changed({"scan", "summary", "skipped", 0, "reason"}, missing),
         "scan.summary.skipped[0].reason", "is missing"},
        {"negative capital", changed({"quick", "capital"}, -5), "quick.capital", "greater than 0.0, got -5.0"},
        {"delta bound above 0", changed({"optimization", "settings", "delta_min"}, 0.5),
         "optimization.settings.delta_min", "from -1.0 to 0.0"},
        {"scan time in words", changed({"scan_time"}, "yesterday"), "scan_time", "must be a time"},
        {"options not a list", changed({"options"}, QJsonObject()), "options", "must be a list"},
        {"advice not known", changed({"positions", "positions", 0, "advice"}, "sell"), "positions.positions[0].advice",
         "must be \"hold\", \"close\" or \"roll\""},
        {"a book of another source", changed({"positions", "source"}, "ib"), "positions.source", "\"tws\" or \"test\""},
        {"no multiplier", changed({"positions", "positions", 0, "multiplier"}, 0), "positions.positions[0].multiplier",
         "greater than 0.0"},
        {"a call to roll into", changed({"positions", "positions", 0, "rolls", 0, "option", "option_type"}, "call"),
         "positions.positions[0].rolls[0].option.option_type", "must be \"put\""},
        {"paths out of range", changed({"positions", "settings", "n_paths"}, 10), "positions.settings.n_paths",
         "from 2000 to 50000"},
        {"notes not a list", changed({"positions", "notes"}, "none"), "positions.notes", "must be a list"},
    };
    for (const auto& c : cases) {
        const SessionReadResult r = session_from_json(c.text);
        ASSERT_FALSE(r.session.has_value()) << c.name;
        EXPECT_EQ(r.error.place, c.place) << c.name << ": " << r.error.text().toStdString();
        EXPECT_TRUE(r.error.problem.contains(c.problem)) << c.name << ": " << r.error.text().toStdString();
    }
}

TEST_F(BrokenSessionTest, ProblemsAreInTheUsersLanguage) {
    i18n::set_language("de");
    const SessionReadResult r = session_from_json(changed({"options", 3, "strike"}, -45));
    EXPECT_EQ(r.error.text(), "options[3].strike: muss größer als 0.0 sein, ist -45.0");
    EXPECT_EQ(session_from_json("[]").error.text(), "Dies ist keine Velmora-Sitzungsdatei.");
}

// Every cut of the file is refused: a session is read whole or not at all.
TEST_F(BrokenSessionTest, EveryCutIsRefused) {
    const QByteArray& text = valid_text();
    const qsizetype end = text.trimmed().size();
    for (qsizetype cut = 0; cut < end; cut += std::max<qsizetype>(1, end / 400))
        EXPECT_FALSE(session_from_json(text.left(cut)).session) << "cut at " << cut;
    EXPECT_FALSE(session_from_json(text.left(end - 1)).session);
}

// Random damage never crashes the reader (the sanitizer build runs this too); what it accepts is
// a whole session, what it refuses comes with a problem.
TEST_F(BrokenSessionTest, RandomDamageIsReadOrRefusedCleanly) {
    std::mt19937 rng(42);
    const QByteArray& text = valid_text();
    const char alphabet[] = "{}[]\",:0123456789-.eEtrufalsn \n\\x";
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = text;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const auto at = static_cast<qsizetype>(rng() % damaged.size());
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
                case 0: damaged[at] = c; break;
                case 1: damaged.remove(at, 1 + static_cast<qsizetype>(rng() % 8)); break;
                default: damaged.insert(at, c); break;
            }
        }
        const SessionReadResult r = session_from_json(damaged);
        if (r.session) {
            EXPECT_TRUE(r.session->working_set);
        } else {
            ++refused;
            EXPECT_FALSE(r.error.problem.isEmpty()) << "round " << round;
        }
    }
    EXPECT_GT(refused, 150);
}
