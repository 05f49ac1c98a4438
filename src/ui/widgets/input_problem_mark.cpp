// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/input_problem_mark.h"

#include <QToolTip>
#include <QWidget>

namespace velmora::ui {

namespace {

// Marks a field by replacing its style sheet and tooltip, and keeps the originals and the message
// as dynamic properties on the field itself. The message property doubles as the flag: while it is
// valid the field counts as marked, and the other functions rely on that.
const char* const MARK_STYLE = "background-color: #fde2e1; color: #842029;";
const char* const MESSAGE = "inputProblem";
const char* const SAVED_STYLE = "inputProblemSavedStyle";
const char* const SAVED_TOOLTIP = "inputProblemSavedToolTip";

}  // namespace

void set_input_problem(QWidget* field, const QString& message) {
    if (!field) return;
    if (message.isEmpty()) {
        clear_input_problem(field);
        return;
    }
    // Saved on the first marking only; a second message would otherwise store the mark's own look
    // as the field's.
    if (!has_input_problem(field)) {
        field->setProperty(SAVED_STYLE, field->styleSheet());
        field->setProperty(SAVED_TOOLTIP, field->toolTip());
        field->setStyleSheet(QString::fromLatin1(MARK_STYLE));
    }
    field->setProperty(MESSAGE, message);
    field->setToolTip(message);
}

void clear_input_problem(QWidget* field) {
    if (!field || !has_input_problem(field)) return;
    // Read before the property is removed, for the comparison at the end.
    const QString message = input_problem_message(field);
    field->setStyleSheet(field->property(SAVED_STYLE).toString());
    field->setToolTip(field->property(SAVED_TOOLTIP).toString());
    // An invalid QVariant removes the property, which ends the marked state.
    field->setProperty(MESSAGE, QVariant());
    // A visible tooltip with another text is left alone.
    if (QToolTip::isVisible() && QToolTip::text() == message) QToolTip::hideText();
}

bool has_input_problem(const QWidget* field) { return field && field->property(MESSAGE).isValid(); }

QString input_problem_message(const QWidget* field) { return field ? field->property(MESSAGE).toString() : QString(); }

}  // namespace velmora::ui
