// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <random>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"

using namespace velmora;

namespace {

// The three finders look children up by object name, so those names are a contract with the
// widgets. A renamed child gives a null pointer here, and the tests use the result without a
// check, except the first one, which asserts it.
QLineEdit* field(StepperInputBase& s) { return s.findChild<QLineEdit*>("stepperLineEdit"); }
QPushButton* minus(StepperInputBase& s) { return s.findChild<QPushButton*>("stepperMinus"); }
QPushButton* plus(StepperInputBase& s) { return s.findChild<QPushButton*>("stepperPlus"); }

// What the line edit does when the user finishes with this text in the field.
void finish_with(StepperInputBase& s, const QString& text) {
    // setText goes past any validator and emits no textEdited, and the signal is then raised by
    // hand. This runs the stepper's finishing path without focus, a window or a Return key; tests
    // that depend on real key handling use QTest::keyClicks instead.
    field(s)->setText(text);
    emit field(s)->editingFinished();
}

// A full press and release on the middle of the button, so the step runs through the button's own
// clicked signal.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// One input of the window as it is configured there.
struct FieldSpec {
    // Picks the widget type in make_field: true gives an IntStepperInput, false a
    // DoubleStepperInput.
    bool whole;
    // All three are doubles, also for whole-number fields, because the range and value setters of
    // both widgets accept them.
    double minimum, maximum, start;
    const char* prefix;
};

// Builds the widget without a parent, so the returned pointer is its sole owner. The concrete type
// is needed until range and value are set; after that the base class is enough, and value_of finds
// the type again.
std::unique_ptr<StepperInputBase> make_field(const FieldSpec& f) {
    std::unique_ptr<StepperInputBase> s;
    if (f.whole) {
        auto i = std::make_unique<IntStepperInput>();
        // The range has to come before the value, because setValue clamps to the range in force.
        // With the default 0 to 99, a start of 500 would end up as 99.
        i->setRange(f.minimum, f.maximum);
        i->setValue(f.start);
        s = std::move(i);
    } else {
        auto d = std::make_unique<DoubleStepperInput>();
        d->setRange(f.minimum, f.maximum);
        d->setValue(f.start);
        s = std::move(d);
    }
    s->setPrefix(f.prefix);
    return s;
}

// Reads the value through the concrete type and widens an int to double, so one table can hold
// both kinds. The second cast is used unchecked: the argument must be one of these two widgets.
double value_of(StepperInputBase& s) {
    if (auto* i = qobject_cast<IntStepperInput*>(&s)) return i->value();
    return qobject_cast<DoubleStepperInput*>(&s)->value();
}

}  // namespace

