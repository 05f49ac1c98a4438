// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-tws-sim: plays a TWS on loopback so that the live scan can be tried without a broker
// account, and so that tests can run the real client end to end.

#include <QCoreApplication>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "core/model/date.h"
#include "core/model/version.h"
#include "tws_sim/sim_server.h"

namespace {

// Turns the command line into a market and a time scale, then serves that market on a loopback
// port. Arguments are only collected in the parsing loop; the market is built afterwards, because
// both the built-in one and a loaded file depend on the final value of today. Command-line
// switches are applied on top of the market last, so they win over the file. The finished market
// is moved into the server, which must be listening before the port is announced and run() takes
// over. The exit code is 0 after a normal run, help or version, 2 for unusable input and 1 when
// the port cannot be opened.
constexpr int DEFAULT_PORT = 7496;

// Goes to standard output when asked for and to standard error after a bad argument. The defaults
// are written out as text, so a change to DEFAULT_PORT, or to the initial scale in main, has to be
// repeated here.
const char* USAGE =
    "Usage: velmora-tws-sim [OPTION]...\n"
    "Plays a TWS / IB Gateway on 127.0.0.1 for the read-only scan: contract details, option\n"
    "chains, live stock prices, option snapshots with greeks, open interest (generic tick 101),\n"
    "the stock's implied volatility (generic tick 106, tick 24), a year of daily bars of its\n"
    "trades and its implied volatility (REQ_HISTORICAL_DATA, the same series every day), the\n"
    "current time, the account's positions and summary values, and TWS's limits (error 100\n"
    "above 50 messages a second, error 101 above 100 market-data lines, error 102 for a ticker id\n"
    "in use, error 162 for an identical historical request within 15 s, error 326 and a closed\n"
    "socket for a client id in use). An option contract request without a strike (or right, or\n"
    "expiry) is answered with every listed contract it matches, throttled as TWS does: the\n"
    "answers of such requests leave one after another, \"contract_details_per_second\" (250) of\n"
    "them a second. Each closed session is summed up on standard error: messages by id, the most\n"
    "in one second, refusals for the rate, lines and duplicate ids, the most lines open at once.\n"
    "\n"
    "  --port N          port to listen on (default 7496; 0 picks a free one; the chosen port\n"
    "                    is printed)\n"
    "  --market FILE     JSON market: {\"server_version\": 178, \"snapshot_end_seconds\": 2,\n"
    "                    \"open_interest_delay_seconds\": 0.5, \"tickers\": {\"KO\": {\"spot\": 61.8,\n"
    "                    \"volatility\": 0.16, \"fail\": \"none\"}}}; fail is one of none, unknown,\n"
    "                    no_market_data, no_chain, no_option_data, close_connection,\n"
    "                    connectivity_lost, malformed_message, sentinel_prices (option bids,\n"
    "                    sizes and open interest as IB's unset double), no_snapshot_answer;\n"
    "                    hostile answers: insane_values (delta 5, bid above ask and strike, gamma\n"
    "                    1e300, IV 1e6), wrong_symbol (options come back as ZZZ), call_for_put,\n"
    "                    repeated_expiry (the chain names one expiry 5,000 times),\n"
    "                    endless_contract_data (200 kB answers without end for every put of an\n"
    "                    expiry), endless_chain (chain messages without end), huge_message (a\n"
    "                    message of almost 16 MB at the chain request).\n"
    "                    Optional failures of the whole session:\n"
    "                    \"max_market_data_lines\": 60 (fewer lines, as when other windows use some)\n"
    "                    \"silent_from\": {\"message\": 9, \"count\": 20} (from the 20th\n"
    "                    contract-details request on nothing is answered, the socket stays open;\n"
    "                    with \"only_that_message\": true only requests of that id go unanswered)\n"
    "                    \"connectivity_blip\": {\"message\": 9, \"count\": 5, \"restore_after_seconds\":\n"
    "                    3, \"restore_code\": 1102} (error 1100 at that request, answers held until\n"
    "                    1102; 1101 drops them; 0 never comes back)\n"
    "                    \"account\": {\"id\": \"DU9000001\", \"positions\": [{\"symbol\": \"KO\",\n"
    "                    \"sec_type\": \"OPT\", \"right\": \"P\", \"strike\": 57.5, \"dte\": 20, \"quantity\": -2,\n"
    "                    \"avg_cost\": 95.0, \"account\": \"DU9000002\"}], \"summary\": {\"NetLiquidation\":\n"
    "                    250000, \"TotalCashValue\": 180000, \"Cushion\": 0.52, \"currency\": \"USD\"} (or one\n"
    "                    such object per account number), \"fail\": \"none\"} (the book; fail is one of\n"
    "                    none, positions_no_end, positions_not_available, positions_close_connection,\n"
    "                    positions_malformed_message, summary_no_end, summary_refused)\n"
    "                    \"connectivity_flapping\": {\"down_seconds\": 25, \"up_seconds\": 2} (from the\n"
    "                    first chain request on, 1100 and 1102 take turns, answers held while down)\n"
    "  --time-scale F    real seconds per simulated second (default 1.0; tests run fast with 0.05)\n"
    "  --today DATE      the simulator's calendar day (expirations and quotes follow from it)\n"
    "\n"
    "The hour and the account (also \"market_closed\": true and \"subscription\": \"all\" | \"stocks\" |\n"
    "\"none\" in the market file). A client asks for other than live data with REQ_MARKET_DATA_TYPE:\n"
    "  --market-closed   after the close: live requests end with no bid, ask or greeks, only the\n"
    "                    close; market data type 2 or 4 gets the last bid, ask and greeks (type 2)\n"
    "  --no-subscription\n"
    "                    an account without market data subscriptions (a new or paper account):\n"
    "                    live and frozen requests get error 10089 (\"...Delayed market data is\n"
    "                    available.\"); type 3 or 4 gets error 10167, then type 3 and delayed ticks\n"
    "                    (66-68, 80-83); when the market is closed too, type 4 gets them as type 4\n"
    "                    and type 3 only the delayed close\n"
    "  --mixed-account   stock data subscribed, option data not: stocks as usual, options as with\n"
    "                    --no-subscription (only one of the two)\n"
    "  --delayed-anyway  data without a subscription comes delayed to live requests too (10167,\n"
    "                    type 3, delayed ticks) instead of error 10089\n"
    "  --no-historical-data\n"
    "                    an account without historical-data permission: every historical\n"
    "                    request draws error 162 (\"No market data permissions\"); also\n"
    "                    \"historical_data\": \"none\" in the market file. There,\n"
    "                    \"history_delay_seconds\": 0.2 sets how long an answer takes, and\n"
    "                    \"refuse_implied_vol_tick\": true makes TWS refuse generic tick 106\n"
    "                    (error 321)\n"
    "\n"
    "  -h, --help        display this help and exit\n"
    "      --version     output version information and exit\n"
    "\n"
    "Without --market it lists AAPL, MSFT, INTC, KO, T, MO, JNJ, PFE, XOM, VZ, PG and WMT, and the\n"
    "account holds short puts on KO, INTC, MSFT and AAPL (in the money), a long XOM put and 300 T.\n";

// Accepts the text only when the number uses up all of it: "7496" passes, while "7496x", an empty
// string and a leading space fail. For "7496x" out is set to 7496 although the result is false, so
// callers must test the result before they use out.
bool parse_number(const char* text, double& out) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, out);  // "." whatever the locale
    return ec == std::errc{} && ptr == end && ptr != text;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt keeps references to argc and argv and may remove arguments it recognises, so the loop
    // below has to read them after this line.
    QCoreApplication app(argc, argv);
    int port = DEFAULT_PORT;
    double scale = 1.0;
    QString market_file;
    bool market_closed = false;
    bool delayed_anyway = false;
    // The local calendar day is only a default. It is read once here, so a run that passes
    // midnight keeps the day it started with.
    velmora::Date today = velmora::today_local();
    std::optional<std::string> subscription;  // "none" or "stocks"
    bool no_historical_data = false;
    // An option that takes a value also steps i past that value, otherwise the value would be read
    // as the next option. The value is checked in the branch condition itself, so a missing or
    // unusable one falls through to the last branch, which names the option: "--port 70000" is
    // reported as bad argument '--port'. When an option with a value is repeated, the last one
    // counts.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        // Scratch for parse_number, fresh for each argument; it is copied to port or scale only
        // after every check has passed.
        double v = 0.0;
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return 0;
        } else if (a == "--version") {
            std::cout << "velmora-tws-sim " << velmora::VERSION << "\n" << velmora::LICENCE_NOTICE;
            return 0;
        } else if (a == "--port" && has_value && parse_number(argv[i + 1], v) && v >= 0 && v <= 65535 && v == static_cast<int>(v)) {
            // The range was tested before the condition's own cast to int, because converting a
            // double that does not fit an int is undefined. Comparing with the cast value then
            // rejects fractions: 80.5 becomes 80 and differs. NaN fails the range test.
            port = static_cast<int>(v);
            ++i;
        } else if (a == "--time-scale" && has_value && parse_number(argv[i + 1], v) && v > 0) {
            // Zero, negative numbers and NaN all fail the v > 0 test and end up as a bad argument.
            scale = v;
            ++i;
        } else if (a == "--today" && has_value && velmora::parse_date(argv[i + 1])) {
            // The condition has already parsed this same text successfully, so the optional holds
            // a date and can be dereferenced; ++i moves to the element that was tested.
            today = *velmora::parse_date(argv[++i]);
        } else if (a == "--market" && has_value) {
            // Only the name is kept here. Loading it now would use the wrong day for "--market
            // FILE --today DATE", where the date comes second.
            market_file = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--market-closed") {
            market_closed = true;
        } else if (a == "--delayed-anyway") {
            delayed_anyway = true;
        } else if (a == "--no-historical-data") {
            no_historical_data = true;
        } else if ((a == "--no-subscription" || a == "--mixed-account") && !subscription) {
            // The branch requires subscription to be unset, so the two account options exclude
            // each other, and giving the same one twice is refused as well.
            subscription = a == "--no-subscription" ? "none" : "stocks";
        } else {
            std::cerr << "velmora-tws-sim: bad argument '" << a << "'\n" << USAGE;
            return 2;
        }
    }

    // The built-in market stands unless a file is named; a loaded file then replaces it as a
    // whole, with no merging at this point.
    velmora::sim::Market market = velmora::sim::default_market(today);
    if (!market_file.isEmpty()) {
        QString error;
        auto loaded = velmora::sim::load_market(market_file, today, &error);
        // A file that was asked for but cannot be used ends the program, so a test never runs
        // against the built-in market by mistake.
        if (!loaded) {
            std::cerr << "velmora-tws-sim: " << error.toStdString() << "\n";
            return 2;
        }
        market = std::move(*loaded);
    }
    // These switches work in one direction only: they can close the market or take a permission
    // away, but leaving one out does not undo what the market file set.
    if (market_closed) market.market_closed = true;
    if (delayed_anyway) market.delayed_anyway = true;
    if (no_historical_data) market.historical_data_permission = false;
    // With --mixed-account the value is "stocks", giving stocks true and options false; with
    // --no-subscription both become false. Without either option the market's own two flags stay
    // as they are.
    if (subscription) {
        market.stocks_subscribed = *subscription != "none";
        market.options_subscribed = false;
    }

    // The market is moved from here and must not be read afterwards; any further adjustment
    // belongs above this line.
    velmora::sim::Server server(std::move(market), scale);
    if (!server.listen(port)) {
        std::cerr << "velmora-tws-sim: " << server.error_text() << "\n";
        return 1;
    }
    // The port is asked of the server, not taken from the argument, because port 0 lets a free one
    // be picked. std::endl flushes the line before run() starts, so a test reading it through a
    // pipe learns the port at once.
    std::cout << "velmora-tws-sim: listening on 127.0.0.1:" << server.port() << std::endl;
    server.run();
    return 0;
}
