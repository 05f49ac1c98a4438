// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/stepper_text.h"

namespace velmora::ui {

namespace {

// Reads a stepper field's text in one pass: the affixes are cut off first, the rest goes whole to
// read_typed_amount, and the result is sorted into empty, number, fraction or not a number. No
// state is kept between calls.
constexpr qsizetype QUOTE_MAX_CHARS = 24;

QString without_start(const QString& s, const QString& affix) {
    for (const QString& a : {affix, affix.trimmed()})
        if (!a.isEmpty() && s.startsWith(a)) return s.mid(a.size()).trimmed();
    return s;
}

QString without_end(const QString& s, const QString& affix) {
    // The affix is tried as given, then trimmed: with suffix " %", both "10 %" and "10%" leave
    // "10". One match at most is removed.
    for (const QString& a : {affix, affix.trimmed()})
        if (!a.isEmpty() && s.endsWith(a)) return s.left(s.size() - a.size()).trimmed();
    return s;
}

}  // namespace

QString stepper_core_text(const QString& text, const QString& prefix, const QString& suffix) {
    return without_end(without_start(text.trimmed(), prefix), suffix);
}

StepperReading read_stepper_text(const QString& text, const QString& prefix, const QString& suffix, bool whole_number,
                                 NumberConvention convention) {
    using Kind = StepperReading::Kind;
    const QString core = stepper_core_text(text, prefix, suffix);
    // Tested after the affixes are gone, so a field holding just "$" with that prefix counts as
    // emptied, not as a bad number.
    if (core.isEmpty()) return {Kind::Empty, 0.0};
    const auto amount = read_typed_amount(core, convention);
    if (!amount) return {Kind::NotANumber, 0.0};
    if (whole_number && amount->has_decimal_mark) return {Kind::Fraction, amount->value};
    return {Kind::Number, amount->value};
}

QString quoted_typed_text(const QString& text) {
    const QString t = text.trimmed();
    return t.size() <= QUOTE_MAX_CHARS ? t : t.left(QUOTE_MAX_CHARS) + QChar(0x2026);
}

}  // namespace velmora::ui
