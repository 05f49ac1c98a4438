// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/liveness.h"

#include <algorithm>

namespace velmora::tws {

// Tracks silence, one pending probe and one outage as plain time stamps, which check() turns into
// a verdict and next_check() into a wake-up time. Starting clears whatever an earlier session left
// behind. An outage takes precedence over a pending probe, and a probe over the silence limit.
void Liveness::start(double now) {
    started_ = true;
    last_received_ = now;
    probe_deadline_.reset();
    outage_since_.reset();
    paused_ = 0.0;
}

void Liveness::received(double now) {
    last_received_ = now;
    probe_deadline_.reset();
}

void Liveness::probe_sent(double now) { probe_deadline_ = now + limits_.probe_timeout; }

void Liveness::outage_began(double now) {
    // Keeping the first start time stops a repeated report from extending the restore limit.
    if (!outage_since_) outage_since_ = now;
}

std::optional<double> Liveness::outage_ended(double now) {
    if (!outage_since_) return std::nullopt;
    const double lasted = now - *outage_since_;
    paused_ += lasted;
    outage_since_.reset();
    return lasted;
}

Liveness::Verdict Liveness::check(double now) const {
    if (!started_) return Verdict::Fine;
    // While IB is away TWS may well be quiet; the outage has its own limit.
    if (outage_since_) {
        if (now >= *outage_since_ + limits_.restore_timeout) return Verdict::OutageTooLong;
        // With 70 s already paused and a total limit of 90, this outage fails after 20 s, before
        // its own limit of 30.
        return paused_ + (now - *outage_since_) >= limits_.total_outage ? Verdict::OutagesTooLong : Verdict::Fine;
    }
    if (probe_deadline_) return now >= *probe_deadline_ ? Verdict::Silent : Verdict::Fine;
    return now >= last_received_ + limits_.silence_before_probe ? Verdict::SendProbe : Verdict::Fine;
}

std::optional<double> Liveness::next_check() const {
    if (!started_) return std::nullopt;
    // Mirrors both outage limits in check(); the earlier one wins.
    if (outage_since_) return std::min(*outage_since_ + limits_.restore_timeout, *outage_since_ + limits_.total_outage - paused_);
    if (probe_deadline_) return *probe_deadline_;
    return last_received_ + limits_.silence_before_probe;
}

double Liveness::active(double now) const {
    const double current = outage_since_ ? now - *outage_since_ : 0.0;
    return now - paused_ - current;
}

}  // namespace velmora::tws
