/*
 * Picks the tick step from the visible range: step_ up to MAX_FIXED_TICKS steps, the base class's
 * choice beyond.
 */
#include "ui/charts/fixed_step_ticker.h"

namespace velmora {

FixedStepTicker::FixedStepTicker(double step, int sub_ticks) : step_(step), sub_ticks_(sub_ticks) {}

double FixedStepTicker::getTickStep(const QCPRange& range) {
    if (range.size() <= MAX_FIXED_TICKS * step_) return step_;
    return QCPAxisTicker::getTickStep(range);
}

int FixedStepTicker::getSubTickCount(double tick_step) {
    // Exact comparison works because getTickStep returns step_ unchanged.
    if (tick_step == step_) return sub_ticks_;
    return QCPAxisTicker::getSubTickCount(tick_step);
}

}  // namespace velmora
