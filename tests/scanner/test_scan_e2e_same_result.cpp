// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's result against velmora-tws-sim on a fixed calendar day, compared with the result
// recorded from the one-ticker-after-another scan: the same options in the same order with the
// same values, the same summary and the same "[IB-Scan]" lines, for the simulator's market, each
// kind of market data and each ticker fault. The scan may add members; none may change.
//
// Run with VELMORA_RECORD_SCAN_RESULTS=1 to write the files in golden/ anew.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sstream>
#include <string>

#include "core/io/json_writer.h"
#include "core/io/option_json.h"
#include "core/session/scan_summary_json.h"
#include "core/support/message_text.h"
#include "e2e_scan.h"

using namespace velmora;
using velmora::test::E2E;
using velmora::test::scan_against;
using velmora::test::SimProcess;

namespace {

const double SCALE = velmora::test::rate_checked_scale(0.1);
// A Monday: the weekly expirations start four days later.
const Date TODAY{std::chrono::year{2025}, std::chrono::month{6}, std::chrono::day{2}};
// Shared by the two twelve-ticker cases, which differ only in the contract cap: 1000 in one, the
// default in the other.
const std::vector<std::string> ALL_TWELVE = {"AAPL", "MSFT", "INTC", "KO", "T", "MO",
                                             "JNJ", "PFE", "XOM", "VZ", "PG", "WMT"};
// Lines the client adds while the scan goes on; when they come depends on the order of requests.
const char* const NOTICE_PREFIXES[] = {"[IB-Scan] TWS erlaubt nur ", "[IB-Scan] Verbindung zwischen ",
                                       "[IB-Scan] Verbindung zu den Servern "};

// One scan to replay: each case gets its own simulator process and its own golden file. The name
// is that file's stem, so it must be unique and usable as a file name; renaming a case means
// renaming or recording its file.
struct Case {
    std::string name;
    QByteArray market;  // empty: the built-in market
    QStringList sim_args;
    ScanParameters params;
};

// The base parameters of each case; what a case doesn't set afterwards stays at the ScanParameters
// default, so changing a default can change the recorded results.
ScanParameters with(std::vector<std::string> tickers, int max_contracts = DEFAULT_MAX_CONTRACTS) {
    ScanParameters p;
    p.tickers = std::move(tickers);
    p.max_contracts = max_contracts;
    p.client_id = 21;
    return p;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"three_tickers", {}, {}, with({"KO", "T", "MO"})});
    out.push_back({"twelve_tickers_1000", {}, {}, with(ALL_TWELVE, 1000)});
    out.push_back({"twelve_tickers_cap_500", {}, {}, with(ALL_TWELVE)});
    {
        // A wide window of expiries and strikes with up to 300 contracts against 60 market data
        // lines, so requests have to share the lines. The client's notice about the line limit is
        // left out of the comparison by result_json.
        ScanParameters p = with({"AAA", "BBB", "CCC"}, 300);
        p.min_days = 0;
        p.max_days = 400;
        p.lower_moneyness = 0.5;
        p.min_strike = 1.0;
        out.push_back({"sixty_lines", R"({"max_market_data_lines": 60, "tickers": {
            "AAA": {"spot": 24.0, "volatility": 0.35}, "BBB": {"spot": 22.0, "volatility": 0.30},
            "CCC": {"spot": 31.0, "volatility": 0.25}}})", {}, p});
    }
    const QByteArray ko = R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28}}})";
    const struct {
        const char* name;
        QStringList args;
        std::vector<MarketDataSetting> settings;
    } states[] = {
        {"open", {}, {MarketDataSetting::Frozen, MarketDataSetting::Delayed, MarketDataSetting::DelayedFrozen}},
        {"closed", {"--market-closed"}, {MarketDataSetting::Live, MarketDataSetting::Frozen, MarketDataSetting::Delayed,
                                         MarketDataSetting::DelayedFrozen}},
        {"closed_no_subscription", {"--market-closed", "--no-subscription"}, {MarketDataSetting::DelayedFrozen}},
        {"no_subscription", {"--no-subscription"}, {MarketDataSetting::Live, MarketDataSetting::Frozen,
                                                   MarketDataSetting::Delayed, MarketDataSetting::DelayedFrozen}},
        {"mixed_account", {"--mixed-account"}, {MarketDataSetting::Live, MarketDataSetting::Frozen,
                                                MarketDataSetting::Delayed, MarketDataSetting::DelayedFrozen}},
    };
    // One case per pair of account state and setting, 3 + 4 + 1 + 4 + 4 = 16 in all, each on the
    // same one-ticker market.
    for (const auto& st : states)
        for (MarketDataSetting m : st.settings) {
            ScanParameters p = with({"KO"});
            p.max_days = 30;
            p.market_data = m;
            std::string setting = market_data_setting_name(m);
            // Hyphens in the setting's name become underscores, so the file name has a single kind
            // of separator.
            std::replace(setting.begin(), setting.end(), '-', '_');
            out.push_back({std::string("market_data_") + st.name + "_" + setting, ko, st.args, p});
        }
    // One sound ticker and six faulty ones in a single scan, so the recorded result covers how
    // each fault is reported next to KO's options.
    out.push_back({"ticker_faults", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
        "NOPE": {"spot": 10, "fail": "unknown"}, "NOMD": {"spot": 10, "fail": "no_market_data"},
        "NOCH": {"spot": 10, "fail": "no_chain"}, "DARK": {"spot": 30, "fail": "no_option_data"},
        "UNSET": {"spot": 40, "volatility": 0.3, "fail": "sentinel_prices"},
        "HUSH": {"spot": 40, "volatility": 0.3, "fail": "no_snapshot_answer"}}})",
                   {}, with({"KO", "NOPE", "NOMD", "NOCH", "DARK", "UNSET", "HUSH"})});
    // The fault's name is spliced into the JSON between its quotes. KO is asked for twice, first
    // and again after FAIL, so the list has both a duplicate and a ticker that comes after the
    // failing one.
    for (const char* fault : {"close_connection", "connectivity_lost", "malformed_message"})
        out.push_back({std::string("fatal_") + fault, QByteArray(R"({"tickers": {
            "KO": {"spot": 61.8, "volatility": 0.2}, "NOPE": {"spot": 10, "fail": "unknown"},
            "NOMD": {"spot": 10, "fail": "no_market_data"}, "NOCH": {"spot": 10, "fail": "no_chain"},
            "FAIL": {"spot": 10, "fail": ")") + fault + R"("}}})",
                       {}, with({"KO", "NOPE", "NOMD", "NOCH", "FAIL", "KO"})});
    for (int sv : {157, 163, 175})
        out.push_back({"server_version_" + std::to_string(sv),
                       QByteArray(R"({"server_version": )") + QByteArray::number(sv) + R"(, "tickers": {
            "T": {"spot": 21.6, "volatility": 0.3}, "DARK": {"spot": 30, "fail": "no_option_data"}}})",
                       {}, with({"T", "DARK"})});
    // Only the chain request goes unanswered while the gateway keeps answering the rest, unlike a
    // gateway that falls silent altogether.
    out.push_back({"chain_never_answered", R"({"silent_from": {"message": 78, "count": 1, "only_that_message": true},
        "tickers": {"KO": {"spot": 61.8, "volatility": 0.28}}})", {}, with({"KO"})});
    return out;
}

