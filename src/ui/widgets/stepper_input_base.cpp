// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/stepper_input_base.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

#include "core/support/amount_text.h"
#include "core/support/i18n.h"
#include "ui/widgets/fitted_line_edit.h"
#include "ui/widgets/input_problem_mark.h"
#include "ui/widgets/stepper_text.h"

namespace velmora {

namespace {

// Long enough for any amount with its affixes; a paste of a page is cut, not read.
constexpr int FIELD_MAX_CHARS = 64;
const char* const STEP_BUTTON_BOX =
    "QPushButton { padding: 0px; min-height: 0px; }"
    // The focus in the same light teal and ring on every page, whatever the step buttons' colours.
    "QPushButton:focus { background-color: #d7e5ea; color: #124559; border: 2px solid #124559;"
    " border-radius: 4px; }";

QFrame* separator(QWidget* parent) {
    auto* sep = new QFrame(parent);
    sep->setObjectName(QStringLiteral("stepperSep"));
    sep->setFrameShape(QFrame::VLine);
    sep->setFixedWidth(1);
    return sep;
}

QPushButton* step_button(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedWidth(StepperInputBase::BUTTON_WIDTH);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);  // the full height is the click target
    button->setCursor(Qt::PointingHandCursor);
    // An application-wide button padding and minimum height would push the sign out of a
    // 28 x 32 button; colours still come from the stepper's and the application's sheets.
    button->setStyleSheet(QString::fromLatin1(STEP_BUTTON_BOX));
    return button;
}

}  // namespace

StepperInputBase::StepperInputBase(bool integer, QWidget* parent) : QWidget(parent), integer_(integer) {
    setObjectName(QStringLiteral("stepperInput"));
    // Lets a style sheet paint the stepper's own background and border.
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(FIXED_HEIGHT);

    edit_ = new FittedLineEdit(this);
    edit_->setObjectName(QStringLiteral("stepperLineEdit"));
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No validator: a keystroke it refused would vanish without a word ("1,5" became 15). The
    // finished text is read whole instead, and refused whole.
    edit_->setMaxLength(FIELD_MAX_CHARS);
    notice_timer_ = new QTimer(this);
    notice_timer_->setSingleShot(true);
    notice_timer_->setInterval(NOTICE_MS);
    connect(notice_timer_, &QTimer::timeout, this, [this] { ui::clear_input_problem(edit_); });
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        notice_timer_->stop();
        ui::clear_input_problem(edit_);
        check_edit();
    });

    minus_ = step_button(QStringLiteral("\u2212"), QStringLiteral("stepperMinus"), this);
    plus_ = step_button(QStringLiteral("+"), QStringLiteral("stepperPlus"), this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(separator(this));
    layout->addWidget(minus_);
    layout->addWidget(separator(this));
    layout->addWidget(plus_);

    connect(edit_, &QLineEdit::editingFinished, this, [this] { clamp_and_emit(); });
    connect(minus_, &QPushButton::clicked, this, [this] { step_down(); });
    connect(plus_, &QPushButton::clicked, this, [this] { step_up(); });
}

void StepperInputBase::setPrefix(const QString& prefix) {
    prefix_ = prefix;
    update_text();
}

void StepperInputBase::setSuffix(const QString& suffix) {
    suffix_ = suffix;
    update_text();
}

// Stores the bounds without touching the shown text. Their order is not checked, so the caller
// must pass a minimum no greater than the maximum.
void StepperInputBase::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void StepperInputBase::setMinimum(double minimum) { minimum_ = minimum; }

void StepperInputBase::setMaximum(double maximum) { maximum_ = maximum; }

void StepperInputBase::setSingleStep(double step) { step_ = step; }

// Remembers the exact text written, affixes included, as the reference for detecting an edit. The
// edit's signals are blocked so that a write from code does not reach its listeners as a text
// change.
void StepperInputBase::show_number(const QString& number) {
    const QSignalBlocker block(edit_);
    shown_text_ = prefix_ + number + suffix_;
    edit_->setText(shown_text_);
    edit_->updateGeometry();
}

