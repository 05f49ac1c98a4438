// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tick values a reader can use: a step of 1, 2, 2.5 or 5 times a power of ten that puts a handful
// of labelled values inside the visible range, whatever its size (a delta range of 0 to 1 as
// well as returns of 5 to 80 %). Both charts use it on both axes.

#include <qcustomplot.h>

namespace velmora {

inline constexpr int MIN_LABELLED_TICKS = 4;
inline constexpr int MAX_LABELLED_TICKS = 8;

// How many multiples of `step` lie in [lower, upper] (rounding noise at the ends counts as inside).
int ticks_inside(double lower, double upper, double step);

// The step whose tick count inside [lower, upper] lies between MIN_LABELLED_TICKS and
// MAX_LABELLED_TICKS, as close to `preferred` as the steps allow. A range that is empty or not
// finite gets the step 1.
inline constexpr int PREFERRED_LABELLED_TICKS = 6;
double readable_tick_step(double lower, double upper, int preferred = PREFERRED_LABELLED_TICKS);

// How many labelled ticks an axis of `pixels` has room for: fewer on a short axis, within the
// bounds above.
int preferred_tick_count(double pixels, bool vertical);

class ReadableTicker : public QCPAxisTicker {
public:
    // The axis whose length decides how many ticks it gets.
    explicit ReadableTicker(const QCPAxis* axis) : axis_(axis) {}

protected:
    double getTickStep(const QCPRange& range) override;

private:
    const QCPAxis* axis_;
};

}  // namespace velmora
