// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One place of the quick optimization's results as a coloured box: place number, key figures,
// details, the options of the portfolio and a button for its risk.

#include <QColor>
#include <QString>

#include "core/portfolio/quick_optimization.h"

class QFrame;
class QWidget;

namespace velmora {

// "INTC 45.0 17.01.2025 (2x)"
QString quick_option_line(const Position& position);

// Object name of the box's "Risk…" button, which the caller connects.
inline constexpr const char* QUICK_RISK_BUTTON = "quickRiskButton";

// A finished box for `entry` at `place` (1 to 3) in `colour`; the caller places it.
QFrame* build_quick_portfolio_box(const QuickPlace& entry, int place, const QColor& colour, QWidget* parent = nullptr);

}  // namespace velmora
