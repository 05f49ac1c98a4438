#include "ui/widgets/stepper_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmora::ui {

namespace {

constexpr QChar NARROW_NO_BREAK_SPACE(0x202F);
constexpr QChar NO_BREAK_SPACE(0x00A0);

bool is_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool is_sign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

// Spaces dropped and the decimal mark turned into a point, thousands marks removed.
QString normalised_decimal(const QString& core) {
    QString s = core;
    s.remove(NARROW_NO_BREAK_SPACE);
    s.remove(NO_BREAK_SPACE);
    s.remove(QLatin1Char(' '));
    const bool has_comma = s.contains(QLatin1Char(','));
    const bool has_point = s.contains(QLatin1Char('.'));
    if (has_comma && !has_point) {
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (has_comma && has_point) {
        if (s.lastIndexOf(QLatin1Char(',')) > s.lastIndexOf(QLatin1Char('.'))) {
            s.remove(QLatin1Char('.'));
            s.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            s.remove(QLatin1Char(','));
        }
    }
    return s;
}

// [+-]? digits [. digits] with at least one digit; the sign is not part of `body`.
struct DecimalShape {
    bool negative = false;
    qsizetype body_start = 0;
    bool nonzero_integer_digit = false;
};

std::optional<DecimalShape> decimal_shape(const QString& s) {
    DecimalShape shape;
    qsizetype i = 0;
    if (i < s.size() && is_sign(s[i])) {
        shape.negative = s[i] == QLatin1Char('-');
        ++i;
    }
    shape.body_start = i;
    bool seen_point = false;
    int digits = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (is_digit(c)) {
            ++digits;
            if (!seen_point && c != QLatin1Char('0')) shape.nonzero_integer_digit = true;
        } else if (c == QLatin1Char('.') && !seen_point) {
            seen_point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    return shape;
}

}  // namespace

QString stepper_core_text(const QString& text, const QString& prefix, const QString& suffix) {
    const auto strip = [&](QString s) {
        if (!prefix.isEmpty()) s.remove(prefix);
        if (!suffix.isEmpty()) s.remove(suffix);
        return s;
    };
    // Also before trimming: a field left holding only "$ " is empty, not garbage.
    return strip(strip(text).trimmed()).trimmed();
}

std::optional<long long> read_integer_text(const QString& core) {
    qsizetype i = 0;
    bool negative = false;
    if (i < core.size() && is_sign(core[i])) {
        negative = core[i] == QLatin1Char('-');
        ++i;
    }
    if (i == core.size()) return std::nullopt;
    constexpr long long LIMIT = std::numeric_limits<long long>::max();
    long long magnitude = 0;
    for (; i < core.size(); ++i) {
        if (!is_digit(core[i])) return std::nullopt;
        const int digit = core[i].unicode() - '0';
        magnitude = (magnitude > (LIMIT - digit) / 10) ? LIMIT : magnitude * 10 + digit;
    }
    return negative ? -magnitude : magnitude;
}

std::optional<double> read_decimal_text(const QString& core) {
    const QString s = normalised_decimal(core);
    const auto shape = decimal_shape(s);
    if (!shape) return std::nullopt;
    const QByteArray body = s.mid(shape->body_start).toLatin1();
    double value = 0.0;
    const auto [end, ec] = std::from_chars(body.constData(), body.constData() + body.size(), value,
                                           std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        value = shape->nonzero_integer_digit ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc{} || end != body.constData() + body.size()) {
        return std::nullopt;
    }
    if (shape->negative) value = -value;
    return value + 0.0;  // "-0" reads as 0
}

int decimal_places_of(const QString& core) {
    const QString s = normalised_decimal(core);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(s.size() - point - 1);
}

long long parse_stepper_int(const QString& text, const QString& prefix, const QString& suffix, long long minimum,
                            long long current) {
    const QString core = stepper_core_text(text, prefix, suffix);
    if (core.isEmpty()) return minimum;
    return read_integer_text(core).value_or(current);
}

double parse_stepper_double(const QString& text, const QString& prefix, const QString& suffix, double minimum,
                            double current) {
    const QString core = stepper_core_text(text, prefix, suffix);
    if (core.isEmpty()) return minimum;
    return read_decimal_text(core).value_or(current);
}

StepperTextState stepper_text_state(const QString& text, const QString& prefix, const QString& suffix,
                                    const StepperTextRule& rule) {
    const QString core = stepper_core_text(text, prefix, suffix);
    if (core.isEmpty()) return StepperTextState::Acceptable;
    for (qsizetype i = 0; i < core.size(); ++i) {
        const QChar c = core[i];
        const bool allowed = is_digit(c) || (i == 0 && is_sign(c)) ||
                             (!rule.integer && (c == QLatin1Char('.') || c == QLatin1Char(',') ||
                                                c == QLatin1Char(' ') || c == NO_BREAK_SPACE ||
                                                c == NARROW_NO_BREAK_SPACE));
        if (!allowed) return StepperTextState::Invalid;
    }
    double magnitude = 0.0;
    if (rule.integer) {
        const auto v = read_integer_text(core);
        if (!v) return StepperTextState::Intermediate;
        magnitude = std::abs(double(*v));
    } else {
        const auto v = read_decimal_text(core);
        if (!v) return StepperTextState::Intermediate;
        if (decimal_places_of(core) > rule.max_decimals) return StepperTextState::Invalid;
        magnitude = std::abs(*v);
    }
    return magnitude > rule.bound ? StepperTextState::Invalid : StepperTextState::Acceptable;
}

}  // namespace velmora::ui
