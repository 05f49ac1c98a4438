// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringConverter>
#include <QStyleOptionComplex>
#include <QTimer>
#include <QToolTip>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

#include "core/support/bounded_file.h"
#include "core/support/resources.h"
#include "ui/style_sheet.h"

namespace velmora {

// Sets up what the whole process shares: where Qt's messages go, how tooltips and combo boxes
// look, which style sheet applies, how termination signals end the program and where the window is
// placed. load_styles tries the style files in turn, falls back to the built-in sheet and makes
// its arrow paths absolute. TooltipShaper polls the top-level windows with a timer. A signal
// handler passes a byte through the global socket pair to QuitOnTerminationSignals, which closes
// the windows from the event loop.
void qt_message_handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains("QFont::setPointSize") && message.contains("Point size <= 0")) return;
    const char* prefix = nullptr;
    switch (type) {
        case QtWarningMsg: prefix = "Qt Warning: "; break;
        case QtCriticalMsg: prefix = "Qt Critical: "; break;
        case QtFatalMsg: prefix = "Qt Fatal: "; break;
        default: return;
    }
    std::fputs((prefix + message + "\n").toUtf8().constData(), stdout);
    // Qt aborts the process after a fatal message, which would lose text still in the buffer.
    std::fflush(stdout);
}

int InstantTooltipStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void InstantTooltipStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_ComboBox || !widget) return;
    const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
    if (!arrow.isValid()) return;
    painter->save();
    painter->setPen(QColor("#4a4a4a"));
    painter->drawText(arrow, Qt::AlignCenter, QString::fromUtf8("▼"));
    painter->restore();
}

QPalette tooltip_palette() {
    QPalette palette = QToolTip::palette();
    // Set for all three groups, so the colours do not change when the window loses focus or is
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, QColor(TOOLTIP_BACKGROUND));
        palette.setColor(group, QPalette::ToolTipText, QColor(255, 255, 255));
    }
    return palette;
}

namespace {

// A regular file only: a named pipe in its place would block the start.
QString read_utf8(const QString& path, QString& problem) {
    const FileRead r = read_bounded_file(path, MAX_STYLE_FILE_BYTES);
    if (!r.ok()) {
        problem = file_problem_text(r, MAX_STYLE_FILE_BYTES);
        // A null string means failure; load_styles tests isNull() and prints the reason left in
        // problem.
        return QString();
    }
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    QString text = decode(r.bytes);
    if (!decode.hasError()) return text;
    problem = QStringLiteral("not UTF-8");
    return QString();
}

// A packaged run keeps the executable outside the resource folder. The install layout does too,
// but there the style folder with its arrows lies under the resource folder like in a build.
QString executable_folder() { return QCoreApplication::applicationDirPath(); }
// canonicalPath resolves links and dots, so two spellings of one folder count as equal.
bool is_packaged() {
    return !resources_installed() &&
           QDir(executable_folder()).canonicalPath() != QDir(resource_folder()).canonicalPath();
}

}  // namespace

QString patch_arrow_urls(QString sheet, const QString& arrow_folder) {
    if (!QDir(arrow_folder).exists()) return sheet;
    for (const char* name : {"arrow_up.png", "arrow_down.png", "arrow_down_dark.png"}) {
        const QString file = QDir(arrow_folder).absoluteFilePath(name);
        if (!QFileInfo::exists(file)) continue;
        const QString path = QDir::fromNativeSeparators(file);
        sheet.replace(QString("url(ui/styles/%1)").arg(name),
                      QString("url(file:///%1)").arg(path.startsWith('/') ? path.mid(1) : path));
    }
    return sheet;
}

QString load_styles(QApplication& application) {
    const QString relative = "ui/styles/modern.qss";
    QStringList places = {resource_path(relative)};
    if (is_packaged()) places << executable_folder() + "/" + relative;
    QString sheet;
    bool found = false;
    for (const QString& place : places) {
        if (!QFileInfo::exists(place)) continue;
        QString problem;
        sheet = read_utf8(place, problem);
        if (!sheet.isNull() && style_sheet_parses(sheet)) {
            found = true;
            break;
        }
        // An empty reason here means the text was read but failed to parse.
        if (problem.isEmpty()) problem = QStringLiteral("Qt cannot parse it");
        std::fputs(("Style file " + place + " is not a readable style sheet (" + problem +
                    "); the built-in style applies.\n")
                       .toUtf8()
                       .constData(),
                   stdout);
    }
    // sheet may still hold the text of a rejected file, so found decides, not the content.
    if (!found) sheet = builtin_style_sheet();
    try {
        sheet = patch_arrow_urls(sheet, is_packaged() ? executable_folder() : resource_path("ui/styles"));
    } catch (...) {
        // Applied as far as it was patched.
    }
    application.setStyleSheet(sheet);
    return sheet;
}

