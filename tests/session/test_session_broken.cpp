// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <random>
#include <variant>

#include "core/model/option_checks.h"
#include "core/session/session.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "session_fixture.h"

using namespace velmora;

namespace {

// A dozen options keep the many readings of these tests quick under the sanitizers.
constexpr std::size_t OPTION_COUNT = 12;

// Damages one valid session text in many ways and checks that session_from_json refuses each
// result with the expected place and problem, or still reads it where members of older files are
// merely absent. The valid text is built once from a rich_session and kept in a static, so the
// cases start from the same bytes. with() and changed() alter the parsed JSON tree and write it
// out again, while edited() patches the bytes directly. The tests then look at the
// SessionReadResult, which offers a session or an error made of a place and a problem.
const QByteArray& valid_text() {
    static const QByteArray text = QByteArray::fromStdString(session_to_json(test::rich_session(OPTION_COUNT)));
    return text;
}

// Parses the text again on each call, so a caller may change the returned object without touching
// what later cases start from.
QJsonObject valid_object() { return QJsonDocument::fromJson(valid_text()).object(); }

// Sets a value at a path of member names and list positions, e.g. {"options", 3, "strike"}.
using Step = std::variant<const char*, int>;
// Qt hands out JSON members as copies, so a nested value cannot be assigned in place. Each level
// copies its container, replaces one entry by the result of the recursion and returns the copy.
// For {"options", 3, "strike"} and -45, a new object goes into position 3 of a new list, which
// goes into a new root. The path must hold at least one step, since front() of an empty vector is
// undefined.
QJsonValue with(const QJsonValue& at, std::vector<Step> path, const QJsonValue& value) {
    const Step step = path.front();
    path.erase(path.begin());
    // The kind of step decides how the value is read: a name takes it as an object, a number as a
    // list. Names must match the file exactly, because an unknown one is added as a new member
    // instead of being reported.
    if (const auto* name = std::get_if<const char*>(&step)) {
        QJsonObject o = at.toObject();
        // An undefined value at the last step takes the member out, which is how a case makes
        // something "missing". A default QJsonValue() is different: it is null, and the member
        // stays in the file with that value.
        if (path.empty() && value.isUndefined()) o.remove(*name);
        else o[*name] = path.empty() ? value : with(o.value(*name), path, value);
        return o;
    }
    QJsonArray a = at.toArray();
    // The position must already exist, as operator[] of a QJsonArray does not extend the list.
    const int i = std::get<int>(step);
    a[i] = path.empty() ? value : with(a.at(i), path, value);
    return a;
}

// The text is written anew by Qt, so spacing and member order need not match valid_text(). This
// suits faults in a value; faults in the notation itself need edited().
QByteArray changed(std::vector<Step> path, const QJsonValue& value) {
    return QJsonDocument(with(valid_object(), std::move(path), value).toObject()).toJson();
}

// The valid text with the first `from` replaced: for what no JSON writer produces.
QByteArray edited(const QByteArray& from, const QByteArray& to) {
    // A copy, because valid_text() returns a reference to the text that the tests share.
    QByteArray text = valid_text();
    const qsizetype at = text.indexOf(from);
    // The pattern has to match the written text byte for byte, including the blank after a colon
    // as in "strike": followed by a space. A pattern that no longer occurs is recorded as a
    // failure that names it.
    EXPECT_GE(at, 0) << from.toStdString();
    return text.replace(at, from.size(), to);
}

// options[0] once more, with other quotes, as the last option; the working set's second entry
// names it.
QByteArray second_record_of_first_option() {
    QJsonObject root = valid_object();
    QJsonArray options = root["options"].toArray();
    QJsonObject again = options[0].toObject();
    // The two records differ by 0.05 in premium and have different positions in the list. A reader
    // that compared positions or whole records would take them for two options; only the terms of
    // the contract show that they are one.
    again["premium"] = again["premium"].toDouble() + 0.05;
    options.append(again);
    root["options"] = options;
    return QJsonDocument(with(root, {"working_set", 1, "option"}, int(options.size() - 1)).toObject()).toJson();
}

// The objects lack every member, so the case that uses them also fixes an order: the reader has to
// judge the length of the list before its entries, or the error would be placed at options[0]
// instead of options.
QJsonArray empty_objects(qsizetype n) {
    QJsonArray a;
    for (qsizetype i = 0; i < n; ++i) a.append(QJsonObject());
    return a;
}

class BrokenSessionTest : public ::testing::Test {
protected:
    // The cases compare English wording, so the language is set explicitly before each test rather
    // than left to whatever initialize() settles on.
    void SetUp() override {
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
    }
    // One test switches to German; putting English back here keeps that from reaching tests that
    // run later in the same process, even if it fails halfway.
    void TearDown() override { i18n::set_language("en"); }
};

}  // namespace

