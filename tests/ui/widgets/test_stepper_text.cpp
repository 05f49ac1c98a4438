#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/support/number_format.h"
#include "ui/widgets/stepper_text.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

const QString NBSP = QString(QChar(0x00A0));
const QString NNBSP = QString(QChar(0x202F));
constexpr double MINIMUM = -5.0;
constexpr double CURRENT = 7.25;

std::string show(const QString& s) { return s.left(60).toStdString(); }

}  // namespace

TEST(StepperText, RealTextsReadTolerantlyAndFallBackOnGarbage) {
    struct Case {
        QString text;
        QString prefix;
        QString suffix;
        double want;
    };
    const QString big = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    const QString tiny = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
    QString paste;
    while (paste.size() < 10 * 1024) paste += QStringLiteral("1,2,3 ");
    const Case cases[] = {
        {"1,234.56", "", "", 1234.56},
        {"1.234,56", "", "", 1234.56},
        {"1,5", "", "", 1.5},
        {"1 234,5", "", "", 1234.5},
        {"1" + NBSP + "234,5", "", "", 1234.5},
        {"1" + NNBSP + "234,5", "", "", 1234.5},
        {"1,234,567", "", "", CURRENT},  // reads as 1.234.567
        {"1.234.567,8", "", "", 1234567.8},
        {"", "", "", MINIMUM},
        {"   ", "", "", MINIMUM},
        {"$ ", "$ ", "", MINIMUM},  // only the prefix left
        {"abc", "", "", CURRENT},
        {"  5 ", "", "", 5.0},
        {"+3.5", "", "", 3.5},
        {".5", "", "", 0.5},
        {"5.", "", "", 5.0},
        {"-", "", "", CURRENT},
        {".", "", "", CURRENT},
        {"1.2.3", "", "", CURRENT},
        {"--1", "", "", CURRENT},
        {"1-", "", "", CURRENT},
        {"1e999", "", "", CURRENT},  // no exponent form
        {"1e5", "", "", CURRENT},
        {"inf", "", "", CURRENT},
        {"nan", "", "", CURRENT},
        {"1\t5", "", "", CURRENT},
        {"\u0661\u0662", "", "", CURRENT},  // Arabic-Indic digits are not ASCII digits
        {"$ 60.000,50", "$ ", "", 60000.5},
        {"$ 50000.00", "$ ", "", 50000.0},
        {"5$ 0", "$ ", "", 50.0},  // the prefix is removed wherever it stands
        {"$$ 5", "$ ", "", CURRENT},
        {"0.70 (50%)", "", " (50%)", 0.70},
        {"0.70 (50%", "", " (50%)", CURRENT},
        {big, "", "", std::numeric_limits<double>::max()},
        {"-" + big, "", "", -std::numeric_limits<double>::max()},
        {tiny, "", "", 0.0},
        {paste, "", "", CURRENT},
    };
    for (const auto& c : cases) {
        const double got = parse_stepper_double(c.text, c.prefix, c.suffix, MINIMUM, CURRENT);
        EXPECT_DOUBLE_EQ(got, c.want) << show(c.text) << " prefix '" << show(c.prefix) << "'";
    }
}

TEST(StepperText, NegativeZeroReadsAsPlainZero) {
    for (const char* text : {"-0", "-0.00", "-0,0", "-.0"}) {
        const auto v = read_decimal_text(QString::fromLatin1(text));
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_EQ(*v, 0.0) << text;
        EXPECT_FALSE(std::signbit(*v)) << text;
    }
}

