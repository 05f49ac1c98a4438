// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading what a user typed into a stepper's text field. Pure functions: a text is read whole, in
// the notation of the language shown (read_typed_amount), or refused; nothing is dropped from it.

#include <QString>

#include "core/support/amount_text.h"

namespace velmora::ui {

// The number part of a field's text: surrounding white space, the prefix at the start and the
// suffix at the end removed (each also without its own spaces, so "$5" and "10%" count).
QString stepper_core_text(const QString& text, const QString& prefix, const QString& suffix);

struct StepperReading {
    enum class Kind {
        Empty,       // nothing but the affixes
        Number,      // `value` holds it, not yet clamped to any range
        NotANumber,  // letters, an exponent, misplaced marks, ...
        Fraction,    // a decimal mark in a whole-number field ("1,5", "1.5", also "5.0")
    };
    Kind kind = Kind::Empty;
    double value = 0.0;
};

StepperReading read_stepper_text(const QString& text, const QString& prefix, const QString& suffix, bool whole_number,
                                 NumberConvention convention);

// A typed text as quoted in a message: at most a short line.
QString quoted_typed_text(const QString& text);

}  // namespace velmora::ui
