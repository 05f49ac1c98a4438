// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/quick_result_style.h"

#include <algorithm>

namespace velmora::ui {

namespace {
// Picks a fixed colour by place and darkens a colour by one equal step per channel; place 1, (18,
// 69, 89), shades to (0, 39, 59).
constexpr int SHADE_STEP = 30;
}

QColor quick_place_colour(int place) {
    switch (place) {
        case 1: return {18, 69, 89};
        case 2: return {89, 131, 146};
        default: return {174, 195, 176};
    }
}

QColor quick_place_shade(const QColor& c) {
    return {std::max(0, c.red() - SHADE_STEP), std::max(0, c.green() - SHADE_STEP), std::max(0, c.blue() - SHADE_STEP)};
}

}  // namespace velmora::ui