TEST(StepperInput, PartsCarryTheNamesAndSizesStyleSheetsAddress) {
    IntStepperInput s;
    EXPECT_EQ(s.objectName(), "stepperInput");
    EXPECT_EQ(s.height(), StepperInputBase::FIXED_HEIGHT);
    // Equal minimum and maximum pin the height, so a layout can stretch the stepper only sideways.
    EXPECT_EQ(s.minimumHeight(), 32);
    EXPECT_EQ(s.maximumHeight(), 32);
    EXPECT_EQ(s.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(s.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    ASSERT_NE(field(s), nullptr);
    EXPECT_EQ(field(s)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    ASSERT_NE(minus(s), nullptr);
    ASSERT_NE(plus(s), nullptr);
    // The sign is U+2212, the true minus, not the hyphen on the keyboard. Comparing with "-" would
    // fail.
    EXPECT_EQ(minus(s)->text(), QString(QChar(0x2212)));
    EXPECT_EQ(plus(s)->text(), "+");
    for (QPushButton* b : {minus(s), plus(s)}) {
        EXPECT_EQ(b->minimumWidth(), 28);
        EXPECT_EQ(b->maximumWidth(), 28);
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    }
    const auto seps = s.findChildren<QFrame*>("stepperSep");
    ASSERT_EQ(seps.size(), 2);
    for (QFrame* sep : seps) {
        EXPECT_EQ(sep->frameShape(), QFrame::VLine);
        EXPECT_EQ(sep->maximumWidth(), 1);
    }
    // Left to right: field, separator, minus, separator, plus.
    QLayout* layout = s.layout();
    // Asserted rather than expected, because itemAt returns null past the end and the lines below
    // dereference what it gives.
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0)->widget(), field(s));
    EXPECT_EQ(layout->itemAt(1)->widget()->objectName(), "stepperSep");
    EXPECT_EQ(layout->itemAt(2)->widget(), minus(s));
    EXPECT_EQ(layout->itemAt(4)->widget(), plus(s));
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
}

TEST(StepperInput, StartState) {
    IntStepperInput i;
    DoubleStepperInput d;
    EXPECT_EQ(field(i)->text(), "0");
    EXPECT_EQ(field(d)->text(), "0.00");
    // The casts give both pointers one type; a braced list of two different pointer types could
    // not be deduced for the loop.
    for (StepperInputBase* s : {static_cast<StepperInputBase*>(&i), static_cast<StepperInputBase*>(&d)}) {
        EXPECT_EQ(s->minimum(), 0.0);
        EXPECT_EQ(s->maximum(), 99.0);
        EXPECT_EQ(s->singleStep(), 1.0);
        EXPECT_TRUE(s->prefix().isEmpty());
        EXPECT_TRUE(s->suffix().isEmpty());
    }
    EXPECT_EQ(d.decimals(), 2);
}

// In German the German amount; in English the same text is refused, not reinterpreted.
TEST(DoubleStepperInput, PrefixedFieldReadsAGermanAmount) {
    for (const char* language : {"de", "en"}) {
        i18n::set_language(language);
        const bool german = QString(language) == "de";
        DoubleStepperInput s;
        s.setRange(0, 100000);
        s.setPrefix("$ ");
        s.setValue(50000);
        EXPECT_EQ(field(s)->text(), "$ 50000.00");
        // valueChanged exists with the value and without it, so the overload must be named. The
        // spy starts after the setup and counts only what the edit causes.
        QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
        finish_with(s, "$ 60.000,50");
        EXPECT_DOUBLE_EQ(s.value(), german ? 60000.5 : 50000) << language;
        EXPECT_EQ(field(s)->text(), german ? "$ 60000.50" : "$ 50000.00") << language;
        // An assertion, since spy[0] below would be out of range if the signal had not come.
        ASSERT_EQ(spy.count(), german ? 1 : 0) << language;
        if (german) {
            EXPECT_DOUBLE_EQ(spy[0][0].toDouble(), 60000.5);
        }
    }
    // The language is shared by the whole process. Later tests that set none, such as the one
    // reading "1,234.56", count on English.
    i18n::set_language("en");
}

TEST(DoubleStepperInput, FinishedEditsAreReadClampedAndAnnouncedOnlyWhenTheValueMoves) {
    struct Case {
        const char* text;
        double want_value;
        const char* want_text;  // the field afterwards: always the value in use
        // The trailing underscore keeps the name apart from Qt's signals keyword, which is a
        // macro.
        int signals_;
    };
    constexpr double START = 42.0;
    // The start of 42 lies inside -10 to 5000, so both bounds can be reached by a real move.
    // "1,234,567" reads as 1234567 and is cut to 5000 with one signal. "42.0000000001" differs
    // from 42 by 1e-10: it is treated as no change, so it is neither stored nor announced.
    const Case cases[] = {
        {"1,234.56", 1234.56, "1234.56", 1},
        {"1 234.5", 1234.5, "1234.50", 1},
        // German notation in English: refused, the value in use comes back.
        {"1.234,56", START, "42.00", 0},
        {"1,5", START, "42.00", 0},
        {"1 234,5", START, "42.00", 0},
        {"1,234,567", 5000.0, "5000.00", 1},    // grouped thousands, above the maximum
        {"abc", START, "42.00", 0},            // refused: the value in use comes back
        {"42.0000000001", START, "42.00", 0},  // within the change tolerance
        {"", -10.0, "-10.00", 1},              // empty means the minimum
        {"99999", 5000.0, "5000.00", 1},       // above the maximum
        {"-99999", -10.0, "-10.00", 1},
        {"0.1234", 0.1234, "0.12", 1},  // stored as typed, shown rounded
        {"-0", 0.0, "0.00", 1},
    };
    for (const auto& c : cases) {
        DoubleStepperInput s;
        s.setRange(-10, 5000);
        s.setValue(START);
        QSignalSpy typed(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
        // The overload without a value belongs to the base class, for listeners that do not care
        // about the type. It must come exactly as often as the typed one.
        QSignalSpy plain(&s, qOverload<>(&StepperInputBase::valueChanged));
        finish_with(s, c.text);
        // EXPECT_DOUBLE_EQ allows a few units in the last place and treats -0.0 and 0.0 as equal,
        // which the "-0" case may need.
        EXPECT_DOUBLE_EQ(s.value(), c.want_value) << c.text;
        EXPECT_EQ(field(s)->text().toStdString(), c.want_text) << c.text;
        EXPECT_EQ(typed.count(), c.signals_) << c.text;
        EXPECT_EQ(plain.count(), c.signals_) << c.text;
        if (typed.count() == 1) {
            EXPECT_DOUBLE_EQ(typed[0][0].toDouble(), c.want_value) << c.text;
        }
    }
}

TEST(DoubleStepperInput, EmptyFieldAtTheMinimumShowsTheMinimumAndStaysSilent) {
    DoubleStepperInput s;
    s.setRange(0, 10);
    QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
    // Empty stands for the minimum, here 0, which is already the value. Nothing moves, so there is
    // no signal, yet the text must still be rewritten from "" to "0.00". No notice appears either,
    // as empty input is not an error.
    finish_with(s, "");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(field(s)->text(), "0.00");
    EXPECT_EQ(s.value(), 0.0);
    EXPECT_TRUE(s.notice().isEmpty());
}

TEST(DoubleStepperInput, StepsRoundToTheDecimalsAndApplyOnlyTheBoundAhead) {
    DoubleStepperInput s;
    s.setRange(0, 1);
    s.setSingleStep(0.05);
    // 0.05 has no exact binary form, so plain repeated adding can drift. Rounding to two decimals
    // after each step gives the double nearest to 0.30, which is why the exact comparison below
    // holds.
    for (int i = 0; i < 6; ++i) press(plus(s));
    EXPECT_EQ(s.value(), 0.3);  // exactly: every step is rounded
    EXPECT_EQ(field(s)->text(), "0.30");

    // "−" at the minimum: no change, but the text is rewritten and the signal still comes.
    s.setValue(0);
    // Unreadable text must not get in the way of a step: the button works from the stored value 0,
    // not from the field.
    field(s)->setText("junk");
    QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
    press(minus(s));
    EXPECT_EQ(s.value(), 0.0);
    EXPECT_EQ(field(s)->text(), "0.00");
    // This differs from finished edits, which stay silent when the value does not move. A step
    // announces itself even when the bound holds it in place.
    EXPECT_EQ(spy.count(), 1);
}

// Range changes neither clamp nor redisplay; the next step applies only the bound ahead of it.
TEST(StepperInput, RangeChangeTakesEffectAtTheNextStep) {
    struct Case {
        bool up;
        double want;
    };
    // The value 5 lies below the new range 10 to 20. Up gives 6: only the maximum is checked, so
    // the result may still be under the minimum. Down gives 4, which the minimum lifts to 10.
    for (const Case c : {Case{true, 6}, Case{false, 10}}) {
        IntStepperInput i;
        i.setValue(5);
        i.setRange(10, 20);
        EXPECT_EQ(field(i)->text(), "5");
        EXPECT_EQ(i.value(), 5);
        press(c.up ? plus(i) : minus(i));
        EXPECT_EQ(i.value(), int(c.want)) << "integer, up " << c.up;

        DoubleStepperInput d;
        d.setValue(5);
        d.setRange(10, 20);
        EXPECT_EQ(field(d)->text(), "5.00");
        press(c.up ? plus(d) : minus(d));
        EXPECT_EQ(d.value(), c.want) << "real, up " << c.up;
    }
}

TEST(IntStepperInput, SetValueTruncatesTowardZeroAndClamps) {
    struct Case {
        double minimum;
        double in;
        int want;
    };
    // With a minimum of -10, -7.9 becomes -7, not -8; with a minimum of 0 it ends at 0. 1e300 ends
    // at the default maximum 99: it does not fit an int, and converting it unbounded would be
    // undefined behaviour. NaN has no place in the range and leaves the earlier 3 alone.
    const Case cases[] = {{0, 7.9, 7}, {-10, -7.9, -7}, {0, -7.9, 0}, {0, 1e300, 99}, {-10, -1e300, -10},
                          {0, std::nan(""), 3}};
    for (const auto& c : cases) {
        IntStepperInput s;
        s.setMinimum(c.minimum);
        // A seed that differs from the other expected results, so the NaN case can show that the
        // old value survived.
        s.setValue(3);
        QSignalSpy spy(&s, qOverload<int>(&IntStepperInput::valueChanged));
        s.setValue(c.in);
        EXPECT_EQ(s.value(), c.want) << c.in;
        EXPECT_EQ(field(s)->text(), QString::number(c.want)) << c.in;
        EXPECT_EQ(spy.count(), 0) << "setValue is silent";
    }
}

TEST(IntStepperInput, EditsAndStepsAnnounceTheNewValue) {
    IntStepperInput s;
    s.setRange(1, 100);
    s.setValue(3);
    // From 3, the edits give 12, then a refusal, then -0, which is 0 and is raised to the minimum
    // 1. Plus gives 2. With a step of 10, minus would reach -8 and stops at 1. Five actions, four
    // signals: the refusal sends none.
    QSignalSpy spy(&s, qOverload<int>(&IntStepperInput::valueChanged));
    finish_with(s, "  12 ");
    finish_with(s, "5.0");  // not an integer: value stays
    finish_with(s, "-0");   // below the minimum
    press(plus(s));
    s.setSingleStep(10);
    press(minus(s));
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy[0][0].toInt(), 12);
    EXPECT_EQ(spy[1][0].toInt(), 1);
    EXPECT_EQ(spy[2][0].toInt(), 2);
    EXPECT_EQ(spy[3][0].toInt(), 1);
}

TEST(DoubleStepperInput, ZeroDecimalsRoundHalvesToEven) {
    struct Case {
        double value;
        const char* text;
    };
    // These halves are exact in binary, so they are true ties: 2.5 goes down to 2 and 3.5 up to 4,
    // both even. Rounding away from zero would show 3 and -3 for the first and last case.
    for (const Case c : {Case{2.5, "2"}, Case{3.5, "4"}, Case{-2.5, "-2"}}) {
        DoubleStepperInput s;
        s.setRange(-10, 10);
        // Set before the value, because changing the decimals alone does not redraw the field.
        s.setDecimals(0);
        s.setValue(c.value);
        EXPECT_EQ(field(s)->text().toStdString(), c.text) << c.value;
    }
}

TEST(DoubleStepperInput, DecimalsShowFromTheNextRefreshOn) {
    DoubleStepperInput s;
    s.setValue(1.0);
    s.setDecimals(1);
    EXPECT_EQ(field(s)->text(), "1.00");
    // The step is what refreshes the text: 1 plus 1 is shown with the one decimal set above. Until
    // then the field keeps its two-decimal form.
    press(plus(s));
    EXPECT_EQ(field(s)->text(), "2.0");
    // A negative count is raised to 0 rather than refused.
    s.setDecimals(-3);
    EXPECT_EQ(s.decimals(), 0);
}

TEST(DoubleStepperInput, SetValueRoundsHalvesToEvenAndIgnoresNaN) {
    DoubleStepperInput s;
    // 0.125 is exact in binary and lies midway between 0.12 and 0.13, so the even digit wins.
    // setValue rounds what it stores, whereas a typed 0.1234 is stored in full and only shown
    // rounded.
    s.setValue(0.125);
    EXPECT_EQ(s.value(), 0.12);
    s.setValue(std::nan(""));
    EXPECT_EQ(s.value(), 0.12);
    s.setValue(-1);
    EXPECT_EQ(s.value(), 0.0);
    EXPECT_EQ(field(s)->text(), "0.00");
}

TEST(StepperInput, AffixesRewriteTheTextButProgrammaticTextIsNoEdit) {
    DoubleStepperInput s;
    // QLineEdit emits textChanged for setText too, so a count of zero means the stepper keeps the
    // field's signals quiet while it writes its own text. Otherwise a redisplay would look like
    // typing.
    QSignalSpy edits(field(s), &QLineEdit::textChanged);
    s.setSuffix(" (50%)");
    s.setPrefix("$ ");
    EXPECT_EQ(field(s)->text(), "$ 0.00 (50%)");
    EXPECT_EQ(edits.count(), 0);
    // The suffix holds digits of its own. It has to be taken off before the number is read, or the
    // 50 could end up in the value.
    finish_with(s, "$ 7 (50%)");
    EXPECT_EQ(s.value(), 7.0);
    EXPECT_EQ(field(s)->text(), "$ 7.00 (50%)");
}

// Real keystrokes: the field takes Return with its prefix in place and every form the stepper
// reads, also above the field's own width when the range needs it.
TEST(StepperInput, TypingIntoAPrefixedFieldAndPressingReturnStoresTheValue) {
    struct Case {
        const char* typed;
        double want;
    };
    const Case cases[] = {{"60,000.50", 60000.5}, {"2000000", 2000000.0}, {"2,000,000", 2000000.0}};
    for (const auto& c : cases) {
        DoubleStepperInput s;
        s.setRange(1000, 10000000);
        s.setPrefix("$ ");
        s.setValue(10000000);
        QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
        // Selecting everything makes the first key replace the old text, prefix included, so the
        // number is read without "$ " and the prefix returns on redisplay.
        field(s)->selectAll();
        QTest::keyClicks(field(s), QString::fromLatin1(c.typed));
        EXPECT_EQ(field(s)->text(), QString::fromLatin1(c.typed));
        // QLineEdit emits editingFinished on Return only while its input is acceptable to a
        // validator, if it has one. finish_with skips that condition, so only real keys show that
        // such text gets through.
        QTest::keyClick(field(s), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(s.value(), c.want) << c.typed;
        EXPECT_EQ(spy.count(), 1) << c.typed;
    }
}

// Every keystroke stays in the field; what cannot be read is refused as a whole, never read
// from the characters that happen to be digits.
TEST(IntStepperInput, TypedLettersAndDecimalsAreRefusedAsAWhole) {
    // Picking out digits would turn these into 5, 15 and 15, all inside 1 to 500, so a wrong
    // reading would be stored without any clamping to reveal it.
    for (const char* typed : {"a.5", "1,5", "1.5"}) {
        IntStepperInput s;
        s.setRange(1, 500);
        s.setValue(80);
        QSignalSpy spy(&s, qOverload<int>(&IntStepperInput::valueChanged));
        field(s)->selectAll();
        QTest::keyClicks(field(s), typed);
        EXPECT_EQ(field(s)->text(), typed) << "no keystroke is dropped";
        QTest::keyClick(field(s), Qt::Key_Return);
        EXPECT_EQ(s.value(), 80) << typed;
        EXPECT_EQ(field(s)->text(), "80") << typed;
        EXPECT_EQ(spy.count(), 0) << typed;
        // The notice quotes the typed text and names the range, since the field itself has already
        // gone back to "80".
        EXPECT_TRUE(s.notice().contains(typed)) << s.notice().toStdString();
        EXPECT_TRUE(s.notice().contains("Allowed: 1 to 500.")) << s.notice().toStdString();
    }
}

// Random finished edits: the value stays finite and in range, and the signal comes exactly when
// the value moves, carrying the new value.
TEST(StepperInput, FuzzedEditsKeepTheValueInRange) {
    const QString alphabet = QStringLiteral("0123456789,.,. -+eE$%()x");
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, 24);
    // Both ends of the distribution are inclusive, hence the minus one to stay inside the
    // alphabet.
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    DoubleStepperInput d;
    d.setRange(-1, 50000);
    d.setPrefix("$ ");
    IntStepperInput i;
    i.setRange(-3, 500);
    QSignalSpy d_spy(&d, qOverload<double>(&DoubleStepperInput::valueChanged));
    QSignalSpy i_spy(&i, qOverload<int>(&IntStepperInput::valueChanged));
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Every 300th round, starting with the first, uses 10240 characters. That is still below
        // QLineEdit's default limit of 32767, so the stepper receives the text uncut.
        const int n = (round % 300 == 0) ? 10 * 1024 : length(rng);
        for (int k = 0; k < n; ++k) text += alphabet[pick(rng)];
        // The widgets live through all rounds, so each edit starts from whatever the last one
        // left. Value and signal count are noted beforehand to judge this edit alone.
        const double d_before = d.value();
        const int d_signals = int(d_spy.count());
        finish_with(d, text);
        ASSERT_TRUE(std::isfinite(d.value())) << text.left(40).toStdString();
        ASSERT_GE(d.value(), -1.0);
        ASSERT_LE(d.value(), 50000.0);
        // The exact comparison works despite the change tolerance, because a difference within the
        // tolerance is not stored at all.
        const bool d_moved = d.value() != d_before;
        ASSERT_EQ(int(d_spy.count()) - d_signals, d_moved ? 1 : 0) << text.left(40).toStdString();
        if (d_moved) {
            ASSERT_EQ(d_spy.last()[0].toDouble(), d.value());
        }

        const int i_before = i.value();
        const int i_signals = int(i_spy.count());
        finish_with(i, text);
        ASSERT_GE(i.value(), -3);
        ASSERT_LE(i.value(), 500);
        const bool i_moved = i.value() != i_before;
        ASSERT_EQ(int(i_spy.count()) - i_signals, i_moved ? 1 : 0) << text.left(40).toStdString();
        if (i_moved) {
            ASSERT_EQ(i_spy.last()[0].toInt(), i.value());
        }
    }
    // Guards against an empty success: if nearly all texts were refused, the checks above would
    // hold without testing a move.
    EXPECT_GT(d_spy.count(), 100) << "the fuzz should reach real values too";
    EXPECT_GT(i_spy.count(), 100);
}

