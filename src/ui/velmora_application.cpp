// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/velmora_application.h"

#include <QEvent>

#include "core/support/error_log.h"

namespace velmora {

// Wraps Qt's delivery of each event in a catch-all, so that an exception stops here instead of
// unwinding through Qt's event loop.
VelmoraApplication::VelmoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Built only after a failure. Null pointers are covered, giving type -1 and the name
        // "null".
        const QString context = QString("event %1 delivered to %2 '%3'")
                                    .arg(event ? int(event->type()) : -1)
                                    .arg(receiver ? receiver->metaObject()->className() : "null")
                                    .arg(receiver ? receiver->objectName() : QString());
        report_unhandled_exception(std::current_exception(), context);
        // The event counts as not handled.
        return false;
    }
}

}  // namespace velmora
