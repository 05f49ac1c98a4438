#pragma once
// Reading what a user typed into a stepper's text field. Pure functions: they never throw and
// fall back to a given value on text that is not a number, so a stray keystroke or paste never
// loses the last good value.

#include <QString>

#include <optional>

namespace velmora::ui {

// The number part of a field's text: every occurrence of the prefix and of the suffix removed
// wherever it stands, before and after removing surrounding white space.
QString stepper_core_text(const QString& text, const QString& prefix, const QString& suffix);

// An optionally signed decimal integer in ASCII digits; digits beyond the range of long long
// saturate. Nothing for any other text.
std::optional<long long> read_integer_text(const QString& core);

// Tolerant decimal reading: spaces (also no-break and narrow no-break) inside are dropped; a
// lone decimal comma reads as a point; with both separators the later one is the decimal mark
// ("1.234,56" and "1,234.56" both read 1234.56). Plain notation only (no exponent, "inf" or
// "nan"); magnitudes beyond double saturate to the largest finite double. Nothing for any
// other text, e.g. "1,234,567".
std::optional<double> read_decimal_text(const QString& core);

// Number of digits after the decimal mark that read_decimal_text would see.
int decimal_places_of(const QString& core);

// The field's text as a value: the minimum for an empty field, `current` when it is no number.
// The result is finite but not clamped to any range.
long long parse_stepper_int(const QString& text, const QString& prefix, const QString& suffix, long long minimum,
                            long long current);
double parse_stepper_double(const QString& text, const QString& prefix, const QString& suffix, double minimum,
                            double current);

// How a stepper's field judges a text while it is being typed (the field's validator).
enum class StepperTextState { Invalid, Intermediate, Acceptable };

struct StepperTextRule {
    bool integer = false;
    double bound = 0.0;     // largest accepted magnitude
    int max_decimals = 0;   // real fields only
};

// Empty text is acceptable (it stands for the minimum). Characters other than digits, the two
// separators, spaces, a leading sign and the affixes are invalid, as are too many decimals or a
// magnitude above the bound; readable text is acceptable, the rest (e.g. a lone "-") is
// intermediate.
StepperTextState stepper_text_state(const QString& text, const QString& prefix, const QString& suffix,
                                    const StepperTextRule& rule);

}  // namespace velmora::ui
