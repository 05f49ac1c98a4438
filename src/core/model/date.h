// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One date type for the whole core: a calendar day without time zone.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

using Date = std::chrono::year_month_day;

// Calendar days per year for annualizing returns and for option time to expiry.
inline constexpr double DAYS_PER_YEAR = 365.0;

// Today's calendar date in the machine's local time zone.
Date today_local();

Date add_days(Date d, int days);

// Whole calendar days from `from` to `to` (negative when `to` lies before `from`).
int days_between(Date from, Date to);

// "2025-01-17"
std::string format_date(Date d);
// "20250117", as TWS writes expiries
std::string format_compact_date(Date d);

// Accepts "YYYY-MM-DD" and the compact "YYYYMMDD"; nothing for anything else or an invalid day.
std::optional<Date> parse_date(std::string_view text);

}  // namespace velmora
