// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a field shows that what was typed into it was refused or corrected: a light red field and
// the reason in its tooltip. The field keeps its own look and tooltip and gets them back when the
// mark is cleared. (The fields also say it where it is seen without pointing: the window's status
// bar, or a dialog's own line.)

#include <QString>

class QWidget;

namespace velmora::ui {

// Marks the field (again) with `message`; an empty message clears the mark.
void set_input_problem(QWidget* field, const QString& message);
void clear_input_problem(QWidget* field);
bool has_input_problem(const QWidget* field);
// The message of the mark, empty without one.
QString input_problem_message(const QWidget* field);

}  // namespace velmora::ui