// Puts everything to be compared into one object: options in portfolio order, summary, error and
// log. The text is parsed back into Qt's JSON types so that a fresh result has the same form as
// one read from a file.
QJsonObject result_json(const E2E& r) {
    JsonWriter out;
    out.begin_object().key("options").begin_array();
    for (const auto& pos : r.result.portfolio->positions) {
        out.begin_object();
        write_option_members(out, *pos->option);
        out.end_object();
    }
    out.end_array().key("summary");
    write_scan_summary(out, r.summary);
    // Written only when the scan failed, so a recorded error demands the same text from the new
    // scan.
    if (r.result.error) out.member("error", render_message(*r.result.error));
    out.key("log").begin_array();
    std::istringstream lines(r.log);
    for (std::string line; std::getline(lines, line);) {
        bool notice = false;
        // rfind with position 0 matches only at the start of the line. Notices have to go before
        // the comparison because log arrays are compared by length and index: one extra line would
        // shift all that follow.
        for (const char* prefix : NOTICE_PREFIXES) notice |= line.rfind(prefix, 0) == 0;
        if (!notice) out.value(line);
    }
    out.end_array().end_object();
    return QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
}

// Every member of `recorded` is in `now` with the same value; arrays have the same length.
void expect_same(const QJsonValue& recorded, const QJsonValue& now, const std::string& where) {
    if (recorded.isObject() && now.isObject()) {
        const QJsonObject a = recorded.toObject(), b = now.toObject();
        // Walks the recorded members only, which is what lets the scan add some: {"a":1} matches
        // {"a":1,"b":2}, while [1] doesn't match [1,2]. A failed ASSERT leaves just this call, so
        // the callers go on with the remaining members and elements.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string at = where + "." + it.key().toStdString();
            ASSERT_TRUE(b.contains(it.key())) << at << " is gone";
            expect_same(it.value(), b.value(it.key()), at);
        }
    } else if (recorded.isArray() && now.isArray()) {
        const QJsonArray a = recorded.toArray(), b = now.toArray();
        ASSERT_EQ(a.size(), b.size()) << where << "\nrecorded: " << QJsonDocument(a).toJson().toStdString()
                                       << "now: " << QJsonDocument(b).toJson().toStdString();
        for (qsizetype i = 0; i < a.size(); ++i) expect_same(a[i], b[i], where + "[" + std::to_string(i) + "]");
    } else {
        // Also reached when the kinds differ, such as an object against an array, which then
        // compare unequal. Numbers must match exactly, without tolerance. The values are wrapped
        // in an array because QJsonDocument holds only an object or an array.
        EXPECT_EQ(recorded, now) << where << ": recorded " << QJsonDocument(QJsonArray{recorded}).toJson(QJsonDocument::Compact).toStdString()
                                 << ", now " << QJsonDocument(QJsonArray{now}).toJson(QJsonDocument::Compact).toStdString();
    }
}