// No value means there is nothing to apply: the text was unchanged or was refused. A cleared field
// is not an error and yields `empty_value`.
std::optional<double> StepperInputBase::read_finished_edit(double empty_value) {
    // Kept in a member because report_clamped quotes it later, when the field may already show
    // something else.
    finished_text_ = edit_->text();
    // Display text is not parsed back. If 1.234 were shown as 1.23, merely leaving the field would
    // otherwise change the value.
    if (finished_text_ == shown_text_) return std::nullopt;
    using Kind = ui::StepperReading::Kind;
    const ui::StepperReading r =
        ui::read_stepper_text(finished_text_, prefix_, suffix_, integer_, current_number_convention());
    switch (r.kind) {
        case Kind::Empty: return empty_value;
        case Kind::Number: return r.value;
        case Kind::Fraction:
            show_notice(i18n::tr("error.input_whole_number", "\u201c%1\u201d is not a whole number.")
                            .arg(ui::quoted_typed_text(finished_text_)));
            break;
        case Kind::NotANumber:
            show_notice(i18n::tr("error.input_not_a_number", "\u201c%1\u201d is not a number.")
                            .arg(ui::quoted_typed_text(finished_text_)));
            break;
    }
    // Only the two refused kinds get here; the field returns to the current value while the notice
    // still quotes what was typed.
    update_text();
    return std::nullopt;
}

void StepperInputBase::check_edit() {
    const QString text = edit_->text();
    using Kind = ui::StepperReading::Kind;
    const ui::StepperReading r = ui::read_stepper_text(text, prefix_, suffix_, integer_, current_number_convention());
    if (r.kind == Kind::Number || r.kind == Kind::Empty) {
        emit notice_cleared();
        return;
    }
    // "-" or "1," on the way to a number are no reason yet; a letter is.
    const QString affixes = prefix_ + suffix_;
    const bool letter = std::any_of(text.begin(), text.end(), [&](QChar c) { return c.isLetter() && !affixes.contains(c); });
    if (r.kind == Kind::NotANumber && letter)
        show_notice(i18n::tr("error.input_not_a_number", "\u201c%1\u201d is not a number.").arg(ui::quoted_typed_text(text)));
}

// Quotes the text saved by the last read_finished_edit, so it belongs after that call within the
// same edit.
void StepperInputBase::report_clamped() {
    show_notice(i18n::tr("error.input_clamped", "\u201c%1\u201d is outside the allowed range.")
                    .arg(ui::quoted_typed_text(finished_text_)));
}

QString StepperInputBase::allowed_range_text() const {
    // "$1,000.00", "10.00 %": the affixes as the field shows them, the number grouped.
    const auto bound = [this](double v) {
        const QString suffix = suffix_.trimmed();
        // A suffix that starts with a space keeps exactly one, so "  %" becomes " %"; "%" stays
        // attached to the number, and a blank suffix adds nothing.
        return prefix_.trimmed() + amount_grouped_text(v, message_decimals(), current_number_convention()) +
               (suffix.isEmpty() || !suffix_.startsWith(' ') ? suffix : ' ' + suffix);
    };
    return i18n::tr("error.input_allowed_range", "Allowed: %1 to %2.").arg(bound(minimum_), bound(maximum_));
}

// Starting a running timer restarts it, so a newer notice gets its full time. The signal goes out
// last, once the mark is already on the field.
void StepperInputBase::show_notice(const QString& message) {
    const QString notice = message + QLatin1Char(' ') + allowed_range_text();
    ui::set_input_problem(edit_, notice);
    notice_timer_->start();
    emit notice_shown(notice);
}

QString StepperInputBase::notice() const { return ui::input_problem_message(edit_); }

// Replaces any style sheet set on the stepper itself; the buttons keep their own.
void apply_compact_stepper_style(StepperInputBase* stepper) {
    stepper->setStyleSheet(QString::fromLatin1(COMPACT_STEPPER_STYLE));
}

}  // namespace velmora
