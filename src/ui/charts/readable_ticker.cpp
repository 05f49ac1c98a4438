// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/readable_ticker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

constexpr std::array<double, 4> MANTISSAS = {1.0, 2.0, 2.5, 5.0};
// Room per labelled tick: a number beside the next one, or a line of text above the next one.
constexpr double HORIZONTAL_PX_PER_TICK = 70.0;
constexpr double VERTICAL_PX_PER_TICK = 30.0;
// 2.5 gives labels with one digit more (0.25, 0.75): used only where it is clearly better.
constexpr double QUARTER_PENALTY = 0.5;
// Relative slack for values that sit on a range end but differ from it by rounding.
constexpr double END_SLACK = 1e-9;

}  // namespace

int ticks_inside(double lower, double upper, double step) {
    if (!(step > 0.0) || !(upper >= lower)) return 0;
    const double first = std::ceil(lower / step - END_SLACK);
    const double last = std::floor(upper / step + END_SLACK);
    return last >= first ? static_cast<int>(last - first) + 1 : 0;
}

double readable_tick_step(double lower, double upper, int preferred) {
    const double span = upper - lower;
    if (!std::isfinite(span) || !(span > 0.0)) return 1.0;
    // The steps that can give 4 to 8 ticks lie between span / 9 and span / 3: a few powers of ten.
    const int smallest_power = static_cast<int>(std::floor(std::log10(span / (MAX_LABELLED_TICKS + 1)))) - 1;
    double best_step = 0.0;
    double best_score = 0.0;
    for (int power = smallest_power; power <= smallest_power + 3; ++power) {
        const double magnitude = std::pow(10.0, power);
        for (double mantissa : MANTISSAS) {
            const double step = mantissa * magnitude;
            const int count = ticks_inside(lower, upper, step);
            if (count < MIN_LABELLED_TICKS || count > MAX_LABELLED_TICKS) continue;
            const double score = std::abs(count - preferred) + (mantissa == 2.5 ? QUARTER_PENALTY : 0.0);
            if (best_step == 0.0 || score < best_score) {
                best_step = step;
                best_score = score;
            }
        }
    }
    // Steps a factor of two or less apart always leave one candidate; this is only a safeguard.
    return best_step > 0.0 ? best_step : span / PREFERRED_LABELLED_TICKS;
}

int preferred_tick_count(double pixels, bool vertical) {
    const double per_tick = vertical ? VERTICAL_PX_PER_TICK : HORIZONTAL_PX_PER_TICK;
    const double fitting = pixels > 0.0 ? std::floor(pixels / per_tick) : PREFERRED_LABELLED_TICKS;
    return static_cast<int>(std::clamp<double>(fitting, MIN_LABELLED_TICKS, PREFERRED_LABELLED_TICKS));
}

double ReadableTicker::getTickStep(const QCPRange& range) {
    const bool vertical = axis_->orientation() == Qt::Vertical;
    const QCPAxisRect* rect = axis_->axisRect();
    const double pixels = rect ? (vertical ? rect->height() : rect->width()) : 0.0;
    return readable_tick_step(range.lower, range.upper, preferred_tick_count(pixels, vertical));
}

}  // namespace velmora
