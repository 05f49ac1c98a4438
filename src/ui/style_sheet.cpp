// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style_sheet.h"

#include <QWidget>

namespace velmora {

namespace {

// Order matters: a type selector also matches subclasses, and among rules of equal specificity
// the later one wins (QFrame after QTableView / QListWidget; the tooltip rules last).
constexpr const char* STYLE_HEAD = R"QSS(
* {
    font-family: -apple-system, BlinkMacSystemFont, "SF Pro Display", "SF Pro Text", "Helvetica Neue", Arial, sans-serif;
    font-size: 11pt;
    color: #212529;
}
QMainWindow { background-color: #f5f5f7; }
QWidget { background-color: #f5f5f7; }
QWidget[workPage="true"] { background-color: #e9ecef; }
QWidget[transparentContainer="true"] { background-color: transparent; }
QWidget[whitePanel="true"] { background-color: #ffffff; }
QListWidget[sidebar="true"] {
    background-color: #ffffff;
    border: none;
    border-right: 1px solid #dee2e6;
    padding: 12px 8px;
}
QListWidget[sidebar="true"]::item {
    padding: 12px 16px;
    border-radius: 8px;
    margin: 2px 0px;
    color: #212529;
    font-weight: 500;
    border: none;
    outline: none;
}
QListWidget[sidebar="true"]::item:selected { background-color: #124559; color: #ffffff; border: none; outline: none; }
QListWidget[sidebar="true"]::item:hover:!selected { background-color: #e9ecef; border: none; outline: none; }
QListWidget[sidebar="true"]::item:selected:hover { background-color: #124559; border: none; outline: none; }
QListWidget[sidebar="true"]:focus { background-color: #ffffff; border: none; outline: none; }
QListWidget[sidebar="true"]::item:focus, QListWidget[sidebar="true"]::item:selected:focus { border: none; outline: none; }
QPushButton {
    background-color: #124559;
    color: #ffffff;
    border: none;
    border-radius: 8px;
    padding: 10px 20px;
    font-weight: 600;
    min-height: 36px;
}
QPushButton:hover { background-color: #1d6680; }
QPushButton:pressed { background-color: #01161e; }
QPushButton:disabled { background-color: #aec3b0; color: #598392; }
QPushButton:focus { border: 2px solid #aec3b0; padding: 8px 18px; }
QGroupBox[mainTile="true"] {
    background-color: #ffffff;
    border: none;
    border-radius: 8px;
    padding: 16px;
    padding-top: 30px;
    margin-top: 0px;
    margin-left: 0px;
    margin-bottom: 0px;
    margin-right: 0px;
}
QFrame[leftColumn="true"] QGroupBox[mainTile="true"], QFrame[rightColumn="true"] QGroupBox[mainTile="true"] { margin-left: 0px; }
QFrame[leftColumn="true"], QFrame[rightColumn="true"] {
    background-color: #ffffff;
    border: none;
    border-radius: 8px;
    padding: 0px;
    margin-top: 0px;
    margin-bottom: 0px;
}
QGroupBox[mainTile="true"]::title {
    subcontrol-origin: padding;
    subcontrol-position: top left;
    padding: 10px 0px 8px 14px;
    background-color: transparent;
    color: #212529;
    font-weight: 600;
    font-size: 14pt;
    min-height: 20px;
}
QGroupBox {
    background-color: #ffffff;
    border: none;
    border-radius: 8px;
    padding: 16px;
    margin-top: 10px;
    margin-bottom: 10px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    padding: 0px 8px;
    background-color: #ffffff;
    color: #212529;
    font-weight: 600;
    font-size: 12pt;
}
QLabel[class="sectionTitle"] {
    font-size: 13pt;
    font-weight: 600;
    color: #212529;
    border-bottom: 2px solid #dee2e6;
    padding-bottom: 8px;
    margin-bottom: 12px;
}
QGroupBox[sectionGroup="true"] {
    background-color: #ffffff;
    border: none;
    border-radius: 0px;
    padding: 0px;
    margin-top: 0px;
    margin-bottom: 12px;
}
QGroupBox[sectionGroup="true"]::title {
    font-size: 13pt;
    font-weight: 600;
    color: #124559;
    border-bottom: 2px solid #dee2e6;
    padding-bottom: 8px;
    margin-bottom: 8px;
}
QLineEdit {)QSS";
// A line edit's look. The quick page's fields repeat it after QLineEdit:focus, which it then
// overrides (equal specificity, the later rule wins): they keep their grey border when focused.
constexpr const char* LINE_EDIT_LOOK = R"QSS(
    background-color: #ffffff;
    border: 1px solid #dee2e6;
    border-radius: 4px;
    padding: 4px 8px;
    color: #212529;
    min-height: 22px;
    max-height: 26px;
)QSS";
// Not a sheet on its own: the first brace closes the QLineEdit rule that STYLE_HEAD leaves open,
// and the last line opens the rule for the quick page's fields, which the second LINE_EDIT_LOOK
// fills. The focus rule has to stay between the two. One type plus one pseudo-state weighs the
// same as one type plus one attribute, so position alone decides: a focused plain field gets the
// #124559 border, a focused quick field keeps #dee2e6.
constexpr const char* STYLE_MIDDLE = R"QSS(}
QLineEdit:focus { border: 1px solid #124559; outline: none; }
QLineEdit[quickOptInput="true"] {)QSS";
// The first brace closes the quick fields' rule. In the spin boxes the right padding of 22px
// leaves room for the 18px wide buttons and 4px of air beside the number. The check box carries a
// transparent 1px border so that gaining focus only changes a colour and moves nothing. The plain
// QFrame rule takes the border from the tables and lists above it, while the frameShape rule
// outranks it through its attribute. The tooltip rules must follow the QLabel rule, or its dark
// text would win over the white.
constexpr const char* STYLE_TAIL = R"QSS(}
QSpinBox, QDoubleSpinBox {
    background-color: #ffffff;
    border: 1px solid #dee2e6;
    border-radius: 4px;
    padding: 4px 22px 4px 8px;
    color: #212529;
    min-height: 22px;
    max-height: 26px;
}
QSpinBox:focus, QDoubleSpinBox:focus { border: 1px solid #124559; outline: none; }
QSpinBox::up-button, QDoubleSpinBox::up-button {
    subcontrol-origin: border;
    subcontrol-position: top right;
    width: 18px;
    height: 10px;
    border: none;
    margin: 0;
    padding: 0;
    background-color: #e9ecef;
    border-top-right-radius: 4px;
}
QSpinBox::down-button, QDoubleSpinBox::down-button {
    subcontrol-origin: border;
    subcontrol-position: bottom right;
    width: 18px;
    height: 10px;
    border: none;
    margin: 0;
    padding: 0;
    background-color: #e9ecef;
    border-bottom-right-radius: 4px;
}
QSpinBox::up-button:hover, QSpinBox::down-button:hover,
QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover { background-color: #dee2e6; }
QDoubleSpinBox[specialValue="true"] { color: #6c757d; }
QTableView {
    background-color: #ffffff;
    border: 1px solid #dee2e6;
    border-radius: 8px;
    gridline-color: #e9ecef;
}
QHeaderView::section {
    background-color: #f8f9fa;
    color: #212529;
    padding: 10px;
    border: none;
    border-bottom: 1px solid #dee2e6;
    font-weight: 600;
    font-size: 13pt;
}
QHeaderView::section:hover { background-color: #e9ecef; }
QListWidget {
    background-color: #ffffff;
    border: 1px solid #dee2e6;
    border-radius: 8px;
    padding: 8px;
}
QListWidget::item {
    padding: 12px 16px;
    border-radius: 8px;
    margin: 2px 0px;
    color: #212529;
}
QListWidget::item:hover { background-color: #e9ecef; }
QListWidget::item:selected { background-color: #124559; color: #ffffff; }
QFrame { background-color: #ffffff; border: none; border-radius: 8px; }
QFrame[frameShape="4"] { border: 1px solid #dee2e6; }
QLabel { color: #212529; }
QStatusBar {
    background-color: #ffffff;
    border-top: 1px solid #dee2e6;
    color: #212529;
    padding: 4px;
}
QScrollBar:vertical { background-color: #f8f9fa; width: 8px; border: none; margin: 0px; }
QScrollBar::handle:vertical { background-color: #dee2e6; border-radius: 4px; min-height: 20px; margin: 2px; }
QScrollBar::handle:vertical:hover { background-color: #adb5bd; }
QScrollBar:horizontal { background-color: #f8f9fa; height: 8px; border: none; margin: 0px; }
QScrollBar::handle:horizontal { background-color: #dee2e6; border-radius: 4px; min-width: 20px; margin: 2px; }
QScrollBar::handle:horizontal:hover { background-color: #adb5bd; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QCheckBox { color: #212529; border: 1px solid transparent; border-radius: 4px; padding: 1px 2px; }
QCheckBox:focus { border-color: #124559; }
QCheckBox::indicator {
    width: 18px;
    height: 18px;
    border: 2px solid #dee2e6;
    border-radius: 4px;
    background-color: #ffffff;
}
QCheckBox::indicator:hover { border-color: #124559; }
QCheckBox::indicator:checked { background-color: #124559; border-color: #124559; }
QSplitter::handle { background-color: #dee2e6; }
QSplitter::handle:horizontal { width: 1px; }
QSplitter::handle:vertical { height: 1px; }
QSplitter::handle:hover { background-color: #adb5bd; }
QToolTip, QToolTip * { color: #ffffff; }
QToolTip {
    background-color: #606060;
    border: 1px solid #606060;
    border-radius: 5px;
    padding: 6px 10px;
}
)QSS";

}  // namespace

// Joins the pieces in the only order in which their braces pair up: the head ends inside the
// QLineEdit rule, the look fills it, the middle closes it and opens the quick fields' rule, the
// look fills that one, and the tail closes it. A change to the look therefore reaches both kinds
// of field, and a piece that is moved or split must keep the open braces matched across its
// borders.
QString builtin_style_sheet() {
    return QString::fromUtf8(STYLE_HEAD) + QString::fromUtf8(LINE_EDIT_LOOK) + QString::fromUtf8(STYLE_MIDDLE) +
           QString::fromUtf8(LINE_EDIT_LOOK) + QString::fromUtf8(STYLE_TAIL);
}

namespace {
// Qt's message handler is a plain function pointer without room for user data, so the result
// travels from parse_watch() to style_sheet_parses() through this variable. It is shared by all
// calls, hence one check at a time.
bool parse_failed = false;
// The handler that was active before the check. It receives the messages the check does not want
// and is put back afterwards; outside a check this is null.
QtMessageHandler previous_handler = nullptr;

// Stands in as message handler during a check. It recognises a rejected sheet by the wording of
// Qt's warning, so the text searched for has to match what Qt prints. Messages of another type or
// wording go on to the previous handler and do not affect the result.
void parse_watch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains("Could not parse")) {
        parse_failed = true;
        // Not passed on: the caller learns of the failure from the return value, and the log is
        // spared a warning about a mere trial.
        return;
    }
    // Null until qInstallMessageHandler() has returned and its result is stored, though this
    // function can be called from the moment it is installed.
    if (previous_handler) previous_handler(type, context, message);
}
}  // namespace

// Applies the sheet to a throwaway widget while parse_watch() listens, then reads the flag. Only a
// parse failure counts: a sheet that draws other warnings is still accepted. The steps depend on
// their order, with the flag cleared before the handler goes in and read after the probe is gone.
bool style_sheet_parses(const QString& sheet) {
    // Qt reports a parse failure only as a warning while polishing a widget that uses the sheet.
    parse_failed = false;
    // The handler is process-wide, so until it is put back messages from everywhere in the program
    // pass through parse_watch(). An early return added below would leave it installed.
    previous_handler = qInstallMessageHandler(parse_watch);
    {
        // The inner block destroys the probe while parse_watch() is still installed, so its whole
        // life is watched. It is never shown.
        QWidget probe;
        probe.setStyleSheet(sheet);
        // Polishing normally waits until a widget is shown; forcing it here makes the warning
        // arrive before the flag is read.
        probe.ensurePolished();
    }
    // Put back first and cleared second: in the reverse order a message arriving in between would
    // find no handler to go to.
    qInstallMessageHandler(previous_handler);
    previous_handler = nullptr;
    return !parse_failed;
}

}  // namespace velmora
