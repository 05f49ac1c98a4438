// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/worker_guard.h"

#include "core/support/error_log.h"
#include "core/support/i18n.h"

namespace velmora {

namespace {
// Turns whatever a worker's body throws into text: run_guarded catches and logs it,
// worker_error_text picks the message, and the generic text covers the rest.
QString unknown_error_text() { return i18n::fixed_german("error.unknown", "Unknown error", "Unbekannter Fehler"); }
}  // namespace

QString worker_error_text(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        // An empty text means success to the callers of run_guarded, so an exception without a
        // message needs the generic one.
        return what.isEmpty() ? unknown_error_text() : what;
    } catch (...) {
        return unknown_error_text();
    }
}

QString run_guarded(const std::function<void()>& body, const QString& context) noexcept {
    try {
        body();
        return {};
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Logging can throw too, and an exception leaving this noexcept function would end the
        // program.
        try {
            report_unhandled_exception(error, context);
            return worker_error_text(error);
        } catch (...) {
            return unknown_error_text();
        }
    }
}

}  // namespace velmora
