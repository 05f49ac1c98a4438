// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether TWS is still there. Keeps when it last sent anything, a probe (REQ_CURRENT_TIME)
// waiting for its answer, and an outage between TWS and IB's servers (error 1100) that is being
// waited out. Plain bookkeeping in clock seconds: the client sends the probe and ends the
// session when check() says so.

#include <optional>

namespace velmora::tws {

inline constexpr double SILENCE_BEFORE_PROBE_SECONDS = 20.0;
inline constexpr double PROBE_TIMEOUT_SECONDS = 5.0;
inline constexpr double RESTORE_TIMEOUT_SECONDS = 30.0;
// Outages that come and go add up: beyond this, together, the session ends. Every time limit
// counts without outages, so this bounds how far they can stretch one.
inline constexpr double TOTAL_OUTAGE_SECONDS = 90.0;

// Clock seconds: quiet time before a probe, time a probe may take, and time IB may stay away.
struct LivenessLimits {
    double silence_before_probe = SILENCE_BEFORE_PROBE_SECONDS;
    double probe_timeout = PROBE_TIMEOUT_SECONDS;
    double restore_timeout = RESTORE_TIMEOUT_SECONDS;
    double total_outage = TOTAL_OUTAGE_SECONDS;
};

class Liveness {
public:
    using Limits = LivenessLimits;
    enum class Verdict {
        Fine,
        SendProbe,      // quiet for too long: ask TWS for its time
        Silent,         // the probe went unanswered: TWS is gone
        OutageTooLong,  // IB's servers did not come back in time
        OutagesTooLong,  // they came back each time, but were away too long together
    };

    explicit Liveness(Limits limits = {}) : limits_(limits) {}

    // Arms the watch when the session is ready; before that nothing is probed.
    void start(double now);
    void stop() { started_ = false; }
    void received(double now);
    void probe_sent(double now);
    // Error 1100; a second one during the same outage changes nothing.
    void outage_began(double now);
    // Error 1102: returns how long the outage lasted, nothing when there was none.
    std::optional<double> outage_ended(double now);

    Verdict check(double now) const;
    // The clock time at which check() may next change its verdict; nothing when not started.
    std::optional<double> next_check() const;
    // Session time that counts for requests: the clock less the time spent in outages, so that
    // no request times out while TWS itself is waiting for IB.
    double active(double now) const;

    bool in_outage() const { return outage_since_.has_value(); }
    bool probe_pending() const { return probe_deadline_.has_value(); }
    double last_received() const { return last_received_; }
    const Limits& limits() const { return limits_; }

private:
    Limits limits_;
    bool started_ = false;
    double last_received_ = 0.0;
    std::optional<double> probe_deadline_;
    std::optional<double> outage_since_;
    double paused_ = 0.0;  // length of the outages that are over
};

}  // namespace velmora::tws
