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
#include <random>

#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"

using namespace velmora;

namespace {

QLineEdit* field(StepperInputBase& s) { return s.findChild<QLineEdit*>("stepperLineEdit"); }
QPushButton* minus(StepperInputBase& s) { return s.findChild<QPushButton*>("stepperMinus"); }
QPushButton* plus(StepperInputBase& s) { return s.findChild<QPushButton*>("stepperPlus"); }

// What the line edit does when the user finishes with this text in the field.
void finish_with(StepperInputBase& s, const QString& text) {
    field(s)->setText(text);
    emit field(s)->editingFinished();
}

void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

}  // namespace

TEST(StepperInput, PartsCarryTheNamesAndSizesStyleSheetsAddress) {
    IntStepperInput s;
    EXPECT_EQ(s.objectName(), "stepperInput");
    EXPECT_EQ(s.height(), StepperInputBase::FIXED_HEIGHT);
    EXPECT_EQ(s.minimumHeight(), 32);
    EXPECT_EQ(s.maximumHeight(), 32);
    EXPECT_EQ(s.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(s.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    ASSERT_NE(field(s), nullptr);
    EXPECT_EQ(field(s)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    ASSERT_NE(minus(s), nullptr);
    ASSERT_NE(plus(s), nullptr);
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
    for (StepperInputBase* s : {static_cast<StepperInputBase*>(&i), static_cast<StepperInputBase*>(&d)}) {
        EXPECT_EQ(s->minimum(), 0.0);
        EXPECT_EQ(s->maximum(), 99.0);
        EXPECT_EQ(s->singleStep(), 1.0);
        EXPECT_TRUE(s->prefix().isEmpty());
        EXPECT_TRUE(s->suffix().isEmpty());
    }
    EXPECT_EQ(d.decimals(), 2);
}

TEST(DoubleStepperInput, PrefixedFieldReadsAGermanAmount) {
    DoubleStepperInput s;
    s.setRange(0, 100000);
    s.setPrefix("$ ");
    s.setValue(50000);
    EXPECT_EQ(field(s)->text(), "$ 50000.00");
    QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
    finish_with(s, "$ 60.000,50");
    EXPECT_DOUBLE_EQ(s.value(), 60000.5);
    EXPECT_EQ(field(s)->text(), "$ 60000.50");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy[0][0].toDouble(), 60000.5);
}

TEST(DoubleStepperInput, FinishedEditsAreReadClampedAndAnnouncedOnlyWhenTheValueMoves) {
    struct Case {
        const char* text;
        double want_value;
        const char* want_text;  // the field afterwards
        int signals_;
    };
    constexpr double START = 42.0;
    const Case cases[] = {
        {"1,234.56", 1234.56, "1234.56", 1},
        {"1.234,56", 1234.56, "1234.56", 1},
        {"1,5", 1.5, "1.50", 1},
        {"1 234,5", 1234.5, "1234.50", 1},
        {"1,234,567", START, "1,234,567", 0},  // no number: value and typed text stay
        {"abc", START, "abc", 0},
        {"42.0000000001", START, "42.0000000001", 0},  // within the change tolerance
        {"", -10.0, "-10.00", 1},                      // empty means the minimum
        {"99999", 5000.0, "5000.00", 1},               // above the maximum
        {"-99999", -10.0, "-10.00", 1},
        {"0.1234", 0.1234, "0.12", 1},  // stored as typed, shown rounded
        {"-0", 0.0, "0.00", 1},
    };
    for (const auto& c : cases) {
        DoubleStepperInput s;
        s.setRange(-10, 5000);
        s.setValue(START);
        QSignalSpy typed(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
        QSignalSpy plain(&s, qOverload<>(&StepperInputBase::valueChanged));
        finish_with(s, c.text);
        EXPECT_DOUBLE_EQ(s.value(), c.want_value) << c.text;
        EXPECT_EQ(field(s)->text().toStdString(), c.want_text) << c.text;
        EXPECT_EQ(typed.count(), c.signals_) << c.text;
        EXPECT_EQ(plain.count(), c.signals_) << c.text;
        if (typed.count() == 1) {
            EXPECT_DOUBLE_EQ(typed[0][0].toDouble(), c.want_value) << c.text;
        }
    }
}

TEST(DoubleStepperInput, EmptyFieldAtTheMinimumStaysEmptyAndSilent) {
    DoubleStepperInput s;
    s.setRange(0, 10);
    QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
    finish_with(s, "");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(field(s)->text(), "");
    EXPECT_EQ(s.value(), 0.0);
}

TEST(DoubleStepperInput, StepsRoundToTheDecimalsAndApplyOnlyTheBoundAhead) {
    DoubleStepperInput s;
    s.setRange(0, 1);
    s.setSingleStep(0.05);
    for (int i = 0; i < 6; ++i) press(plus(s));
    EXPECT_EQ(s.value(), 0.3);  // exactly: every step is rounded
    EXPECT_EQ(field(s)->text(), "0.30");

    // "−" at the minimum: no change, but the text is rewritten and the signal still comes.
    s.setValue(0);
    field(s)->setText("junk");
    QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
    press(minus(s));
    EXPECT_EQ(s.value(), 0.0);
    EXPECT_EQ(field(s)->text(), "0.00");
    EXPECT_EQ(spy.count(), 1);
}

// Range changes neither clamp nor redisplay; the next step applies only the bound ahead of it.
TEST(StepperInput, RangeChangeTakesEffectAtTheNextStep) {
    struct Case {
        bool up;
        double want;
    };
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
    const Case cases[] = {{0, 7.9, 7}, {-10, -7.9, -7}, {0, -7.9, 0}, {0, 1e300, 99}, {-10, -1e300, -10},
                          {0, std::nan(""), 3}};
    for (const auto& c : cases) {
        IntStepperInput s;
        s.setMinimum(c.minimum);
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
    for (const Case c : {Case{2.5, "2"}, Case{3.5, "4"}, Case{-2.5, "-2"}}) {
        DoubleStepperInput s;
        s.setRange(-10, 10);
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
    press(plus(s));
    EXPECT_EQ(field(s)->text(), "2.0");
    s.setDecimals(-3);
    EXPECT_EQ(s.decimals(), 0);
}

TEST(DoubleStepperInput, SetValueRoundsHalvesToEvenAndIgnoresNaN) {
    DoubleStepperInput s;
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
    QSignalSpy edits(field(s), &QLineEdit::textChanged);
    s.setSuffix(" (50%)");
    s.setPrefix("$ ");
    EXPECT_EQ(field(s)->text(), "$ 0.00 (50%)");
    EXPECT_EQ(edits.count(), 0);
    finish_with(s, "$ 7 (50%)");
    EXPECT_EQ(s.value(), 7.0);
    EXPECT_EQ(field(s)->text(), "$ 7.00 (50%)");
}

// Real keystrokes: the field must accept Return with its prefix in place and the tolerant
// forms the stepper reads, also above the field's own limit when the range needs it.
TEST(StepperInput, TypingIntoAPrefixedFieldAndPressingReturnStoresTheValue) {
    struct Case {
        const char* typed;
        double want;
    };
    const Case cases[] = {{"60.000,50", 60000.5}, {"2000000", 2000000.0}, {"1,5", 1.5}};
    for (const auto& c : cases) {
        DoubleStepperInput s;
        s.setRange(1000, 10000000);
        s.setPrefix("$ ");
        s.setValue(10000000);
        QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
        field(s)->selectAll();
        QTest::keyClicks(field(s), QString::fromLatin1(c.typed));
        EXPECT_EQ(field(s)->text(), QString::fromLatin1(c.typed));
        QTest::keyClick(field(s), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(s.value(), std::max(1000.0, c.want)) << c.typed;
        EXPECT_EQ(spy.count(), 1) << c.typed;
    }
    // Keeps letters out, and does not let a keystroke break the prefix.
    DoubleStepperInput s;
    s.setRange(0, 100);
    s.setPrefix("$ ");
    s.setValue(5);
    field(s)->setCursorPosition(field(s)->text().size());
    QTest::keyClicks(field(s), "ex");
    EXPECT_EQ(field(s)->text(), "$ 5.00");
    field(s)->setCursorPosition(2);
    QTest::keyClick(field(s), Qt::Key_Backspace);
    EXPECT_EQ(field(s)->text(), "$ 5.00");
}

TEST(IntStepperInput, TypingLettersOrDecimalsIsRefused) {
    IntStepperInput s;
    s.setRange(1, 500);
    s.setValue(80);
    field(s)->setCursorPosition(2);
    QTest::keyClicks(field(s), "a.5");
    EXPECT_EQ(field(s)->text(), "805");  // only the digit got through
    QTest::keyClick(field(s), Qt::Key_Return);
    EXPECT_EQ(s.value(), 500);
}

// Random finished edits: the value stays finite and in range, and the signal comes exactly when
// the value moves, carrying the new value.
TEST(StepperInput, FuzzedEditsKeepTheValueInRange) {
    const QString alphabet = QStringLiteral("0123456789,.,. -+eE$%()x");
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, 24);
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
        const int n = (round % 300 == 0) ? 10 * 1024 : length(rng);
        for (int k = 0; k < n; ++k) text += alphabet[pick(rng)];
        const double d_before = d.value();
        const int d_signals = int(d_spy.count());
        finish_with(d, text);
        ASSERT_TRUE(std::isfinite(d.value())) << text.left(40).toStdString();
        ASSERT_GE(d.value(), -1.0);
        ASSERT_LE(d.value(), 50000.0);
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
    layout->addWidget(s);
    host.resize(240, 60);
    host.show();
    for (QPushButton* b : {minus(*s), plus(*s)}) {
        EXPECT_EQ(b->size(), QSize(28, 32)) << b->objectName().toStdString();
        const QImage img = b->grab().toImage();
        const QRgb ground = img.pixel(1, 1);
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) > qGray(ground) + 60) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << b->objectName().toStdString();
        EXPECT_NEAR(ink.center().x(), img.width() / 2, 3) << b->objectName().toStdString();
        EXPECT_NEAR(ink.center().y(), img.height() / 2, 3) << b->objectName().toStdString();
    }
}

// Leaving the field with text it cannot finish shows the value in use again.
TEST(StepperInput, LeavingWithUnfinishableTextShowsTheValueAgain) {
    struct Case {
        const char* text;
        const char* shown_after;
    };
    const Case cases[] = {
        {"1,234,567", "$ 50000.00"},
        {"-", "$ 50000.00"},
        {"+,", "$ 50000.00"},
    };
    for (const auto& c : cases) {
        DoubleStepperInput s;
        s.setRange(0, 100000);
        s.setPrefix("$ ");
        s.setValue(50000);
        QSignalSpy spy(&s, qOverload<double>(&DoubleStepperInput::valueChanged));
        field(s)->setText(c.text);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field(s), &leave);
        EXPECT_EQ(field(s)->text().toStdString(), c.shown_after) << c.text;
        EXPECT_EQ(s.value(), 50000.0) << c.text;
        EXPECT_EQ(spy.count(), 0) << c.text;
    }
}