TEST_F(BrokenSessionTest, EachFaultIsNamedWithItsPlace) {
    // If the undamaged text were refused, the refusals below would prove nothing about the single
    // change each case makes, so the test stops here.
    ASSERT_TRUE(session_from_json(valid_text()).session);
    const QJsonValue missing = QJsonValue(QJsonValue::Undefined);
    // The root, "scan" and 30 lists make the 32 levels a file may have.
    std::string DEEP_PLACE = "scan.report";
    // The case writes 40 opening brackets after "report". The root is level 1 and "scan" level 2,
    // so list number n is at level n + 2: list 30 reaches level 32 and list 31 is the first one
    // too deep. That list lies inside 30 others, hence 30 times "[0]" in its place.
    for (int i = 0; i < 30; ++i) DEEP_PLACE += "[0]";
    // The place and problem are plain pointers. One of them points into DEEP_PLACE, so that string
    // must be complete before the table is built and stay unchanged until the loop ends.
    const struct {
        const char* name;
        QByteArray text;
        const char* place;
        const char* problem;
    } cases[] = {
        {"empty file", "  \n", "", "is empty"},
        {"not JSON", "Velmora rocks", "byte 0", "not valid JSON (the document must be an object"},
        {"truncated", valid_text().left(valid_text().size() / 2), "", "truncated"},
        {"cut after the first option", valid_text().left(valid_text().indexOf("},") + 1), "", "truncated"},
        {"a list of options (scan output)", "[{\"ticker\": \"KO\"}]", "", "not a Velmora session"},
        {"another program's JSON", "{\"name\": \"x\"}", "", "not a Velmora session"},
        {"other format", changed({"format"}, "velmora-portfolio"), "", "not a Velmora session"},
        {"newer version", changed({"version"}, velmora::SESSION_VERSION + 1), "version",
         "newer Velmora (format version 3)"},
        {"version as text", changed({"version"}, "1"), "version", "must be a number"},
        {"negative strike", changed({"options", 3, "strike"}, -45), "options[3].strike", "greater than 0.0 and at most"},
        {"NaN strike (written as null)", changed({"options", 3, "strike"}, QJsonValue()), "options[3].strike",
         "is missing"},
        {"strike as text", changed({"options", 3, "strike"}, "60"), "options[3].strike", "must be a number"},
        {"expiry that does not parse", changed({"options", 0, "expiry"}, "2025-13-45"), "options[0].expiry",
         "must be a date such as 2025-01-17, got \"2025-13-45\""},
        {"expiry missing", changed({"options", 0, "expiry"}, missing), "options[0].expiry", "is missing"},
        {"call option", changed({"options", 0, "option_type"}, "call"), "options[0].option_type",
         "must be \"put\" as requested, got \"call\""},
        {"delta beyond -1", changed({"options", 1, "delta"}, -3), "options[1].delta", "from -1.0 to 0.0, got -3.0"},
        // What no listed put can have.
        {"put with delta +0.9", changed({"options", 1, "delta"}, 0.9), "options[1].delta", "got 0.9"},
        {"expiry in 1999", changed({"options", 2, "expiry"}, "1999-01-15"), "options[2].expiry",
         "must lie after 2025-01-17 and not after 2030-01-21, got 1999-01-15"},
        {"expiry in year 0", changed({"options", 2, "expiry"}, "0000-03-01"), "options[2].expiry", "got 0000-03-01"},
        {"spot 1e308", changed({"options", 4, "spot_price"}, 1e308), "options[4].spot_price", "got 1e+308"},
        {"IV 1e6", changed({"options", 4, "implied_volatility"}, 1e6), "options[4].implied_volatility",
         "greater than 0.0 and at most 10.0, got 1000000.0"},
        {"IV -1", changed({"options", 4, "implied_volatility"}, -1), "options[4].implied_volatility", "got -1.0"},
        {"bid above ask", changed({"options", 5, "ask"}, 0.01), "options[5].bid", "must not be above the ask (0.01)"},
        {"gamma 1e300", changed({"options", 5, "gamma"}, 1e300), "options[5].gamma", "got 1e+300"},
        // What JSON forbids or leaves open.
        {"member given twice", edited("\"strike\": ", "\"strike\": 99999, \"strike\": "), "options[0]",
         "holds the member \"strike\" twice"},
        {"raw NUL in a member name", edited("\"strike\"", QByteArray("\"stri\0ke\"", 9)), "options[0]",
         "member name holds a raw control character (U+0000)"},
        {"raw tab in a text", edited("\"ticker\": \"", "\"ticker\": \"\t"), "options[0].ticker",
         "raw control character (U+0009)"},
        {"lists nested too deep", edited("\"report\": ", "\"report\": " + QByteArray(40, '[')), DEEP_PLACE.c_str(),
         "nests lists and objects more than 32 levels deep"},
        // One option twice: the optimizer would count it twice.
        {"working set names one option twice", changed({"working_set", 1, "option"}, 0), "working_set[1]",
         "names the same option as working_set[0]"},
        {"working set names one contract in two records", second_record_of_first_option(), "working_set[1]",
         "names the same option as working_set[0]"},
        {"portfolio holds one option twice",
         changed({"portfolios", 0, "positions", 1}, valid_object()["portfolios"][0]["positions"][0]),
         "portfolios[0].positions[1]", "names the same option as portfolios[0].positions[0]"},
        {"more options than a session holds", changed({"options"}, empty_objects(MAX_OPTIONS_PER_SET + 1)), "options",
         "holds 100001 options; a session holds at most 100000"},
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
        // Settings the command line and the window refuse.
        {"population 2,147,483,647", changed({"optimization", "settings", "pop_size"}, 2147483647),
         "optimization.settings.pop_size", "must be a whole number from 1 to 10000, got 2147483647"},
        {"delta min above max", changed({"optimization", "settings", "delta_min"}, -0.01),
         "optimization.settings.delta_min", "must not be greater than delta_max (-0.05), got -0.01"},
        {"minimum capital above the margin", changed({"optimization", "settings", "min_capital"}, 50000),
         "optimization.settings.min_capital", "must not be greater than margin (40000.0), got 50000.0"},
        {"weights 0/0/0", changed({"optimization", "weights"}, QJsonObject{{"return", 0}, {"profit_probability", 0},
                                                                           {"diversification", 0}}),
         "optimization.weights", "must not all be 0"},
        {"a weight of 5", changed({"quick", "weights", "return"}, 5), "quick.weights.return", "from 0.0 to 1.0, got 5.0"},
        {"min days above max days", changed({"scanner", "min_days"}, 61), "scanner.min_days",
         "must not be greater than max_days (60), got 61"},
        {"quick capital beyond its cap", changed({"quick", "capital"}, 1e12), "quick.capital", "got 1000000000000.0"},
        {"scan time in words", changed({"scan_time"}, "yesterday"), "scan_time", "must be a time"},
        {"options not a list", changed({"options"}, QJsonObject()), "options", "must be a list"},
        {"probability above 1", changed({"options", 2, "prob_touch"}, 1.5), "options[2].prob_touch", "from 0.0 to 1.0"},
        {"IV rank above 100", changed({"options", 2, "iv_rank"}, 120), "options[2].iv_rank", "from 0.0 to 100.0"},
        {"negative expected move", changed({"options", 2, "expected_move"}, -1), "options[2].expected_move",
         "at least 0.0"},
        {"unknown history source", changed({"scan", "summary", "volatility", 0, "history_source"}, "hearsay"),
         "scan.summary.volatility[0].history_source", "must be tws, database, scans, test or none"},
        {"minimum IV rank above 100", changed({"scanner", "min_iv_rank"}, 101), "scanner.min_iv_rank", "from 0.0 to 100.0"},
        {"a cap below 50 contracts", changed({"scanner", "max_contracts"}, 49), "scanner.max_contracts",
         "whole number from 50 to 5000, got 49"},
        {"a quick cap above 5,000", changed({"quick", "max_contracts"}, 5001), "quick.max_contracts",
         "whole number from 50 to 5000, got 5001"},
        {"a cap of half a contract", changed({"quick", "max_contracts"}, 500.5), "quick.max_contracts", "got 500.5"},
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
        // Without a refusal there is no error to compare, so an accepted case ends the whole test
        // and later cases do not run. The checks below only record a failure and let the loop go
        // on.
        ASSERT_FALSE(r.session.has_value()) << c.name;
        // The place must match exactly. An empty one means that the fault concerns the file as a
        // whole, as with a truncated text or another program's JSON.
        EXPECT_EQ(r.error.place.toStdString(), c.place) << c.name << ": " << r.error.text().toStdString();
        // Only a fragment is compared, so wording around it may change. Numbers in it follow the
        // message's own format: the -3 put in as delta comes back as "got -3.0".
        EXPECT_TRUE(r.error.problem.contains(c.problem)) << c.name << ": " << r.error.text().toStdString();
    }
}

