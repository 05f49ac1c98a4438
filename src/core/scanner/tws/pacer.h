// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spaces outgoing messages evenly so that TWS never sees more than its limit of about 50 per
// second (it answers error 100 and may drop the session). Established clients send at most 45.

namespace velmora::tws {

inline constexpr double MAX_MESSAGES_PER_SECOND = 45.0;

class Pacer {
public:
    explicit Pacer(double messages_per_second = MAX_MESSAGES_PER_SECOND) : interval_(1.0 / messages_per_second) {}

    // Clock time at which the next message may leave. A late sender does not earn a burst:
    // the gap is measured from the previous message's real departure.
    double next_slot(double now) const { return has_sent_ && last_ + interval_ > now ? last_ + interval_ : now; }
    void sent(double now) {
        last_ = now;
        has_sent_ = true;
    }

private:
    double interval_;
    double last_ = 0.0;
    bool has_sent_ = false;
};

}  // namespace velmora::tws
