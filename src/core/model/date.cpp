// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/date.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace velmora {

using std::chrono::days;
using std::chrono::sys_days;

// Converts between calendar days, day counts and text. Arithmetic goes through sys_days, a plain
// count of days, while text is written with fixed widths and read back by fixed positions.
Date today_local() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 mean January 2025.
    return Date{std::chrono::year{local.tm_year + 1900},
                std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// Counting in days carries over month and year ends: January 31 plus 1 is February 1.
Date add_days(Date d, int n) { return Date{sys_days{d} + days{n}}; }

int days_between(Date from, Date to) {
    return static_cast<int>((sys_days{to} - sys_days{from}).count());
}

std::string format_date(Date d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

std::string format_compact_date(Date d) {
    const std::string dashed = format_date(d);
    // Positions 0, 5 and 8 skip the dashes, which relies on a four-digit year.
    return dashed.substr(0, 4) + dashed.substr(5, 2) + dashed.substr(8, 2);
}

namespace {
// from_chars alone would accept a leading minus, so each character is checked first. It then still
// catches values too large for an int.
bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && ptr == s.data() + s.size();
}
}  // namespace

std::optional<Date> parse_date(std::string_view text) {
    std::string_view y, m, d;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        y = text.substr(0, 4);
        m = text.substr(5, 2);
        d = text.substr(8, 2);
    } else if (text.size() == 8) {
        y = text.substr(0, 4);
        m = text.substr(4, 2);
        d = text.substr(6, 2);
    } else {
        return std::nullopt;
    }
    int yi = 0, mi = 0, di = 0;
    if (!parse_int(y, yi) || !parse_int(m, mi) || !parse_int(d, di)) return std::nullopt;
    Date date{std::chrono::year{yi}, std::chrono::month{static_cast<unsigned>(mi)},
              std::chrono::day{static_cast<unsigned>(di)}};
    // The digits may be well formed and the day still not exist, as with 2025-02-30.
    if (!date.ok()) return std::nullopt;
    return date;
}

}  // namespace velmora