// Files written before the volatility figures and the cap on quoted contracts lack them: they
// read, with the figures absent, the minimum IV rank off and the cap at its default.
TEST_F(BrokenSessionTest, FilesWithoutTheVolatilityFiguresOrTheCapStillRead) {
    // The older layout is derived from the current file by taking members out, so it follows
    // changes to rich_session() by itself. The objects fetched from root are copies; each must be
    // put back into its parent, or the removal is lost.
    QJsonObject root = valid_object();
    QJsonArray options = root["options"].toArray();
    // The loop variable is Qt's reference to a list entry, not a copy of it, so the assignment at
    // the end of the body changes the list itself.
    for (auto&& item : options) {
        QJsonObject o = item.toObject();
        // remove() does nothing for a name that is not there, so options that lack some of these
        // figures need no special treatment.
        for (const char* name : {"break_even", "cushion", "prob_otm", "prob_touch", "expected_move", "iv_rank", "iv_percentile"})
            o.remove(name);
        item = o;
    }
    root["options"] = options;
    QJsonObject scanner = root["scanner"].toObject();
    scanner.remove("min_iv_rank");
    scanner.remove("max_contracts");
    root["scanner"] = scanner;
    QJsonObject quick = root["quick"].toObject();
    quick.remove("max_contracts");
    root["quick"] = quick;
    QJsonObject scan = root["scan"].toObject();
    QJsonObject summary = scan["summary"].toObject();
    summary.remove("volatility");
    summary.remove("history_problem");
    // Put back from the inside out: summary into scan first, then scan into root. The other order
    // would store a scan that still holds the removed members.
    scan["summary"] = summary;
    root["scan"] = scan;

    const SessionReadResult r = session_from_json(QJsonDocument(root).toJson());
    ASSERT_TRUE(r.session) << r.error.text().toStdString();
    // Three of the seven removed figures stand in for the rest. They must be absent rather than 0,
    // because 0 would be a legal probability or IV rank.
    for (const auto& p : r.session->working_set->positions)
        EXPECT_FALSE(p->option->break_even || p->option->prob_otm || p->option->iv_rank);
    EXPECT_EQ(r.session->scanner->min_iv_rank, 0.0);
    // Nor the cap on quoted contracts: those scans had the default.
    EXPECT_EQ(r.session->scanner->max_contracts, 500);
    // The quick settings have a cap of their own, so the default has to be filled in there
    // separately from the scanner's.
    EXPECT_EQ(r.session->quick->max_contracts, 500);
    // A missing list must read as absent, which is not the same as a list that is present but has
    // no entries.
    EXPECT_FALSE(r.session->scan_summary->volatility);
    // And the current file holds them.
    const Session full = *session_from_json(valid_text()).session;
    EXPECT_TRUE(full.working_set->positions[0]->option->prob_touch);
    // 35.0 and 1200 differ from the fallbacks 0.0 and 500 checked above. Equal numbers could not
    // show whether a value was read from the file or filled in.
    EXPECT_EQ(full.scanner->min_iv_rank, 35.0);
    EXPECT_EQ(full.scanner->max_contracts, 1200);
    // The next two lines reach into the list, so the test must not go on without it.
    ASSERT_TRUE(full.scan_summary->volatility);
    // Compares with a freshly built session that never went through JSON, so a reason that changes
    // on the way out or back in is noticed.
    EXPECT_EQ(full.scan_summary->volatility->at(1).reason, test::rich_session(OPTION_COUNT).scan_summary->volatility->at(1).reason);
    // Here the expected code is spelled out, so this check does not depend on the fixture alone.
    EXPECT_EQ(full.scan_summary->volatility->at(2).reason, Message{MessageCode::VolatilityNoImpliedVolatility});
}

