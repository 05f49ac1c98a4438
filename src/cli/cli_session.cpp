// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_session.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <stdexcept>

#include "cli/cli_option_checks.h"
#include "core/io/option_json.h"
#include "core/support/json_reader.h"
#include "core/support/message_value.h"

namespace velmora::cli {

namespace {

// A session names its format first; options JSON is a list or an object with "options". Text
// that is neither goes to the options reader, which names its fault.
bool is_session_text(const QByteArray& text) {
    const JsonRead json = read_json(text);
    return json.document && json.document->isObject() && json.document->object().contains("format");
}

// Copies the option pointers, not the options, so whoever checks this list looks at the same
// records the positions hold. Each position and its option must be non-null.
std::vector<OptionPtr> options_of(const Portfolio& p) {
    std::vector<OptionPtr> out;
    for (const auto& pos : p.positions) out.push_back(pos->option);
    return out;
}

}  // namespace

std::optional<QString> session_path_option(const Args& args) {
    const auto path = args.text("session");
    if (!path) return std::nullopt;
    // A dash is refused here although input flags accept it for standard input: a session has to
    // be saved under a file name.
    if (path->empty() || *path == "-") throw UsageError("--session needs a file name");
    const QString file = QString::fromStdString(*path);
    // The absolute path is taken first, so a bare name such as run.json is checked against the
    // current directory.
    const QFileInfo folder(QFileInfo(file).absolutePath());
    const std::string where = "--session " + shown_value(*path);
    if (!folder.isDir()) throw UsageError(where + ": the folder does not exist");
    if (!folder.isWritable()) throw UsageError(where + ": the folder is not writable");
    // An existing plain file passes; only a folder of that name is refused.
    if (QFileInfo(file).isDir()) throw UsageError(where + ": is a folder");
    return file;
}

void save_session_file(const Session& session, const QString& path) {
    // save_session reports failure by its returned text, and an empty text means success; here
    // that text becomes an exception.
    const QString error = save_session(session, path);
    if (!error.isEmpty())
        throw std::runtime_error("cannot save the session to " + path.toStdString() + ": " + error.toStdString());
    // The notice goes to standard error, so standard output carries nothing but the command's own
    // result.
    std::cerr << "session saved: " << path.toStdString() << "\n";
}

InputOptions read_input_options(const std::string& path, const std::string& flag) {
    // The input is read once and both the test for a session and the parser work on these bytes,
    // because standard input could not be read a second time.
    const QByteArray text = read_input(path, flag);
    const std::string where = flag_text(flag) + " " + shown_value(path);
    InputOptions in;
    if (is_session_text(text)) {
        SessionReadResult read = session_from_json(text);
        if (!read.session) throw UsageError(where + ": " + read.error.text().toStdString());
        // The positions are copied out before the move below empties read.session. The copied
        // pointers refer to the same positions as the session's working set.
        in.options.positions = read.session->working_set->positions;
        in.session = std::move(read.session);
    } else {
        QString error;
        auto read = options_from_json_text(text, &error);
        if (!read) throw UsageError(where + ": " + error.toStdString());
        for (auto& o : *read) in.options.positions.push_back(make_position(std::move(o), 1));
    }
    // Runs after both branches, so options from a session pass the same checks as those from plain
    // options JSON.
    check_input_options(options_of(in.options), flag);
    return in;
}

// The test is for a delta being present, not for its value: an option with a delta of 0.0 is kept.
// The new set shares its positions with the given portfolio, so a change to one shows in both.
PortfolioPtr working_set_of(const Portfolio& options) {
    auto set = std::make_shared<Portfolio>();
    for (const auto& p : options.positions)
        if (p->option->delta) set->positions.push_back(p);
    return set;
}

QDateTime session_now() { return session_time(QDateTime::currentDateTimeUtc()); }

}  // namespace velmora::cli