// Under an application-wide button look (padding 10 / 20, at least 36 high) the signs must still
// sit in the middle of their 28 x 32 buttons.
TEST(StepperInput, SignsStayCentredUnderAWideButtonLook) {
    QWidget host;
    host.setStyleSheet("QPushButton { background-color: #124559; color: #ffffff; border: none;"
                       " padding: 10px 20px; min-height: 36px; }");
    auto* layout = new QVBoxLayout(&host);
    auto* s = new DoubleStepperInput;
    // The layout hands the stepper to host as its parent, so host deletes it together with the
    // layout, and the plain new needs no delete.
    layout->addWidget(s);
    host.resize(240, 60);
    // Showing the window applies the style sheet and runs the layout; before that the sizes and
    // the picture would not be final.
    host.show();
    for (QPushButton* b : {minus(*s), plus(*s)}) {
        // The sheet asks for 20 pixels of padding on either side, 40 in a button 28 wide, which
        // would leave no room for the sign. The stepper's own sizes and padding must win.
        EXPECT_EQ(b->size(), QSize(28, 32)) << b->objectName().toStdString();
        const QImage img = b->grab().toImage();
        // A pixel near the corner serves as the background. With the sheet's colours it has a gray
        // of 54 and the white sign 255, so the limit of 114 keeps the sign and drops its faintest
        // edges.
        const QRgb ground = img.pixel(1, 1);
        // A null rectangle united with another yields the other, so the first bright pixel starts
        // the box and later ones widen it.
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) > qGray(ground) + 60) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << b->objectName().toStdString();
        // Measured against the picture's own size, since grab returns more pixels than 28 x 32 on
        // a scaled display.
        EXPECT_NEAR(ink.center().x(), img.width() / 2, 3) << b->objectName().toStdString();
        EXPECT_NEAR(ink.center().y(), img.height() / 2, 3) << b->objectName().toStdString();
    }
}

