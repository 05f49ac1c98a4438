// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

inline constexpr const char* VERSION = "0.9.0-beta.7";

}  // namespace velmora
