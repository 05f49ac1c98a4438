// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "core/model/data_provider.h"
#include "core/support/number_format.h"
#include "core/io/option_json.h"
#include "core/model/optimizer.h"
#include "core/support/message_value.h"

namespace velmora::cli {

namespace {

// Prints a built-in set of test options, each marked as on or off the Pareto front, as JSON or CSV
// on standard output. run_testdata checks its arguments first, then has the set built and marked,
// and hands the finished portfolio to one of the two outputs. The marks live on the positions
// rather than on the options, which is why both outputs walk the positions and add is_pareto after
// the option's own values.
Portfolio marked_test_set() {
    Portfolio p;
    for (auto& o : get_pareto_test_options()) p.positions.push_back(make_position(o, 1));
    compute_pareto_front(p);
    return p;
}

// Turns an optional value into one cell. A missing value gives an empty cell, which keeps it apart
// from zero and leaves the later columns in place.
template <typename T>
std::string csv_cell(const std::optional<T>& v) {
    if (!v) return "";
    // The branches must be if constexpr: with a plain if, the std::to_string branch would also be
    // compiled for strings and fail to build.
    if constexpr (std::is_same_v<T, double>) return format_short(*v);
    else if constexpr (std::is_same_v<T, std::string>) return *v;
    else return std::to_string(*v);
}

void print_csv(const Portfolio& p) {
    // The 26 names here and the 26 cells written per row are matched by position alone, so a
    // column has to be added, moved or removed in both places at once.
    std::cout << "ticker,strike,expiry,option_type,premium,delta,gamma,theta,vega,spot_price,dte,"
                 "annualized_return,bid,ask,implied_volatility,open_interest,delta_source,data_source,"
                 "break_even,cushion,prob_otm,prob_touch,expected_move,iv_rank,iv_percentile,is_pareto\n";
    for (const auto& pos : p.positions) {
        const Option& o = *pos->option;
        std::cout << o.ticker << ',' << format_short(o.strike) << ',' << format_date(o.expiry) << ','
                  << o.option_type << ',' << format_short(o.premium) << ',' << csv_cell(o.delta) << ','
                  << csv_cell(o.gamma) << ',' << csv_cell(o.theta) << ',' << csv_cell(o.vega) << ','
                  << csv_cell(o.spot_price) << ',' << csv_cell(o.dte) << ',' << csv_cell(o.annualized_return)
                  << ',' << csv_cell(o.bid) << ',' << csv_cell(o.ask) << ',' << csv_cell(o.implied_volatility)
                  << ',' << csv_cell(o.open_interest) << ',' << csv_cell(o.delta_source) << ','
                  << csv_cell(o.data_source) << ',' << csv_cell(o.break_even) << ',' << csv_cell(o.cushion) << ','
                  << csv_cell(o.prob_otm) << ',' << csv_cell(o.prob_touch) << ',' << csv_cell(o.expected_move) << ','
                  << csv_cell(o.iv_rank) << ',' << csv_cell(o.iv_percentile) << ',' << (pos->is_pareto ? "true" : "false")
                  << '\n';
    }
}

}  // namespace

int run_testdata(const CommandArgs& argv) {
    Args args(argv, {});
    // An unknown option or a wrong format ends the command here, before anything is computed or
    // printed.
    args.reject_unknown({"format"});
    const std::string format = args.text("format", "json");
    if (format != "json" && format != "csv") throw UsageError("--format must be json or csv, not '" + shown_value(format) + "'");

    const Portfolio p = marked_test_set();
    if (format == "csv") {
        print_csv(p);
        return 0;
    }
    JsonWriter out;
    out.begin_array();
    for (const auto& pos : p.positions) {
        out.begin_object();
        // Writes its members into the object opened above, so is_pareto joins them in the same
        // object and the object must be closed only afterwards.
        write_option_members(out, *pos->option);
        out.member("is_pareto", pos->is_pareto);
        out.end_object();
    }
    out.end_array();
    std::cout << out.str() << "\n";
    return 0;
}

}  // namespace velmora::cli
