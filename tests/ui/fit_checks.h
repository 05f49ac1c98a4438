// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a reader would find cut on a page, each check returning one line per fault (empty when
// the page reads whole), so that a failing test lists every fault at once.

#include <QMap>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class QLineEdit;
class QTableView;
class QWidget;

namespace velmora::test {

using Faults = std::vector<std::string>;

// Texts of labels, buttons and combo items narrower or lower than they need, or reaching out of
// a widget around them (up to `view`, the page's scrolling viewport, which cuts only sideways).
Faults cut_texts(QWidget* page, QWidget* view);

// Steppers and other line edits whose text runs out of the field.
Faults cut_fields(QWidget* page);

// Lists narrower than their longest line; boxes smaller than their content needs; inner scroll
// areas that scroll sideways; charts lower than their left axis caption; texts wrapped about
// word by word.
Faults squeezed_parts(QWidget* page);

// The options table's columns up to `last_column` are not all in sight without scrolling.
Faults hidden_columns(QWidget* page, int last_column);

// Columns of `table` out of sight without scrolling sideways, or narrower than their titles.
Faults hidden_table_columns(const QTableView* table);

// True when the whole of the edit's text is in sight (nothing scrolled out on either side).
bool shows_whole_text(QLineEdit* edit);

// Where every visible widget of `page` sits, relative to the page, keyed by its path of class
// and object names; for telling a first visit from a later one.
QMap<QString, QRect> layout_snapshot(QWidget* page);

}  // namespace velmora::test
