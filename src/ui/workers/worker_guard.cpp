// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/worker_guard.h"

#include "core/support/error_log.h"

namespace velmora {

QString worker_error_text(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        return what.isEmpty() ? QStringLiteral("Unbekannter Fehler") : what;
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

QString run_guarded(const std::function<void()>& body, const QString& context) noexcept {
    try {
        body();
        return {};
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            report_unhandled_exception(error, context);
            return worker_error_text(error);
        } catch (...) {
            return QStringLiteral("Unbekannter Fehler");
        }
    }
}

}  // namespace velmora
