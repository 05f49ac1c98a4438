#pragma once
// How a field shows that what was typed into it was refused or corrected: a light red field and
// the reason in its tooltip, shown at once beside the field. The field keeps its own look and
// tooltip and gets them back when the mark is cleared.

#include <QString>

class QWidget;

namespace velmora::ui {

// Marks the field (again) with `message`; an empty message clears the mark. `show_now` also
// shows the tooltip at once beside the field (for a refusal the user did not see coming).
void set_input_problem(QWidget* field, const QString& message, bool show_now = true);
void clear_input_problem(QWidget* field);
bool has_input_problem(const QWidget* field);
// The message of the mark, empty without one.
QString input_problem_message(const QWidget* field);

}  // namespace velmora::ui