// Leaving the field with text it cannot read shows the value in use again and says why.
TEST(StepperInput, LeavingWithUnreadableTextShowsTheValueAgain) {
    // Each text fails differently: a group that is not three digits long, a sign alone, a sign and
    // a comma without digits, and an exponent.
    for (const char* text : {"1,23,4", "-", "+,", "5e3"}) {
        DoubleStepperInput s;
        s.setRange(0, 100000);
        s.setPrefix("$ ");
        s.setValue(50000);
        QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
        field(s)->setText(text);
        // The reason matters: QLineEdit does not take focus lost to a popup or to another window
        // as the end of an edit, but Tab counts.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field(s), &leave);
        EXPECT_EQ(field(s)->text().toStdString(), "$ 50000.00") << text;
        EXPECT_EQ(s.value(), 50000.0) << text;
        EXPECT_EQ(spy.count(), 0) << text;
        EXPECT_TRUE(s.notice().contains("is not a number")) << text;
    }
}

// What people type into the settings, in both languages, typed key by key and finished with
// Return: the field then always shows the value in use, and says so when it is not what was
// typed (a refusal, or a bound used instead).
TEST(StepperInput, TypedSettingsBecomeTheValueInUseOrSayWhy) {
    // The catalogues must be loaded before any language is chosen, or the German notices below
    // could not be matched.
    i18n::initialize(resource_path("i18n"));
    const FieldSpec max_capital{false, 1000, 10000000, 20000, "$ "};
    const FieldSpec population{true, 10, 500, 500, ""};
    const FieldSpec paths{true, 2000, 50000, 2000, ""};
    const FieldSpec delta_min{false, -1.0, 0.0, 0.0, ""};
    struct Case {
        const FieldSpec* field;
        const char* lang;
        const char* typed;
        double value;
        const char* shown;
        const char* notice;  // empty: no notice
    };
    // The same text can mean different amounts. "50.000" is 50 in English, under the minimum, so
    // 1000 is used with a notice; in German it is 50000. The notices follow the language's marks,
    // while the field shows a point in both. "1000" for population is cut to 500, the value
    // already in use, and still gets a notice.
    const Case cases[] = {
        {&max_capital, "en", "50,000", 50000, "$ 50000.00", ""},
        {&max_capital, "de", "50.000", 50000, "$ 50000.00", ""},
        {&max_capital, "en", "1,234.56", 1234.56, "$ 1234.56", ""},
        {&max_capital, "de", "60.000,50", 60000.5, "$ 60000.50", ""},
        {&max_capital, "en", "$ 10,000", 10000, "$ 10000.00", ""},
        {&max_capital, "en", "50.000", 1000, "$ 1000.00", "Allowed: $1,000.00 to $10,000,000.00."},
        {&max_capital, "de", "50,000", 1000, "$ 1000.00", "Erlaubt: $1.000,00 bis $10.000.000,00."},
        {&max_capital, "en", "-5", 1000, "$ 1000.00", "\u201c-5\u201d is outside the allowed range."},
        {&max_capital, "en", "abc", 20000, "$ 20000.00", "\u201cabc\u201d is not a number."},
        {&max_capital, "de", "1e12", 20000, "$ 20000.00", "\u201e1e12\u201c ist keine Zahl."},
        {&population, "en", "1,5", 500, "500", "\u201c1,5\u201d is not a number."},  // a comma only groups
        {&population, "en", "1.5", 500, "500", "is not a whole number"},
        {&population, "de", "1,5", 500, "500", "\u201e1,5\u201c ist keine ganze Zahl."},
        {&population, "de", "1.5", 500, "500", "ist keine ganze Zahl"},
        {&population, "en", "1000", 500, "500", "Allowed: 10 to 500."},  // clamped to the value in use
        {&population, "de", "1.000", 500, "500", "Erlaubt: 10 bis 500."},
        {&population, "en", "250", 250, "250", ""},
        {&paths, "en", "0", 2000, "2000", "Allowed: 2,000 to 50,000."},
        {&paths, "en", "20,000", 20000, "20000", ""},
        {&paths, "de", "20.000", 20000, "20000", ""},
        {&delta_min, "en", "7", 0.0, "0.00", "Allowed: -1.00 to 0.00."},
        {&delta_min, "en", "-0.4", -0.4, "-0.40", ""},
        {&delta_min, "de", "-0,4", -0.4, "-0.40", ""},
        {&delta_min, "de", "-0.45", -0.45, "-0.45", ""},  // the point the field itself shows
        {&delta_min, "en", "-0,4", 0.0, "0.00", "\u201c-0,4\u201d is not a number."},
        {&max_capital, "en", "25.000,50", 20000, "$ 20000.00", "\u201c25.000,50\u201d is not a number."},
        {&max_capital, "en", "1,0000", 20000, "$ 20000.00", "\u201c1,0000\u201d is not a number."},
    };
    for (const Case& c : cases) {
        // Chosen before the field is built, so that construction, reading and notice all see the
        // same language.
        i18n::set_language(c.lang);
        const auto s = make_field(*c.field);
        const std::string where = std::string(c.lang) + " '" + c.typed + "'";
        field(*s)->selectAll();
        QTest::keyClicks(field(*s), QString::fromUtf8(c.typed));
        QTest::keyClick(field(*s), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(value_of(*s), c.value) << where;
        EXPECT_EQ(field(*s)->text().toStdString(), c.shown) << where;
        if (*c.notice) {
            // A part is enough, because a notice can name both the problem and the allowed range.
            EXPECT_TRUE(s->notice().contains(QString::fromUtf8(c.notice))) << where << ": " << s->notice().toStdString();
            EXPECT_EQ(field(*s)->toolTip(), s->notice()) << where;
        } else {
            EXPECT_TRUE(s->notice().isEmpty()) << where << ": " << s->notice().toStdString();
        }
    }
    i18n::set_language("en");
}

// The mark goes once the user types again, or after a few seconds.
TEST(StepperInput, TheNoticeGoesWithTheNextKeystroke) {
    IntStepperInput s;
    s.setRange(1, 10);
    s.setValue(5);
    finish_with(s, "99");
    EXPECT_FALSE(s.notice().isEmpty());
    EXPECT_EQ(s.value(), 10);
    // After the refusal of 99 the field shows "10" with the cursor at its end, so Backspace really
    // changes the text. A setText here would not count as typing.
    QTest::keyClick(field(s), Qt::Key_Backspace);
    EXPECT_TRUE(s.notice().isEmpty());
    EXPECT_TRUE(field(s)->toolTip().isEmpty());
}
