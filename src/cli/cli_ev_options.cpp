// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_ev_options.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/support/number_format.h"
#include "option_ev/ev_run.h"
#include "core/support/message_value.h"

namespace velmora::cli {

// Turns the exit-rule and simulation flags into an EvParams and writes simulated P&Ls to a file.
// The table ev::EV_PARAMS drives both the parsing in ev_params_option and the names from
// ev_param_flag_names, so a flag that is read is also a flag that is accepted. The help text here
// does not come from that table: it is written by hand, and its ranges and defaults have to be
// changed together with the table.
const char* const EV_PARAM_FLAGS_HELP =
    "  --exit-mode-max-time BOOL  close after --t-max-days instead of holding to expiry (default false)\n"
    "  --t-max-days 1..365        maximum holding time in days (default 30)\n"
    "  --stop-enabled BOOL        stop-loss rule on (default true)\n"
    "  --stop-type-absolute BOOL  stop at --stop-absolute instead of --stop-multiple (default false)\n"
    "  --stop-multiple 0.5..20    stop at this multiple of the premium (default 2.5)\n"
    "  --stop-absolute 0..1000    stop at this option price per share (default 4.0)\n"
    "  --buyback-enabled BOOL     buyback rule on (default true)\n"
    "  --tp-multiple 1..100       buy back at this percent of the premium (default 50)\n"
    "  --tp-window-pct 1..100     only within this percent of the time to expiry (default 25)\n"
    "  --fees 0..50               fee per contract in $ (default 2.0)\n"
    "  --slippage-normal 0..10    percent added to buyback and holding-time exits (default 1.0)\n"
    "  --slippage-stress 0..10    percent added to stop exits (default 3.0)\n"
    "  --n-paths 2000..50000      number of simulated paths (default 10000)\n"
    "  --nu 3..30                 degrees of freedom of the Student-t returns (default 7)\n"
    "  --drift-pct -100..100      drift of the underlying in percent per year (default 0.0)";

ev::EvParams ev_params_option(const Args& args) {
    ev::EvParams p = ev::default_ev_params();
    for (const auto& info : ev::EV_PARAMS) {
        const std::string key(info.key);
        const double fallback = *ev::ev_param_value(p, info.key);
        double v = fallback;
        switch (info.kind) {
            case ev::EvParamKind::BOOLEAN: v = args.boolean(key, fallback != 0.0) ? 1.0 : 0.0; break;
            case ev::EvParamKind::WHOLE:
                v = static_cast<double>(args.whole(key, static_cast<long long>(fallback),
                                                   static_cast<long long>(info.min), static_cast<long long>(info.max)));
                break;
            case ev::EvParamKind::DECIMAL: v = args.number(key, fallback, info.min, info.max); break;
        }
        ev::set_ev_param(p, info.key, v);
    }
    return p;
}

std::set<std::string> ev_param_flag_names() {
    std::set<std::string> names;
    for (const auto& info : ev::EV_PARAMS) names.insert(std::string(info.key));
    return names;
}

std::uint64_t seed_option(const Args& args) {
    // The lower bound of 0 keeps a negative number from wrapping to a huge seed in the unsigned
    // cast.
    return static_cast<std::uint64_t>(args.whole("seed", ev::EV_DEFAULT_SEED, 0, MAX_SEED));
}

void write_sorted_pnl(const std::string& path, std::vector<double> pnl) {
    // NaN breaks the ordering that std::sort requires, so NaNs are moved behind numbers_end first
    // and only the part before it is sorted: 3, NaN, -1 becomes -1, 3, NaN.
    const auto numbers_end = std::partition(pnl.begin(), pnl.end(), [](double v) { return !std::isnan(v); });
    std::sort(pnl.begin(), numbers_end);
    std::string text;
    for (double v : pnl) text += format_short(v) + "\n";
    QFile f(QString::fromStdString(path));
    // Truncate discards what the file held before. A write that takes fewer bytes than the text
    // has counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("cannot write '" + shown_value(path) + "': " + f.errorString().toStdString());
}

}  // namespace velmora::cli
