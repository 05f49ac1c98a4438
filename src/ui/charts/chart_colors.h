// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours and fonts shared by the option chart and the portfolio chart.

#include <QColor>

namespace velmora::chart {

inline const QColor FOREGROUND{0, 0, 0};            // title and the outline of point symbols
inline const QColor AXIS_GREY{128, 128, 128};       // axis lines, axis labels, tick labels
inline const QColor GRID_GREY{128, 128, 128, 128};  // grid lines at half opacity
inline const QColor SUB_GRID_GREY{128, 128, 128, 40};
inline const QColor LABEL_TEXT{50, 50, 50};         // text labels at data points
inline const QColor DARK_TEAL{18, 69, 89};
inline const QColor INFO_BACKGROUND{255, 255, 255, 245};
inline const QColor STAR_LABEL{180, 145, 0};

inline constexpr const char* TICK_FONT = "Segoe UI";
inline constexpr int TICK_POINT_SIZE = 10;
inline constexpr const char* INFO_FONT = "Segoe UI";
inline constexpr int INFO_POINT_SIZE = 10;
inline constexpr const char* LABEL_FONT = "Sans Serif";
inline constexpr int TITLE_POINT_SIZE = 12;

}  // namespace velmora::chart