// Curves arrive as short line segments, with coordinates cut to whole pixels. The region starts at
// (0, 0), not at the rectangle's position, because a mask is in the widget's own coordinates.
QRegion _make_rounded_region(const QRect& rect, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, rect.width(), rect.height()), radius, radius);
    QPolygon polygon;
    for (const QPointF& p : path.toFillPolygon()) polygon << QPoint(int(p.x()), int(p.y()));
    return QRegion(polygon);
}

namespace {
// Qt::Tool consists of several bits that other window types share in part, so a non-zero result is
// not enough; a plain window would pass.
bool is_candidate(const QWidget* w) { return (w->windowFlags() & Qt::Tool) == Qt::Tool; }
}  // namespace

TooltipShaper::TooltipShaper(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &TooltipShaper::_apply_tooltip_masks);
    timer_->start(TOOLTIP_TIMER_MS);
}

void TooltipShaper::_apply_tooltip_masks() {
    const QPalette palette = tooltip_palette();
    const auto top_levels = QApplication::topLevelWidgets();
    for (QWidget* w : top_levels) {
        if (!w->isVisible() || !is_candidate(w)) continue;
        // Skips windows with an item view, such as a combo box's drop-down list.
        if (!w->findChildren<QAbstractItemView*>().isEmpty()) continue;
        if (w->width() > TOOLTIP_MAX_WIDTH || w->height() > TOOLTIP_MAX_HEIGHT) continue;
        // The mask is set once per showing: windows found hidden leave the set below, so the next
        // showing gets a mask for its new size.
        if (!shaped_.contains(w)) {
            shaped_.insert(w);
            w->setMask(_make_rounded_region(w->rect(), TOOLTIP_RADIUS));
            w->setAutoFillBackground(true);
        }
        w->setStyleSheet(QString("color: rgb(255,255,255); background-color: %1; * { color: rgb(255,255,255); }")
                             .arg(TOOLTIP_BACKGROUND));
        w->setPalette(palette);
        for (QWidget* child : w->findChildren<QWidget*>()) {
            child->setStyleSheet("color: rgb(255,255,255);");
            child->setPalette(palette);
        }
    }
    // Rebuilt from the live windows, so that addresses of deleted ones drop out. The stored
    // pointers are compared and not dereferenced.
    QSet<const QWidget*> still;
    for (QWidget* w : top_levels)
        if (w->isVisible() && is_candidate(w) && shaped_.contains(w)) still.insert(w);
    shaped_ = std::move(still);
}

namespace {

// The write end is used by the signal handler, the read end by the event loop.
int g_signal_fds[2] = {-1, -1};
struct sigaction g_previous_int {};
struct sigaction g_previous_term {};

void on_termination_signal(int) {
    // The signal may interrupt code that is about to read errno, so its value is put back. write()
    // is one of the few calls allowed in a handler.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signal_fds[0], &byte, 1);
    errno = saved;
}

}  // namespace

QuitOnTerminationSignals::QuitOnTerminationSignals(QObject* parent) : QObject(parent) {
    // A second instance would overwrite the descriptors and saved handlers of the first.
    if (g_signal_fds[0] >= 0) throw std::logic_error("QuitOnTerminationSignals: one instance per process");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_fds) != 0) {
        g_signal_fds[0] = g_signal_fds[1] = -1;
        return;  // without it the signals keep their default effect
    }
    notifier_ = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnTerminationSignals::_on_signal);
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when both descriptors exist, so the handler has a socket to write to.
    sigaction(SIGINT, &action, &g_previous_int);
    sigaction(SIGTERM, &action, &g_previous_term);
}

QuitOnTerminationSignals::~QuitOnTerminationSignals() {
    if (g_signal_fds[0] < 0) return;
    // The old handlers return before the sockets close, so a late signal does not write to a
    // closed descriptor; the notifier goes before the descriptor it watches.
    sigaction(SIGINT, &g_previous_int, nullptr);
    sigaction(SIGTERM, &g_previous_term, nullptr);
    delete notifier_;
    ::close(g_signal_fds[0]);
    ::close(g_signal_fds[1]);
    g_signal_fds[0] = g_signal_fds[1] = -1;
}

void QuitOnTerminationSignals::_on_signal() {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(g_signal_fds[1], &byte, 1);
    // Emitted first, so that receivers can react before the windows get their close events.
    emit terminating();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

QRect fitted_geometry(const QSize& window, const QRect& a) {
    const int width = std::min(window.width(), a.width());
    // A window of 1400 x 1000 on an area of 1920 x 1040 at (0, 0) keeps its width and gets 990 in
    // height; it goes to x = 260, y = 25.
    const int height = std::min(window.height(), a.height() - 50);
    return QRect(a.x() + (a.width() - width) / 2, a.y() + (a.height() - height) / 2, width, height);
}

void place_window(QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen) return;
    const QRect g = fitted_geometry(window.size(), screen->availableGeometry());
    window.resize(g.size());
    window.move(g.topLeft());
}

}  // namespace velmora
