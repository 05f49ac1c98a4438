// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's own two arguments. Everything else on its command line belongs to Qt.

#include <optional>
#include <ostream>

namespace velmora {

// Answers --help and --version on `out` without touching a window system, so that both work
// on a machine without a display (the manual page is made from them at build time). Returns
// the exit code when one of them was given, nothing when the window is to start.
std::optional<int> answer_help_or_version(int argc, const char* const* argv, std::ostream& out);

}  // namespace velmora
