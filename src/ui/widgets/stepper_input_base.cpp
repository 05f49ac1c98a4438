#include "ui/widgets/stepper_input_base.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <cmath>

#include "ui/widgets/stepper_text.h"

namespace velmora {

namespace {

// The field's own limits while typing; the value's range is the stepper's minimum and maximum.
constexpr double INT_TYPING_BOUND = 999999.0;
constexpr double REAL_TYPING_BOUND = 999999.99;
constexpr int REAL_TYPING_DECIMALS = 4;
const char* const STEP_BUTTON_BOX = "QPushButton { padding: 0px; min-height: 0px; }";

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

// Never narrower than the text it shows: a field too narrow for its text scrolls it and hides
// the start, so "$ 50000.00" would read "50000.00" with the prefix cut off.
class StepperField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    QSize minimumSizeHint() const override {
        QSize hint = QLineEdit::minimumSizeHint();
        const QFontMetrics fm(font());
        // QLineEdit's size hint is room for TEXT_HINT_CHARS x's plus its frame, padding and
        // margins; the same room around the shown text (and the cursor) is what the field needs.
        const int chrome = sizeHint().width() - TEXT_HINT_CHARS * fm.horizontalAdvance(QLatin1Char('x'));
        hint.setWidth(std::max(hint.width(), chrome + fm.horizontalAdvance(text()) + CURSOR_WIDTH));
        return hint;
    }

private:
    static constexpr int TEXT_HINT_CHARS = 17;
    static constexpr int CURSOR_WIDTH = 1;
};

}  // namespace

// Knows the affixes, so that a field showing "$ 50000.00" still accepts Return and the
// tolerant forms ("60.000,50") the stepper reads.
class StepperFieldValidator : public QValidator {
public:
    StepperFieldValidator(bool integer, QObject* parent) : QValidator(parent) {
        rule.integer = integer;
        rule.bound = integer ? INT_TYPING_BOUND : REAL_TYPING_BOUND;
        rule.max_decimals = REAL_TYPING_DECIMALS;
    }
    State validate(QString& input, int&) const override {
        switch (ui::stepper_text_state(input, prefix, suffix, rule)) {
            case ui::StepperTextState::Acceptable: return Acceptable;
            case ui::StepperTextState::Intermediate: return Intermediate;
            case ui::StepperTextState::Invalid: break;
        }
        return Invalid;
    }

    QString prefix;
    QString suffix;
    ui::StepperTextRule rule;
};

StepperInputBase::StepperInputBase(bool integer, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stepperInput"));
    // Lets a style sheet paint the stepper's own background and border.
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(FIXED_HEIGHT);

    edit_ = new StepperField(this);
    edit_->setObjectName(QStringLiteral("stepperLineEdit"));
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    validator_ = new StepperFieldValidator(integer, this);
    edit_->setValidator(validator_);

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

    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::editingFinished, this, [this] { clamp_and_emit(); });
    connect(minus_, &QPushButton::clicked, this, [this] { step_down(); });
    connect(plus_, &QPushButton::clicked, this, [this] { step_up(); });
}

void StepperInputBase::setPrefix(const QString& prefix) {
    prefix_ = prefix;
    validator_->prefix = prefix;
    update_text();
}

void StepperInputBase::setSuffix(const QString& suffix) {
    suffix_ = suffix;
    validator_->suffix = suffix;
    update_text();
}

void StepperInputBase::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    refresh_validator();
}

void StepperInputBase::setMinimum(double minimum) {
    minimum_ = minimum;
    refresh_validator();
}

void StepperInputBase::setMaximum(double maximum) {
    maximum_ = maximum;
    refresh_validator();
}

void StepperInputBase::setSingleStep(double step) { step_ = step; }

void StepperInputBase::show_number(const QString& number) {
    const QSignalBlocker block(edit_);
    edit_->setText(prefix_ + number + suffix_);
    edit_->updateGeometry();
}

bool StepperInputBase::eventFilter(QObject* watched, QEvent* event) {
    // Text the field cannot finish ("-", "1,234,567") never becomes the value; leaving the field
    // shows the value again rather than a number that is not in use.
    if (watched == edit_ && event->type() == QEvent::FocusOut && !edit_->hasAcceptableInput()) update_text();
    return QWidget::eventFilter(watched, event);
}

void StepperInputBase::set_typed_decimals(int decimals) {
    validator_->rule.max_decimals = std::max(REAL_TYPING_DECIMALS, decimals);
}

void StepperInputBase::refresh_validator() {
    // A range wider than the field's own limit (a capital of ten million) must stay typeable.
    const double typing_bound = validator_->rule.integer ? INT_TYPING_BOUND : REAL_TYPING_BOUND;
    double bound = typing_bound;
    for (double b : {minimum_, maximum_})
        if (std::isfinite(b)) bound = std::max(bound, std::abs(b));
    validator_->rule.bound = bound;
}

void apply_compact_stepper_style(StepperInputBase* stepper) {
    stepper->setStyleSheet(QString::fromLatin1(COMPACT_STEPPER_STYLE));
}

}  // namespace velmora
