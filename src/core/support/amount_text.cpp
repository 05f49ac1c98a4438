// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/amount_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "core/support/i18n.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

constexpr QChar NO_BREAK_SPACE(0x00A0);
constexpr QChar NARROW_NO_BREAK_SPACE(0x202F);
constexpr QChar MINUS_SIGN(0x2212);
constexpr QChar SPACE(' ');
constexpr qsizetype GROUP_DIGITS = 3;

bool is_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool is_space(QChar c) { return c == SPACE || c == NO_BREAK_SPACE || c == NARROW_NO_BREAK_SPACE; }
bool is_mark(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

// Digit runs and the single separators between them: separators[k] stands between runs[k] and runs[k + 1].
struct Body {
    // There is one run more than there are separators, and a run may be empty: ".5" gives "" and
    // "5".
    std::vector<QString> runs;
    std::vector<QChar> separators;  // ',', '.' or SPACE
};

std::optional<Body> split_body(const QString& s, qsizetype begin, qsizetype end) {
    Body body;
    QString run;
    for (qsizetype k = begin; k < end; ++k) {
        const QChar c = s[k];
        if (is_digit(c)) {
            run += c;
        } else if (is_mark(c) || is_space(c)) {
            // The run is stored even when empty, so doubled separators as in "1,,234" stay visible
            // and fail the group check.
            body.runs.push_back(run);
            body.separators.push_back(is_space(c) ? SPACE : c);
            run.clear();
        } else {
            return std::nullopt;
        }
    }
    body.runs.push_back(run);
    return body;
}

// Runs joined by thousands marks: a leading group of 1 to 3 digits not starting with 0, then
// groups of exactly 3. A single run is any run of digits.
bool whole_groups(const std::vector<QString>& runs, std::size_t count) {
    if (count <= 1) return true;
    const QString& lead = runs[0];
    // The rule on a leading 0 makes "0,500" in English a decimal 0.5 instead of grouped thousands.
    if (lead.isEmpty() || lead.size() > GROUP_DIGITS || lead[0] == QLatin1Char('0')) return false;
    for (std::size_t k = 1; k < count; ++k)
        if (runs[k].size() != GROUP_DIGITS) return false;
    return true;
}

// The index of the separator that is the decimal mark, -1 for none, or nothing when the marks
// cannot be read in the convention. Whether thousands marks stand between whole groups of three
// the caller checks.
std::optional<int> decimal_mark_index(const Body& body, NumberConvention convention) {
    int commas = 0, points = 0, last_comma = -1, last_point = -1;
    for (int k = 0; k < int(body.separators.size()); ++k) {
        if (body.separators[k] == QLatin1Char(',')) ++commas, last_comma = k;
        if (body.separators[k] == QLatin1Char('.')) ++points, last_point = k;
    }
    if (convention == NumberConvention::English) {
        // A comma only groups; the point is the decimal mark and stands once.
        if (points > 1) return std::nullopt;
        return points == 1 ? last_point : -1;
    }
    // German: the comma is the decimal mark and stands once, points before it group.
    if (commas > 0) return commas == 1 ? std::optional<int>(last_comma) : std::nullopt;
    if (points == 0 || whole_groups(body.runs, body.runs.size())) return -1;
    // The program itself writes "0.70" in German too: a point that groups nothing is a decimal point.
    return points == 1 ? std::optional<int>(last_point) : std::nullopt;
}

}  // namespace

NumberConvention number_convention(const QString& language) {
    return language == QLatin1String("de") ? NumberConvention::German : NumberConvention::English;
}

NumberConvention current_number_convention() { return number_convention(i18n::get_language()); }

std::optional<TypedAmount> read_typed_amount(const QString& text, NumberConvention convention) {
    qsizetype begin = 0, end = text.size();
    bool dollar = false, signed_ = false, negative = false;
    // A sign and a "$" in either order before the digits; a "$" may instead follow them.
    while (begin < end) {
        const QChar c = text[begin];
        if (is_space(c) || c.isSpace()) {
            ++begin;
        } else if (c == QLatin1Char('$') && !dollar) {
            dollar = true;
            ++begin;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == MINUS_SIGN) && !signed_) {
            signed_ = true;
            negative = c != QLatin1Char('+');
            ++begin;
        } else {
            break;
        }
    }
    const auto trim_end = [&] {
        while (end > begin && (is_space(text[end - 1]) || text[end - 1].isSpace())) --end;
    };
    trim_end();
    // A second "$" is not removed, so "$5$" reaches split_body and is refused there.
    if (end > begin && text[end - 1] == QLatin1Char('$') && !dollar) {
        --end;
        // In "5 $" a space is left once the dollar is gone. Untrimmed, it would count as a
        // separator followed by an empty run.
        trim_end();
    }
    if (begin >= end) return std::nullopt;

    const std::optional<Body> body = split_body(text, begin, end);
    if (!body) return std::nullopt;
    const std::optional<int> decimal = decimal_mark_index(*body, convention);
    if (!decimal) return std::nullopt;
    // Nothing may follow the digits after the decimal mark.
    if (*decimal >= 0 && *decimal != int(body->separators.size()) - 1) return std::nullopt;

    // A decimal mark at index d has d + 1 runs before it: "1,234.50" has d = 1, so "1" and "234"
    // form the whole part and "50" the fraction.
    const std::size_t whole_runs = *decimal >= 0 ? std::size_t(*decimal) + 1 : body->runs.size();
    if (!whole_groups(body->runs, whole_runs)) return std::nullopt;
    QString whole, fraction;
    for (std::size_t k = 0; k < whole_runs; ++k) whole += body->runs[k];
    if (*decimal >= 0) fraction = body->runs.back();
    // A lone mark is refused, while ".5" and "5." pass because one side has digits.
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;

    // An empty side becomes "0", so from_chars always sees digits around a point, whatever the
    // convention or locale.
    const QByteArray digits = ((whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') +
                               (fraction.isEmpty() ? QStringLiteral("0") : fraction))
                                  .toLatin1();
    double value = 0.0;
    const auto [ptr, ec] =
        std::from_chars(digits.constData(), digits.constData() + digits.size(), value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // The error code does not tell too large from too small. A nonzero digit in the whole part
        // means overflow and gives the largest double; otherwise the value is too close to zero
        // and becomes 0.
        const bool large = std::any_of(whole.begin(), whole.end(), [](QChar c) { return c != QLatin1Char('0'); });
        value = large ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc{} || ptr != digits.constData() + digits.size()) {
        return std::nullopt;
    }
    // Adding 0.0 turns the negative zero of an input such as "-0" into plain zero.
    return TypedAmount{(negative ? -value : value) + 0.0, *decimal >= 0};
}

QString amount_plain_text(double value, int decimals, NumberConvention convention) {
    return QString::fromStdString(in_convention(format_fixed(value, std::max(0, decimals)), convention));
}

QString amount_grouped_text(double value, int decimals, NumberConvention convention) {
    return QString::fromStdString(in_convention(format_fixed(value, std::max(0, decimals), true), convention));
}

}  // namespace velmora
