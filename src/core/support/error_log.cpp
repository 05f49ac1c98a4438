// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/error_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "core/support/resources.h"

namespace velmora {

namespace {

// Turns a caught exception into a text report with a call chain, prints it and appends it to a log
// file. report_unhandled_exception builds the report first, then prints it and hands it to
// append_error_log, which can also be called directly with a text of its own. This mutex covers
// both the printing and the appending; it is not recursive, so the two steps take it one after the
// other.
std::mutex g_log_mutex;

QString demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && out ? out.get() : name);
}

QString call_chain() {
    void* frames[64];
    const int n = backtrace(frames, 64);
    // backtrace_symbols returns one block, so a single free releases the array together with its
    // strings.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    QString out = "Traceback (where the error was caught):\n";
    if (!symbols) return out;
    // Starts at 2 to leave out the innermost frames, which belong to the reporting itself.
    for (int i = 2; i < n; ++i) out += "  " + QString::fromUtf8(symbols.get()[i]) + "\n";
    return out;
}

bool open_error_log(QFile& file) {
    constexpr auto mode = QIODevice::Append | QIODevice::Text;
    // Whether a folder takes the log is found by appending: permission bits tell nothing for
    // root or on a read-only mount.
    if (!resources_installed()) {
        file.setFileName(resource_path(ERROR_LOG_NAME));
        if (file.open(mode)) return true;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    file.setFileName(folder + "/" + ERROR_LOG_NAME);
    return file.open(mode);
}

}  // namespace

// Rethrowing gives access to the type behind the exception_ptr. A std::exception yields its
// dynamic type and what(); anything else, such as a thrown int, yields "int: " with no message; a
// null pointer stays "unknown exception".
QString describe_exception(const std::exception_ptr& error, const QString& context) {
    QString type = "unknown exception";
    QString message;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        type = demangle(typeid(e).name());
        message = QString::fromUtf8(e.what());
    } catch (...) {
        if (auto* t = abi::__cxa_current_exception_type()) type = demangle(t->name());
    }
    QString report = call_chain();
    if (!context.isEmpty()) report += "Context: " + context + "\n";
    report += type + ": " + message + "\n";
    return report;
}

void append_error_log(const QString& report) {
    std::lock_guard lock(g_log_mutex);
    QFile file;
    if (!open_error_log(file)) return;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "\n" << QString(80, '=') << "\n"
        << "Timestamp: " << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << "\n"
        << report << "\n";
}

void report_unhandled_exception(const std::exception_ptr& error, const QString& context) {
    try {
        const QString report = describe_exception(error, context);
        {
            // The inner block releases the lock before append_error_log takes the same mutex;
            // holding it any longer would deadlock.
            std::lock_guard lock(g_log_mutex);
            std::fputs(("Unbehandelte Exception:\n" + report).toUtf8().constData(), stdout);
            std::fflush(stdout);
        }
        append_error_log(report);
    } catch (...) {
        // Reporting must never become a second failure.
    }
}

}  // namespace velmora
