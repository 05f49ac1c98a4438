// SPDX-License-Identifier: GPL-3.0-or-later
// `velmora-cli history`: a ticker's stored days from the history database (or the synthetic
// year of a test ticker) with the figures they give, as JSON. The database is only read.

#include <algorithm>
#include <iostream>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_scan.h"
#include "core/history/history_database.h"
#include "core/io/volatility_json.h"
#include "core/model/test_history.h"
#include "core/scanner/ticker_list.h"

namespace velmora::cli {

int run_history(const CommandArgs& argv) {
    Args args(argv, {"test"});
    args.reject_unknown({"ticker", "db", "test"});
    const auto ticker_text = args.text("ticker");
    if (!ticker_text) throw UsageError("--ticker is required, e.g. --ticker KO");
    const std::vector<std::string> tickers = parse_tickers(QString::fromStdString(*ticker_text));
    if (tickers.size() != 1) throw UsageError("--ticker names one ticker, e.g. --ticker KO");
    const std::string& ticker = tickers.front();
    if (args.flag("test") && args.has("db")) throw UsageError("--test and --db exclude each other");

    const Date today = today_local();
    std::vector<HistoryDay> days;
    std::string source;
    std::optional<HistoryOutcome> requested;
    QString where;
    if (args.flag("test")) {
        days = test_history(ticker, today);
        if (days.empty()) throw UsageError("--test knows the test tickers INTC, MSFT, KO, T, MO and JNJ, not " + ticker);
        source = HISTORY_SOURCE_TEST;
    } else {
        const std::string db_path = args.text("db", "");
        HistoryDatabaseOptions read_only;
        read_only.read_only = true;
        HistoryDatabase db(db_path.empty() ? HistoryDatabase::default_path() : QString::fromStdString(db_path), read_only);
        where = db.path();
        days = db.days(ticker);
        requested = db.requested_on(ticker, today);
        if (db.problem()) {
            std::cerr << "velmora-cli history: " << *db.problem() << "\n";
            return 1;
        }
        const bool from_tws = std::any_of(days.begin(), days.end(), [](const HistoryDay& d) { return d.source == DAY_SOURCE_TWS; });
        source = from_tws ? HISTORY_SOURCE_DATABASE : HISTORY_SOURCE_SCANS;
    }
    // The figures as a scan today would have them before its own reading: the last stored IV
    // stands for today's.
    const TickerVolatility figures = ticker_volatility(ticker, days, std::nullopt, source);

    JsonWriter out;
    out.begin_object().member("ticker", ticker);
    out.key("database");
    if (where.isEmpty()) out.null();
    else out.value(where.toStdString());
    out.key("requested_today");
    if (!requested) out.null();
    else out.value(*requested == HistoryOutcome::Bars ? "bars" : *requested == HistoryOutcome::NoData ? "no_data" : "no_permission");
    out.key("figures");
    write_ticker_volatility(out, figures);
    out.key("days");
    write_history_days(out, days);
    out.end_object();
    std::cout << out.str() << "\n";
    return 0;
}

}  // namespace velmora::cli