TEST(StepperText, IntegerTextsAcceptOnlySignedDigits) {
    struct Case {
        QString text;
        QString prefix;
        long long want;
    };
    constexpr long long MIN = -5;
    constexpr long long CUR = 7;
    constexpr long long LL_MAX = std::numeric_limits<long long>::max();
    const Case cases[] = {
        {"", "", MIN},
        {"  ", "", MIN},
        {"  5 ", "", 5},
        {"-0", "", 0},
        {"+12", "", 12},
        {"-12", "", -12},
        {"5.0", "", CUR},
        {"1,2,3", "", CUR},
        {"1 000", "", CUR},
        {"abc", "", CUR},
        {"1e999", "", CUR},
        {"-", "", CUR},
        {"+-3", "", CUR},
        {"99999999999999999999999", "", LL_MAX},
        {"-99999999999999999999999", "", -LL_MAX},
        {"# 12", "# ", 12},
        {QString(10 * 1024, QLatin1Char('9')), "", LL_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_stepper_int(c.text, c.prefix, "", MIN, CUR), c.want) << show(c.text);
}

TEST(StepperText, FieldAcceptsWhatTheStepperReadsAndRefusesStrayCharacters) {
    using S = StepperTextState;
    const StepperTextRule real{false, 999999.99, 4};
    const StepperTextRule whole{true, 999999.0, 0};
    struct Case {
        QString text;
        QString prefix;
        StepperTextRule rule;
        S want;
    };
    const Case cases[] = {
        {"", "", real, S::Acceptable},
        {"$ ", "$ ", real, S::Acceptable},
        {"$ 50000.00", "$ ", real, S::Acceptable},  // the affixes do not block Return
        {"$ 60.000,50", "$ ", real, S::Acceptable},
        {"1,5", "", real, S::Acceptable},
        {"1 234,5", "", real, S::Acceptable},
        {"0.1234", "", real, S::Acceptable},
        {"0.12345", "", real, S::Invalid},  // more than four decimals
        {"999999.99", "", real, S::Acceptable},
        {"1000000", "", real, S::Invalid},
        {"-", "", real, S::Intermediate},
        {"1,234,567", "", real, S::Intermediate},
        {"$50000", "$ ", real, S::Invalid},  // half a prefix
        {"1e5", "", real, S::Invalid},
        {"abc", "", real, S::Invalid},
        {"5-", "", real, S::Invalid},
        {"42", "", whole, S::Acceptable},
        {"-42", "", whole, S::Acceptable},
        {"+", "", whole, S::Intermediate},
        {"5.0", "", whole, S::Invalid},
        {"1 000", "", whole, S::Invalid},
        {"1000000", "", whole, S::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepper_text_state(c.text, c.prefix, "", c.rule), c.want)
            << show(c.text) << " integer " << c.rule.integer;
}

// Numbers written the ways traders write them must read back as the number written.
TEST(StepperText, NumbersWrittenInEitherConventionReadBack) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<long long> cents(-99999999, 99999999);
    for (int i = 0; i < 2000; ++i) {
        const long long c = cents(rng);
        const double value = double(c) / 100.0;
        const std::string english = format_fixed(value, 2, true);  // "-123,456.78"
        QString german = QString::fromStdString(english);
        german.replace(',', '#').replace('.', ',').replace('#', '.');  // "-123.456,78"
        QString spaced = QString::fromStdString(english);
        spaced.replace(',', NNBSP).replace('.', ',');  // "-123 456,78"
        for (const QString& text : {QString::fromStdString(english), german, spaced}) {
            const auto read = read_decimal_text(text);
            ASSERT_TRUE(read.has_value()) << show(text);
            EXPECT_NEAR(*read, value, 1e-9) << show(text);
        }
    }
}

// Random texts: the parser always answers with a finite number, and the field never calls a
// text acceptable that the stepper would not read.
TEST(StepperText, FuzzedTextsNeverEscape) {
    const QString alphabet = QStringLiteral("0123456789,.,. -+eE$%()abc\t") + NBSP + NNBSP;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    const StepperTextRule real{false, 999999.99, 4};
    const StepperTextRule whole{true, 999999.0, 0};
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int n = (i % 500 == 0) ? 10 * 1024 : length(rng);
        for (int k = 0; k < n; ++k) text += alphabet[pick(rng)];
        const double d = parse_stepper_double(text, "$ ", " (50%)", MINIMUM, CURRENT);
        ASSERT_TRUE(std::isfinite(d)) << show(text);
        const long long l = parse_stepper_int(text, "$ ", "", -5, 7);
        const QString core = stepper_core_text(text, "$ ", " (50%)");
        if (!core.isEmpty() && !read_decimal_text(core)) {
            EXPECT_EQ(d, CURRENT) << show(text);
        }
        if (stepper_text_state(text, "$ ", " (50%)", real) == StepperTextState::Acceptable && !core.isEmpty()) {
            EXPECT_TRUE(read_decimal_text(core).has_value()) << show(text);
        }
        const QString int_core = stepper_core_text(text, "$ ", "");
        if (stepper_text_state(text, "$ ", "", whole) == StepperTextState::Acceptable && !int_core.isEmpty()) {
            EXPECT_TRUE(read_integer_text(int_core).has_value()) << show(text);
        }
        if (!int_core.isEmpty() && !read_integer_text(int_core)) {
            EXPECT_EQ(l, 7) << show(text);
        }
    }
}
