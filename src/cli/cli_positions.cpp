// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli positions: the account's positions with what holding, closing or rolling each short
// put is worth, read-only from TWS or from the test-mode book.

#include <iostream>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_ev_options.h"
#include "cli/cli_option_checks.h"
#include "cli/cli_scan.h"
#include "cli/cli_session.h"
#include "core/io/json_writer.h"
#include "core/positions/load_positions.h"
#include "core/session/book_json.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora::cli {

// Reads an account's positions, values them and prints the book as one JSON object. The options
// fill a single PositionsRequest, load_positions does the work with it, and progress goes to
// standard error so that standard output holds JSON alone. A failed load throws before anything is
// printed. The session file, if asked for, is written last from the same book that was printed.
int run_positions(const CommandArgs& argv) {
    Args args(argv, {"test"});
    std::set<std::string> known = ev_param_flag_names();
    known.insert({"test", "host", "port", "client_id", "market_data", "min_days", "max_days", "seed", "session"});
    args.reject_unknown(known);

    PositionsRequest request;
    request.test_mode = args.flag("test");
    if (request.test_mode)
        for (const char* live : {"host", "port", "client-id", "market-data"})
            if (args.has(live)) throw UsageError(std::string("--") + live + " belongs to a read from TWS, not to --test");
    const ConnectionOptions connection = read_connection_options(args);
    request.account = AccountRequest{connection.host, connection.port, connection.client_id, connection.market_data};
    request.settings.params = ev_params_option(args);
    request.settings.seed = seed_option(args);
    // A reference, so the two assignments below land in request.settings.
    RollWindow& window = request.settings.window;
    window.min_days = static_cast<int>(args.setting(setting::MIN_DAYS, DEFAULT_MIN_DAYS));
    window.max_days = static_cast<int>(args.setting(setting::MAX_DAYS, DEFAULT_MAX_DAYS));
    // The order can be judged only once both ends are read: --min-days 50 with --max-days 30 is
    // refused although each number may be fine alone.
    check_settings(check_order(setting::MIN_DAYS, window.min_days, setting::MAX_DAYS, window.max_days));
    const std::optional<QString> session_path = session_path_option(args);

    tws::TwsClient client;
    const PositionsOutcome outcome = load_positions(request, client, today_local(), stderr_progress());
    // Not a UsageError: the options were accepted and the run itself failed.
    if (!outcome.ok()) throw std::runtime_error(outcome.error);

    JsonWriter out;
    out.begin_object();
    write_account_book(out, *outcome.book);
    out.end_object();
    std::cout << out.str() << "\n";

    if (session_path) {
        // A new session with nothing but the positions set; its other parts keep their defaults.
        Session s;
        s.positions = SessionPositions{outcome.book, session_now()};
        save_session_file(s, *session_path);
    }
    return 0;
}

}  // namespace velmora::cli
