// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours of the three places of the quick optimization's results, shared by the boxes, the
// chart legends and the bars.

#include <QColor>

namespace velmora::ui {

inline constexpr int QUICK_PLACE_COUNT = 3;

// Place 1 to 3: #124559, #598392, #aec3b0; anything else falls back to place 3.
QColor quick_place_colour(int place);

// Each channel minus 30, at least 0.
QColor quick_place_shade(const QColor& colour);

}  // namespace velmora::ui