QString golden_path(const std::string& name) {
    return QString(VELMORA_SCANNER_GOLDEN) + "/" + QString::fromStdString(name) + ".json";
}

}  // namespace

TEST(ScanSameResult, AsRecordedForEveryMarketKindAndFault) {
    // Being set is enough, whatever the value: "0" or an empty string records too.
    const bool record = qEnvironmentVariableIsSet("VELMORA_RECORD_SCAN_RESULTS");
    for (const Case& k : cases()) {
        QStringList args = k.sim_args;
        // The simulator and the scan must be given the same day, since expiries and the days left
        // to them are counted from it.
        args << "--today" << QString::fromStdString(format_date(TODAY));
        SimProcess sim(SCALE, k.market, args);
        ASSERT_NE(sim.port(), 0) << k.name;
        const QJsonObject now = result_json(scan_against(sim, k.params, SCALE, TODAY));
        QFile f(golden_path(k.name));
        if (record) {
            // WriteOnly empties an existing file but doesn't create the directory, which must be
            // there already.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << k.name;
            f.write(QJsonDocument(now).toJson(QJsonDocument::Indented));
            // A recording run compares nothing, so its passing says only that each simulator
            // started and each file could be opened.
            continue;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden_path(k.name).toStdString();
        const QJsonObject recorded = QJsonDocument::fromJson(f.readAll()).object();
        // Malformed JSON parses to an empty object, and expect_same would find no member in it to
        // check and pass. The ASSERTs in this loop end the whole test, whereas a mismatch inside
        // expect_same lets the next case run.
        ASSERT_FALSE(recorded.isEmpty()) << k.name;
        expect_same(recorded, now, k.name);
    }
}