TEST_F(BrokenSessionTest, ProblemsAreInTheUsersLanguage) {
    // Set before the reading, so the error is made and rendered with German active.
    i18n::set_language("de");
    const SessionReadResult r = session_from_json(changed({"options", 3, "strike"}, -45));
    // Only the wording is translated. The place keeps the member names of the file, and the
    // numbers keep their decimal point: 0.0, not 0,0.
    EXPECT_EQ(r.error.text().toStdString(),
              "options[3].strike: muss größer als 0.0 und höchstens 10000000.0 sein, ist -45.0");
    // With an empty place the text is the problem alone, without a leading colon.
    EXPECT_EQ(session_from_json("[]").error.text(), "Dies ist keine Velmora-Sitzungsdatei.");
}

// Every cut of the file is refused: a session is read whole or not at all.
TEST_F(BrokenSessionTest, EveryCutIsRefused) {
    const QByteArray& text = valid_text();
    // Whitespace after the last brace is left out of the count: a cut that removes only that would
    // leave a complete document, which is rightly accepted.
    const qsizetype end = text.trimmed().size();
    // Spreads about 400 cuts over the text. With 20,050 bytes the step is 50 and the cuts run from
    // 0 to 20,000, 401 in all. Below 400 bytes the division gives 0, and without the lower limit
    // of 1 the loop would never advance.
    for (qsizetype cut = 0; cut < end; cut += std::max<qsizetype>(1, end / 400))
        EXPECT_FALSE(session_from_json(text.left(cut)).session) << "cut at " << cut;
    // The steps can miss the last byte; in the example above, 20,049 is never tried. This cut
    // loses nothing but the closing brace.
    EXPECT_FALSE(session_from_json(text.left(end - 1)).session);
}

