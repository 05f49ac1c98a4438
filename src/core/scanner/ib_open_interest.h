// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Open interest comes only on streaming quotes with generic tick "101". A stream is done once
// its open interest has arrived or TWS has ended it (a refusal), and at the latest after
// OI_MAX_SECONDS; then its figure is read and the stream cancelled.

#include "core/model/models.h"
#include "core/scanner/tws/quote.h"

namespace velmora {

// The longest the open interest of one stream is waited for (24 polls of 0.5 s).
inline constexpr double OI_MAX_SECONDS = 12.0;

// Done: the figure is there, TWS has ended the stream, or it has been open for OI_MAX_SECONDS.
bool open_interest_done(const tws::Quote& quote, double opened_at, double now);

}  // namespace velmora
