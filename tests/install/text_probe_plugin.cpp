// SPDX-License-Identifier: GPL-3.0-or-later
// A Qt generic plugin that the install tests load into the real, installed `velmora` through
// Qt's own QT_QPA_GENERIC_PLUGINS, to read what its window shows without changing the program.
// Once the main window is visible it prints the texts of its menus, labels, buttons, group boxes
// and list items to standard output, one "probe-text: <text>" line each, the application's style
// sheet on one "probe-style: " line, then "probe-done".
// With VELMORA_PROBE_THROW set it then throws from a timer slot, like an event handler whose
// error nobody caught.

#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int POLL_MS = 50;

// As the user reads it: a menu's "&Datei" is "Datei".
void print_text(QString text) {
    if (text.isEmpty()) return;
    const QString kept = QStringLiteral("\x1f");
    text.replace(QStringLiteral("&&"), kept).remove(u'&').replace(kept, QStringLiteral("&"));
    std::fputs(("probe-text: " + text + "\n").toUtf8().constData(), stdout);
}

void print_window_texts(const QMainWindow& window) {
    print_text(window.windowTitle());
    for (const QAction* menu : window.menuBar()->actions()) print_text(menu->text());
    for (const QLabel* label : window.findChildren<QLabel*>()) print_text(label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) print_text(button->text());
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) print_text(box->title());
    for (const QListWidget* list : window.findChildren<QListWidget*>()) {
        for (int i = 0; i < list->count(); ++i) print_text(list->item(i)->text());
    }
}

class TextProbe : public QObject {
public:
    explicit TextProbe(QObject* parent) : QObject(parent) {
        connect(&poll_, &QTimer::timeout, this, &TextProbe::_look);
        poll_.start(POLL_MS);
    }

private:
    void _look() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QMainWindow*>(top);
            if (!window || !window->isVisible()) continue;
            poll_.stop();
            print_window_texts(*window);
            std::fputs(("probe-style: " + qApp->styleSheet().simplified() + "\n").toUtf8().constData(), stdout);
            std::fputs("probe-done\n", stdout);
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("VELMORA_PROBE_THROW")) {
                connect(&fail_, &QTimer::timeout, this, [] { throw std::runtime_error("text probe: deliberate error"); });
                fail_.setSingleShot(true);
                fail_.start(0);
            }
            return;
        }
    }

    QTimer poll_;
    QTimer fail_;
};

}  // namespace

class TextProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "text_probe.json")

public:
    QObject* create(const QString&, const QString&) override {
        // Qt deletes the objects of generic plugins when the application goes.
        return new TextProbe(nullptr);
    }
};

#include "text_probe_plugin.moc"
