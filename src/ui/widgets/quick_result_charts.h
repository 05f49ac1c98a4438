// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two comparison bar charts of the quick optimization's best places: the actual values on
// the three TOPSIS dimensions, and each dimension's weighted share of the score. Bar values and
// places are pure functions; the builders return finished widgets that the page places.

#include <QString>

#include <array>
#include <vector>

#include "core/portfolio/quick_optimization.h"
#include "core/portfolio/topsis.h"

class QWidget;

namespace velmora {

using QuickDimensionValues = std::array<double, 3>;  // return, profit probability, diversification

// Return × 100, profit probability × 100 and the ENU: diversification as the place's box and the
// portfolio page's metrics show it.
std::vector<QuickDimensionValues> quick_dimension_values(const std::vector<QuickPlace>& entries);
// n_r × w_r, n_p × w_p, n_d × w_d with the normalized weights.
std::vector<QuickDimensionValues> quick_score_values(const std::vector<QuickPlace>& entries, const TopsisWeights& weights);

// Centre of the bar of `place` (1 to 3) at `dimension` (1 to 3): dimension − 0.25, dimension, dimension + 0.25.
double quick_bar_key(int dimension, int place);

// 1.2 × the largest value (1 when nothing is above 0, so the axis keeps a range).
double quick_dimension_range_top(const std::vector<QuickDimensionValues>& values);

inline constexpr double QUICK_BAR_WIDTH = 0.2;
inline constexpr double QUICK_SCORE_RANGE_TOP = 1.1;

// Empty white widgets when there are no entries.
QWidget* build_quick_dimension_chart(const std::vector<QuickPlace>& entries, const QString& title,
                                     QWidget* parent = nullptr);
QWidget* build_quick_score_chart(const std::vector<QuickPlace>& entries, const TopsisWeights& weights,
                                 QWidget* parent = nullptr);

}  // namespace velmora
