#pragma once
// Reporting of errors that escape an event handler, a slot or a worker's body: the report
// goes to standard output after "Unbehandelte Exception:" and is appended to error_log.txt in
// the resource folder. Appends from several threads are serialised.

#include <QString>

#include <exception>

namespace velmora {

// Type, message and call chain of the exception, as far as they can be known.
QString describe_exception(const std::exception_ptr& error, const QString& context = QString());

// Prints and logs one report. Never throws; a log file that cannot be written is ignored.
void report_unhandled_exception(const std::exception_ptr& error, const QString& context = QString());

// Appends one entry (separator line, timestamp, report) to the error log.
void append_error_log(const QString& report);

}  // namespace velmora
