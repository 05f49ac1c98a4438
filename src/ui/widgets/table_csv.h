// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table model written as CSV, the way a view shows it: the model's row order (a sort proxy
// gives the sorted order), its horizontal header texts, and each cell's display text. Numbers
// held as numbers are written with "." decimals and no thousands separator, whatever the
// user's locale; fields holding a comma, a quote or a line break are quoted (RFC 4180). A cell
// that shows its number as text (in the language's notation) gives the file's text under
// FILE_TEXT_ROLE, so the file reads the same whatever the window shows.

#include <QString>
#include <Qt>

#include <functional>

class QAbstractItemModel;

namespace velmora::ui {

inline constexpr int FILE_TEXT_ROLE = Qt::UserRole + 64;

// `shown` picks the columns written (all without it), as a view hides the others.
QString table_to_csv(const QAbstractItemModel& model, const std::function<bool(int column)>& shown = {});

}  // namespace velmora::ui
