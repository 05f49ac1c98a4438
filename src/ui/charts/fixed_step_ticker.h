#pragma once
// Ticks at a fixed step with a fixed number of sub-ticks between them. Zoomed far out it falls
// back to the readable automatic step, so that a wide view never asks for countless ticks.

#include <qcustomplot.h>

namespace velmora {

class FixedStepTicker : public QCPAxisTicker {
public:
    // Beyond this many steps in view the automatic step takes over.
    static constexpr int MAX_FIXED_TICKS = 100;

    FixedStepTicker(double step, int sub_ticks);

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tick_step) override;

private:
    double step_;
    int sub_ticks_;
};

}  // namespace velmora
