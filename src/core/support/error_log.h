// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reporting of errors that escape an event handler, a slot or a worker's body: the report
// goes to standard output after "Unbehandelte Exception:" and is appended to error_log.txt.
// The log lies in the resource folder when the program can write there; an installed program,
// or one whose folder is read-only, appends to the user's data folder instead
// (~/.local/share/Velmora/Velmora). Appends from several threads are serialised.

#include <QString>

#include <exception>

namespace velmora {

// Type, message and call chain of the exception, as far as they can be known.
QString describe_exception(const std::exception_ptr& error, const QString& context = QString());

// Prints and logs one report. Never throws; a log file that cannot be written is ignored.
void report_unhandled_exception(const std::exception_ptr& error, const QString& context = QString());

inline constexpr const char* ERROR_LOG_NAME = "error_log.txt";

// Appends one entry (separator line, timestamp, report) to the error log.
void append_error_log(const QString& report);

}  // namespace velmora
