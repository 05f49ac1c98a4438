// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/number_format.h"

#include <charconv>
#include <cmath>

namespace velmora {

namespace {
// Rounds doubles and writes them as text through std::to_chars, so the process locale has no say.
// format_fixed falls back to format_short when its buffer is too small, and format_shortest trims
// what format_short returns. in_convention comes last, on finished text, because the others write
// "." as the decimal point.
constexpr double PLAIN_FORM_LOW = 1e-4;
constexpr double PLAIN_FORM_HIGH = 1e16;
}  // namespace

double round_half_even(double value, int places) {
    if (!std::isfinite(value)) return value;
    // to_chars rounds the exact binary value (ties to even), whatever the process locale;
    // scaling by 10^places first would round twice.
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
    // Text beyond 512 characters takes hundreds of places; the value then comes back unrounded.
    if (ec != std::errc{}) return value;
    double r = value;
    std::from_chars(buf, end, r);
    // A zero result keeps the sign of value: -0.001 at 2 places gives -0.0.
    return r == 0.0 ? 0.0 * value : r;
}

std::string format_fixed(double value, int places, bool thousands) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
    if (ec != std::errc{}) return format_short(value);
    std::string s(buf, end);
    if (!thousands) return s;
    std::size_t start = (s[0] == '-') ? 1 : 0;
    std::size_t dot = s.find('.');
    std::size_t int_end = dot == std::string::npos ? s.size() : dot;
    std::string out = s.substr(0, start);
    for (std::size_t i = start; i < int_end; ++i) {
        out += s[i];
        std::size_t rest = int_end - i - 1;
        // rest counts the integer digits still to come: in 12345 the comma follows the 2, with 3
        // left, and none follows the 5.
        if (rest > 0 && rest % 3 == 0) out += ',';
    }
    out += s.substr(int_end);
    return out;
}

std::string format_short(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    // Plain digits from 1e-4 up to 1e16, exponent form outside; the bare shortest form would
    // write round numbers such as 100000 as "1e+05".
    const double magnitude = std::abs(value);
    // Zero lies below PLAIN_FORM_LOW and needs its own case to stay out of exponent form.
    const bool plain = value == 0.0 || (magnitude >= PLAIN_FORM_LOW && magnitude < PLAIN_FORM_HIGH);
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value,
                                   plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, ptr);
    // Exponent forms such as "1e+16" are left alone; "150" becomes "150.0".
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string format_shortest(double value) {
    std::string s = format_short(value);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

std::string in_convention(std::string english, NumberConvention convention) {
    if (convention == NumberConvention::English) return english;
    for (char& c : english) {
        // One pass with else-if, so a point just turned into a comma is not turned back.
        if (c == '.') c = ',';
        else if (c == ',') c = '.';
    }
    return english;
}

}  // namespace velmora
