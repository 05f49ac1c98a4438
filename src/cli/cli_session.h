// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Session files on the command line: `--session FILE` saves a command's result so that the
// window opens it later, and `--options FILE` also takes a session, whose working set then
// stands for the options.

#include <QString>

#include <optional>
#include <string>

#include "cli/cli_args.h"
#include "core/session/session.h"

namespace velmora::cli {

// The --session path, checked before any run (its folder must exist and be writable) so that a
// long scan is not lost to a typo. Nothing without the option.
std::optional<QString> session_path_option(const Args& args);

// Saves the session; throws std::runtime_error naming the file when it cannot.
void save_session_file(const Session& session, const QString& path);

struct InputOptions {
    Portfolio options;              // one position per option; a session's working set as it is
    std::optional<Session> session; // the session, when the file was one
};

// Reads `path` (or standard input for "-") as a session or as options JSON (the form testdata
// and scan print). Throws UsageError naming --`flag`, the place and the problem.
InputOptions read_input_options(const std::string& path, const std::string& flag);

// The options the window keeps as its working set: those with a delta, the same records.
PortfolioPtr working_set_of(const Portfolio& options);

// The time a session made now records as its scan time.
QDateTime session_now();

}  // namespace velmora::cli
