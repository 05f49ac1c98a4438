// SPDX-License-Identifier: GPL-3.0-or-later
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_ev_options.h"
#include "cli/cli_option_checks.h"
#include "core/model/data_provider.h"
#include "core/io/option_json.h"
#include "core/support/json_reader.h"
#include "option_ev/ev_run.h"

namespace velmora::cli {

namespace {

// Simulates one short put and prints its summary figures as one JSON object. The option comes
// either from the synthetic test set or from JSON read through read_input, and chosen_option
// settles which before the simulation starts. run_ev passes that option, the exit-rule flags and
// the seed to one run_expected_value call, and write_summary renders the figures. Bad arguments
// leave as UsageError and a failed simulation as std::runtime_error, which main turns into exit
// codes 2 and 1.
Option option_from_file(const std::string& path) {
    const QByteArray text = read_input(path, "option");
    QString error;
    const JsonRead json = read_json(text);
    if (!json.document) throw UsageError("--option: " + json_fault_text(json.fault).toStdString());
    const QJsonDocument& doc = *json.document;
    std::vector<OptionPtr> options;
    // An object without an "options" key is taken as one bare option. An array, or an object that
    // has the key, goes through the list reader, so a list holding exactly one option works too.
    if (doc.isObject() && !doc.object().contains("options")) {
        auto option = option_from_json(doc.object(), &error);
        if (!option) throw UsageError("--option: " + error.toStdString());
        options.push_back(std::make_shared<Option>(std::move(*option)));
    } else {
        auto read = options_from_json_text(text, &error);
        if (!read) throw UsageError("--option: " + error.toStdString());
        options = std::move(*read);
    }
    if (options.size() != 1)
        throw UsageError("--option: expected one option, the input holds " + std::to_string(options.size()) +
                         " (for the synthetic set use --test-option N)");
    check_input_options(options, "option");
    return *options.front();
}

Option chosen_option(const Args& args, Date today) {
    const bool synthetic = args.has("test_option");
    const bool from_file = args.has("option");
    // Equal means that both flags were given or neither was.
    if (synthetic == from_file) throw UsageError("give either --test-option N or --option FILE|-");
    Option o;
    if (synthetic) {
        const auto n = args.whole("test_option", 0, 0, TEST_DATA_COUNT - 1);
        o = *get_pareto_test_options(today).at(static_cast<std::size_t>(n));
    } else {
        o = option_from_file(*args.text("option"));
    }
    // Written as a negation so that a NaN strike is refused along with zero and negative ones.
    if (!(o.strike > 0.0)) throw UsageError("--option: the strike must be greater than 0");
    return o;
}

void write_summary(JsonWriter& out, const ev::SummaryMap& summary) {
    out.begin_object();
    for (const auto& entry : summary) {
        out.key(entry.key);
        // A value that is neither a number nor a breakdown by exit reason becomes null, so its key
        // still appears in the output.
        if (const auto* v = std::get_if<double>(&entry.value)) {
            out.value(*v);
        } else if (const auto* per = std::get_if<ev::PerReason>(&entry.value)) {
            out.begin_object();
            for (ev::ExitReason r : ev::EXIT_REASONS) out.member(ev::to_string(r), (*per)[r]);
            out.end_object();
        } else {
            out.null();
        }
    }
    out.end_object();
}

}  // namespace

int run_ev(const CommandArgs& argv) {
    Args args(argv, {});
    std::set<std::string> known = ev_param_flag_names();
    known.insert({"test_option", "option", "seed", "pnl"});
    args.reject_unknown(known);

    // One date serves both the test option and the simulation, so a run that crosses midnight
    // cannot mix two days.
    const Date today = today_local();
    const Option option = chosen_option(args, today);
    const ev::EvParams params = ev_params_option(args);
    const std::uint64_t seed = seed_option(args);

    const ev::EvOutcome outcome = ev::run_expected_value(option, params, today, seed);
    if (!outcome.ok()) throw std::runtime_error(outcome.error);
    // Written before the JSON, so when the file cannot be written the run ends with exit code 1
    // and nothing on standard output.
    if (auto path = args.text("pnl")) write_sorted_pnl(*path, outcome.pnl);
    JsonWriter out;
    write_summary(out, outcome.summary);
    std::cout << out.str() << "\n";
    return 0;
}

}  // namespace velmora::cli
