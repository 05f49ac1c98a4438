// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Process-wide start-up pieces of the window program: message filtering, tooltip look,
// style sheet loading and window placement. `main` calls them in a fixed order.

#include <QObject>
#include <QPalette>
#include <QProxyStyle>
#include <QRegion>
#include <QSet>

class QApplication;
class QSocketNotifier;
class QTimer;
class QWidget;

namespace velmora {

inline constexpr int TOOLTIP_RADIUS = 5;
inline constexpr int TOOLTIP_MAX_WIDTH = 200;
inline constexpr int TOOLTIP_MAX_HEIGHT = 55;
inline constexpr int TOOLTIP_TIMER_MS = 50;
inline constexpr const char* TOOLTIP_BACKGROUND = "#606060";

void qt_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Zero tooltip delay, and a drawn "▼" in combo-box arrows.
class InstantTooltipStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

QPalette tooltip_palette();

// The style file if one can be read, else the built-in sheet; arrow image references are
// made absolute. Returns the text that was applied.
QString load_styles(QApplication& application);
// A style sheet holds some 20 KB; a larger file is not read (Qt spends about 60 bytes on each
// byte of a sheet, 2.7 GB on one of 48 MB).
inline constexpr qint64 MAX_STYLE_FILE_BYTES = 1024 * 1024;
// The same steps on given inputs, for tests: the sheet text and the folder holding the arrows.
QString patch_arrow_urls(QString sheet, const QString& arrow_folder);

QRegion _make_rounded_region(const QRect& rect, int radius);

// Rounds the corners of small tool windows (the shaped-window set lives here).
class TooltipShaper : public QObject {
    Q_OBJECT
public:
    explicit TooltipShaper(QObject* parent);
    void _apply_tooltip_masks();

private:
    QSet<const QWidget*> shaped_;
    QTimer* timer_;
};

// Closes the windows and ends the event loop when the process gets SIGINT or SIGTERM (Ctrl+C in
// the terminal that started it, `kill`, the end of a desktop session), so that it exits with
// code 0 like File › Exit. The signal handler only writes to a socket pair; the loop reads it.
// One instance per process; the previous handlers come back when it is destroyed.
class QuitOnTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnTerminationSignals(QObject* parent);
    ~QuitOnTerminationSignals() override;

signals:
    // Just before the windows are closed: nobody is there to answer a question.
    void terminating();

private:
    void _on_signal();
    QSocketNotifier* notifier_ = nullptr;
};

// The window's size capped to the available area (50 px kept free in height), centred in it.
QRect fitted_geometry(const QSize& window, const QRect& available);
// Applies fitted_geometry for the window's screen; without a screen nothing changes.
void place_window(QWidget& window);

}  // namespace velmora
