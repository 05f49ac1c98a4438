// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

inline constexpr const char* VERSION = "0.9.0-beta.7";

// What every program's --version prints below "<program> <version>".
inline constexpr const char* LICENCE_NOTICE =
    "Copyright (C) 2026-2027 Velmora developers\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace velmora
