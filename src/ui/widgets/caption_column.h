// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A caption above an input, optionally with a small "i" icon carrying a tooltip. The column keeps
// no texts: on a language switch the caller sets the new title and tooltip on the parts that
// caption_title_label and caption_tooltip_icon return.
//
// Layout contract (pages rely on it): item 0 of the column's layout is the title label itself
// (no tooltip) or a row widget whose layout holds the title label (item 0), the icon (item 1)
// and a stretch; item 1 of the column's layout is the input.

#include <QPixmap>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace velmora::ui {

inline constexpr int TOOLTIP_ICON_SIZE = 13;
inline constexpr int CAPTION_SPACING = 4;

// The 13 x 13 grey disc with a white "i" on a transparent ground.
QPixmap tooltip_icon_pixmap();

// A new label showing the icon, with the given tooltip and the what's-this cursor.
QLabel* _tooltip_icon_label(const QString& tooltip);

// A new container holding the caption and `widget` (which it adopts). An absent or empty tooltip
// gives a caption without icon.
QWidget* _label_above(QWidget* widget, const QString& title, const std::optional<QString>& tooltip = std::nullopt);

// The parts of a column built by _label_above; the icon is null when the column has none.
QLabel* caption_title_label(const QWidget* column);
QLabel* caption_tooltip_icon(const QWidget* column);

}  // namespace velmora::ui
