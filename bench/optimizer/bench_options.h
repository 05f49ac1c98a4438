// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Option sets for the optimizer timings.

#include <cstddef>

#include "core/model/models.h"

namespace velmora::bench {

// The 100 synthetic test options, one contract each.
Portfolio test_options();

// `count` synthetic puts over twenty tickers, drawn like the test options (higher return with
// more negative delta), for the scaling row.
Portfolio scaled_options(std::size_t count);

}  // namespace velmora::bench
