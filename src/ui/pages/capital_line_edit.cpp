// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/capital_line_edit.h"

#include <algorithm>
#include <cmath>

#include "core/support/i18n.h"
#include "ui/widgets/input_problem_mark.h"
#include "ui/widgets/stepper_text.h"

namespace velmora {

namespace {

// Keeps the capital as text and reads the amount from it on demand, so no separate number can fall
// out of step. What has to stay in step is the number notation: typing and the field's own writing
// set it, and a language switch converts the text with it. The field's own writes go through one
// helper whose flag stops the change handler from answering them. Problems are judged mildly while
// typing and fully when editing ends.
const QString PREFIX = QStringLiteral("$ ");
constexpr double EXAMPLE_CAPITAL = 25000.5;
constexpr int CENTS = 2;
// Long enough for any amount; a pasted page is cut, not read.
constexpr int FIELD_MAX_CHARS = 64;

QString dollars(double amount, int decimals, NumberConvention convention) {
    return QStringLiteral("$") + amount_grouped_text(amount, decimals, convention);
}

// The amount as the field writes it back: grouped, with cents only where there are any.
QString written_amount(double amount, NumberConvention convention) {
    // 25000 is written without decimals, 25000.5 with two, as "$ 25,000.50" in English notation.
    const int decimals = amount == std::floor(amount) ? 0 : CENTS;
    return PREFIX + amount_grouped_text(amount, decimals, convention);
}

}  // namespace

QString strip_capital_prefix(const QString& text) {
    QString s = text;
    s.replace(PREFIX, QString()).replace(QStringLiteral("$"), QString());
    return s.trimmed();
}

QString accepted_capital_text() {
    const NumberConvention c = current_number_convention();
    return i18n::tr("quick.capital_accepted", "Accepted: an amount above %1 up to %2, e.g. %3.")
        .arg(dollars(0, 0, c), dollars(QUICK_MAX_CAPITAL, 0, c), dollars(EXAMPLE_CAPITAL, CENTS, c));
}

CapitalLineEdit::CapitalLineEdit(QWidget* parent) : QLineEdit(parent), convention_(current_number_convention()) {
    _set_own_text(CAPITAL_PREFILL);
    setMaxLength(FIELD_MAX_CHARS);
    setProperty("quickOptInput", "true");
    connect(this, &QLineEdit::textChanged, this, &CapitalLineEdit::_on_text_changed);
    // textEdited comes from the user's edits and not from setText, so the notation is renewed here
    // only for typed text. The old problem mark goes before the new text is checked.
    connect(this, &QLineEdit::textEdited, this, [this] {
        convention_ = current_number_convention();
        ui::clear_input_problem(this);
        _check_edit();
    });
    connect(this, &QLineEdit::editingFinished, this, &CapitalLineEdit::_on_editing_finished);
}

CapitalReading CapitalLineEdit::reading() const { return read_quick_capital(text(), convention_); }

double CapitalLineEdit::value() const { return reading().capital.value_or(0.0); }

QString CapitalLineEdit::problem_text() const {
    const CapitalReading r = reading();
    if (!r.problem) return {};
    const QString typed = ui::quoted_typed_text(strip_capital_prefix(text()));
    QString reason;
    switch (*r.problem) {
        case CapitalProblem::Empty: reason = i18n::tr("quick.capital_empty", "No capital entered."); break;
        case CapitalProblem::NotANumber:
            reason = i18n::tr("quick.capital_not_number", "\u201c%1\u201d is not an amount.").arg(typed);
            break;
        case CapitalProblem::NotPositive:
            reason = i18n::tr("quick.capital_not_positive", "\u201c%1\u201d is not above $0.").arg(typed);
            break;
        case CapitalProblem::AboveMaximum:
            reason = i18n::tr("quick.capital_too_large", "\u201c%1\u201d is more than the largest capital.").arg(typed);
            break;
    }
    return reason + QLatin1Char(' ') + accepted_capital_text();
}

void CapitalLineEdit::retranslate_ui() {
    const NumberConvention now = current_number_convention();
    if (now == convention_) return;
    // Read before convention_ changes: the text still follows the old notation and would give
    // another amount under the new one.
    const CapitalReading r = reading();
    convention_ = now;
    // The prefill is left alone. It has no separators to convert, and the focus handlers recognise
    // it by its exact text.
    if (r.capital && text() != CAPITAL_PREFILL) _set_own_text(written_amount(*r.capital, now));
    if (ui::has_input_problem(this)) ui::set_input_problem(this, problem_text());
}

void CapitalLineEdit::set_amount(double amount) {
    convention_ = current_number_convention();
    _set_own_text(written_amount(amount, convention_));
    // Runs the same check as a finished entry, so an amount out of range is marked and reported.
    _on_editing_finished();
}

// setText emits textChanged before it returns, so the flag covers exactly that call.
void CapitalLineEdit::_set_own_text(const QString& t) {
    changing_own_text_ = true;
    setText(t);
    changing_own_text_ = false;
}

void CapitalLineEdit::_on_text_changed(const QString& t) {
    if (changing_own_text_) return;
    const QString rest = strip_capital_prefix(t);
    // A field with nothing but the sign is left so, which lets the user delete everything.
    if (rest.isEmpty() || t.startsWith(PREFIX)) return;
    const int cursor = cursorPosition();
    const QString shown = PREFIX + rest;
    _set_own_text(shown);
    // Typing "5" into the empty field gives "$ 5" and moves the cursor from 1 to 3. The limit
    // matters when part of the prefix was there: "$5" with the cursor at 2 would otherwise ask for
    // 4 in a text of 3.
    setCursorPosition(std::min(cursor + 2, int(shown.size())));
}

void CapitalLineEdit::_check_edit() {
    const CapitalReading r = reading();
    if (r.capital) {
        emit notice_cleared();
        return;
    }
    const QString rest = strip_capital_prefix(text());
    const bool letter = std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetter(); });
    // Other problems, such as an empty field or an amount out of range, wait until editing ends,
    // as more typing may still settle them.
    if (r.problem == CapitalProblem::NotANumber && letter) {
        ui::set_input_problem(this, problem_text());
        emit notice_shown(problem_text());
    }
}

void CapitalLineEdit::_on_editing_finished() {
    const CapitalReading r = reading();
    if (r.problem == CapitalProblem::Empty) return;  // focus-out restores the prefill
    if (!r.capital) {
        ui::set_input_problem(this, problem_text());
        emit notice_shown(problem_text());
        return;
    }
    ui::clear_input_problem(this);
    // Grouping the prefill would stop focusInEvent from recognising and emptying it.
    if (text() == CAPITAL_PREFILL) return;
    const QString written = written_amount(*r.capital, convention_);
    // An unchanged text is not set again, since setText moves the cursor to the end.
    if (written != text()) _set_own_text(written);
}

void CapitalLineEdit::focusInEvent(QFocusEvent* event) {
    if (text() == CAPITAL_PREFILL) _set_own_text(QString());
    QLineEdit::focusInEvent(event);
}

void CapitalLineEdit::focusOutEvent(QFocusEvent* event) {
    const QString t = text().trimmed();
    if (t.isEmpty() || t == "$") {
        // Done before the base handler, so an editingFinished it emits finds the prefill and not
        // an empty field.
        _set_own_text(CAPITAL_PREFILL);
        ui::clear_input_problem(this);
    }
    QLineEdit::focusOutEvent(event);
}

}  // namespace velmora
