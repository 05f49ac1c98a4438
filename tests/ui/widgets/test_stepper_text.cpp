// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ui/widgets/stepper_text.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

using Kind = StepperReading::Kind;
// The reader takes its notation as an argument, so these tests need no application language and
// leave none behind.
constexpr auto EN = NumberConvention::English;
constexpr auto DE = NumberConvention::German;

// Cuts the text for failure messages, as the fuzz test feeds texts of 10240 characters.
std::string show(const QString& s) { return s.left(60).toStdString(); }

}  // namespace

// A stepper reads what was typed whole, in the notation of the language shown, and says why it
// refuses what it does not read; the number itself is not yet clamped.
TEST(StepperText, FinishedTextsReadWholeOrAreRefused) {
    struct Case {
        QString text;
        QString prefix;
        QString suffix;
        // Selects the whole-number rules, under which a readable decimal gives Fraction instead of
        // Number.
        bool whole;
        NumberConvention convention;
        Kind kind;
        // Compared only for Number and Fraction; the 0 in the other rows is a filler.
        double value;
    };
    // Grouping needs full groups of three: in a German whole-number field "1.000" is 1000, but
    // "1.5" cannot be grouped and is read as the fraction 1.5. In English "1.000" is a Fraction
    // although its value is 1, because the decimal mark itself decides, not the digits after it.
    const Case cases[] = {
        // Amount fields.
        {"$ 50,000", "$ ", "", false, EN, Kind::Number, 50000},
        {"$ 50.000", "$ ", "", false, DE, Kind::Number, 50000},
        {"50,000", "$ ", "", false, DE, Kind::Number, 50},
        {"$ 60.000,50", "$ ", "", false, DE, Kind::Number, 60000.5},
        {"$ 60.000,50", "$ ", "", false, EN, Kind::NotANumber, 0},  // German notation in English
        {"$ 1,234.56", "$ ", "", false, EN, Kind::Number, 1234.56},
        {"$50000", "$ ", "", false, EN, Kind::Number, 50000},  // the prefix without its space
        {"1,5", "", "", false, EN, Kind::NotANumber, 0},  // a comma only groups in English
        {"1,5", "", "", false, DE, Kind::Number, 1.5},
        {"-0,4", "", "", false, DE, Kind::Number, -0.4},
        {"10 %", "", " %", false, EN, Kind::Number, 10},
        {"10%", "", " %", false, EN, Kind::Number, 10},
        {"0.70 (50%)", "", " (50%)", false, EN, Kind::Number, 0.7},
        {"", "$ ", "", false, EN, Kind::Empty, 0},
        {"$ ", "$ ", "", false, EN, Kind::Empty, 0},
        {"  ", "", " %", false, EN, Kind::Empty, 0},
        {"abc", "", "", false, EN, Kind::NotANumber, 0},
        {"1e5", "", "", false, EN, Kind::NotANumber, 0},
        {"5$ 0", "$ ", "", false, EN, Kind::NotANumber, 0},  // the prefix only counts where it belongs
        {"0.70 (50%", "", " (50%)", false, EN, Kind::NotANumber, 0},
        {"1,2,3", "", "", false, EN, Kind::NotANumber, 0},
        // Whole-number fields: a decimal mark is refused, not dropped.
        {"1000", "", "", true, EN, Kind::Number, 1000},
        {"1,000", "", "", true, EN, Kind::Number, 1000},
        {"1.000", "", "", true, DE, Kind::Number, 1000},
        {"-12", "", "", true, EN, Kind::Number, -12},
        {"1,5", "", "", true, EN, Kind::NotANumber, 0},
        {"1.5", "", "", true, EN, Kind::Fraction, 1.5},
        {"1,5", "", "", true, DE, Kind::Fraction, 1.5},
        {"1.5", "", "", true, DE, Kind::Fraction, 1.5},
        {"1.000", "", "", true, EN, Kind::Fraction, 1},
        {"5.0", "", "", true, EN, Kind::Fraction, 5},
        {"12x", "", "", true, EN, Kind::NotANumber, 0},
    };
    for (const Case& c : cases) {
        const StepperReading r = read_stepper_text(c.text, c.prefix, c.suffix, c.whole, c.convention);
        const std::string where = show(c.text) + (c.whole ? " whole " : " real ") + (c.convention == EN ? "en" : "de");
        EXPECT_EQ(r.kind, c.kind) << where;
        // Fraction carries its value as well, so a caller can tell 1.5 from text that is no number
        // at all.
        if (r.kind == Kind::Number || r.kind == Kind::Fraction) {
            EXPECT_DOUBLE_EQ(r.value, c.value) << where;
        }
    }
}

TEST(StepperText, QuotesOfTypedTextStayShort) {
    // Outer spaces go, but the comma stays as typed: the quote shows the user's own text, not a
    // normalised number.
    EXPECT_EQ(quoted_typed_text("  1,5 "), "1,5");
    const QString long_text(500, QLatin1Char('9'));
    // 500 digits must shrink to fewer than 30 characters, the closing ellipsis U+2026 included, so
    // that a notice stays readable.
    const QString quoted = quoted_typed_text(long_text);
    EXPECT_LT(quoted.size(), 30);
    EXPECT_TRUE(quoted.endsWith(QChar(0x2026)));
}

// Random texts: a number read from a field is always finite.
TEST(StepperText, FuzzedTextsNeverEscape) {
    const QString alphabet = QStringLiteral("0123456789,.,. -+eE$%()abc\t");
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // Every 500th text is 10240 characters long, which makes 40 long ones among the 20000; the
        // rest have 0 to 40.
        const int n = (i % 500 == 0) ? 10 * 1024 : length(rng);
        for (int k = 0; k < n; ++k) text += alphabet[pick(rng)];
        // The same text goes through both rule sets, and the notation alternates with i, so both
        // languages are covered as well.
        for (bool whole : {false, true}) {
            const StepperReading r = read_stepper_text(text, "$ ", " (50%)", whole, i % 2 ? EN : DE);
            // The reader does not clamp, so nothing after it would hide an infinity. Digits beyond
            // the range of a double, about 1.8e308, must not come back as a Number.
            if (r.kind == Kind::Number) {
                ASSERT_TRUE(std::isfinite(r.value)) << show(text);
            }
        }
    }
}
