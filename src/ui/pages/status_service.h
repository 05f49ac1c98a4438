// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's status line as a service: pages and flows say what happened here, and the window
// shows it in its status bar. Nothing here knows the bar.

#include <QObject>
#include <QString>

namespace velmora {

class StatusService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Replaces the message shown; `timeout_ms` 0 keeps it until the next one.
    void show_message(const QString& text, int timeout_ms = 0);

signals:
    void message_requested(const QString& text, int timeout_ms);
};

}  // namespace velmora