// Random damage never crashes the reader (the sanitizer build runs this too); what it accepts is
// a whole session, what it refuses comes with a problem.
TEST_F(BrokenSessionTest, RandomDamageIsReadOrRefusedCleanly) {
    // The seed is fixed and the C++ standard defines the sequence of mt19937, so a failing round
    // damages the same text in the same way on the next run.
    std::mt19937 rng(42);
    const QByteArray& text = valid_text();
    // Mostly characters that mean something in JSON: brackets, quotes, digits, letters of true,
    // false and null. Damage made of them more often leaves text that still parses and so reaches
    // the checks on the values.
    const char alphabet[] = "{}[]\",:0123456789-.eEtrufalsn \n\\x";
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = text;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The size is read again for each edit, so the position lies within the text as it is
            // now. Four edits remove at most 32 bytes in all, which leaves a session text far from
            // empty.
            const auto at = static_cast<qsizetype>(rng() % damaged.size());
            // The array also holds the terminating zero byte; the - 1 keeps it out of the choice.
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
                case 0: damaged[at] = c; break;
                // Removes 1 to 8 bytes. Near the end fewer may be left, and QByteArray then just
                // cuts the text off at that position.
                case 1: damaged.remove(at, 1 + static_cast<qsizetype>(rng() % 8)); break;
                default: damaged.insert(at, c); break;
            }
        }
        const SessionReadResult r = session_from_json(damaged);
        // Being accepted is no failure in itself: one digit of a price may change and the value
        // still lie within its range.
        if (r.session) {
            EXPECT_TRUE(r.session->working_set);
        } else {
            ++refused;
            EXPECT_FALSE(r.error.problem.isEmpty()) << "round " << round;
        }
    }
    // Guards the test itself. At least 151 of the 300 rounds must be refused; if the edits became
    // harmless or the reader accepted nearly everything, the checks in the loop would hardly
    // notice.
    EXPECT_GT(refused, 150);
}
