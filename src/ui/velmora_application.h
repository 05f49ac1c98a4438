// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object. Its notify() is the global error hook for the GUI thread: an
// exception escaping an event handler or slot is reported (console and error log) and the
// event loop carries on.

#include <QApplication>

namespace velmora {

class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
