// SPDX-License-Identifier: GPL-3.0-or-later
// velmora: the window program.

#include <QCoreApplication>
#include <QFont>
#include <QToolTip>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "app/command_line.h"
#include "app/startup.h"
#include "core/support/error_log.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/velmora_application.h"

using namespace velmora;

// Starts the window program in a fixed order and runs its event loop. Help and version are
// answered first, before Qt is set up. Settings identity, translations and the error and message
// handlers follow, then the application object with its font, styles, tooltip and signal helpers,
// and last the window. An exception while the window is built or shown is printed and gives exit
// code 1; otherwise the event loop's result is returned.
int main(int argc, char** argv) {
    if (const auto code = answer_help_or_version(argc, argv, std::cout)) return *code;

    // The settings identity must exist before the translation service reads the language.
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    i18n::initialize(resource_path("i18n"));

    // Errors escaping a worker thread's body end std::terminate otherwise.
    std::set_terminate([] {
        report_unhandled_exception(std::current_exception(), "terminate");
        std::abort();
    });
    qInstallMessageHandler(qt_message_handler);

    VelmoraApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(VELMORA_APP_ID);
    apply_qt_translations(i18n::get_language());
    app.setFont(QFont("Segoe UI", 10));
    load_styles(app);
    app.setStyle(new InstantTooltipStyle(app.style()->name()));
    QToolTip::setPalette(tooltip_palette());
    // Owned by the application as its parent, so no pointer is kept.
    new TooltipShaper(&app);
    auto* termination = new QuitOnTerminationSignals(&app);

    // Declared after app, so the window is destroyed first; widgets must not outlive the
    // QApplication.
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(nullptr, MainWindow::PageConstruction::AfterFirstFrame);
        place_window(*window);
        QObject::connect(termination, &QuitOnTerminationSignals::terminating, window.get(),
                         &MainWindow::close_without_asking);
        window->show();
    } catch (...) {
        QString message = "unknown error";
        try {
            // Rethrows the current exception to reach its what(); another type keeps the text
            // "unknown error".
            throw;
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
        }
        std::fputs(("Fehler beim Starten der Anwendung: " + message + "\n" +
                    describe_exception(std::current_exception()))
                       .toUtf8()
                       .constData(),
                   stdout);
        return 1;
    }
    return app.exec();
}
