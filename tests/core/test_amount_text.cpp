// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "core/portfolio/quick_optimization.h"
#include "core/support/amount_text.h"
#include "core/support/number_format.h"

using namespace velmora;

namespace {

constexpr auto EN = NumberConvention::English;
constexpr auto DE = NumberConvention::German;
const QString NBSP = QString(QChar(0x00A0));
const QString NNBSP = QString(QChar(0x202F));

struct Row {
    QString text;
    std::optional<double> english;  // nothing: refused
    std::optional<double> german;
};

std::string show(const QString& s) { return s.left(60).toStdString(); }

}  // namespace

// What people type, read the same way by every field and by the command line.
TEST(AmountText, TypedAmountsInBothLanguages) {
    const QString big = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    const Row rows[] = {
        // Plain numbers read the same in both languages.
        {"10000", 10000, 10000},
        {"  25000 ", 25000, 25000},
        {"+3", 3, 3},
        {"-5", -5, -5},
        {QString(QChar(0x2212)) + "5", -5, -5},  // the typographic minus
        {"0", 0, 0},
        // The language decides what one mark means.
        {"10,000", 10000, 10.0},
        {"10.000", 10.0, 10000},
        {"50,000", 50000, 50.0},
        {"50.000", 50.0, 50000},
        {"10000.50", 10000.5, 10000.5},  // a mark before two digits is a decimal mark in either
        {"10000,50", std::nullopt, 10000.5},  // a comma only groups in English
        {"1,5", std::nullopt, 1.5},
        {"1.5", 1.5, 1.5},
        {"0,500", std::nullopt, 0.5},  // a leading 0 never starts a thousands group
        {"0.500", 0.5, 0.5},
        {"1234,567", std::nullopt, 1234.567},  // a leading group of four digits is no group
        // Grouping only in whole groups of three; a mark of the other language is no decimal mark.
        {"1,0000", std::nullopt, 1.0},
        {"2,5", std::nullopt, 2.5},
        {"25,00", std::nullopt, 25.0},
        {"25.000,50", std::nullopt, 25000.5},
        {"1,234.5", 1234.5, std::nullopt},
        {"1.0000", 1.0, 1.0},  // a point that groups nothing is a decimal point, as written in both
        // Both marks: the language's decimal mark last.
        {"10,000.50", 10000.5, std::nullopt},
        {"10.000,50", std::nullopt, 10000.5},
        {"1,234,567.8", 1234567.8, std::nullopt},
        {"1.234.567,8", std::nullopt, 1234567.8},
        // One mark several times groups thousands.
        {"1,234,567", 1234567, std::nullopt},
        {"1.234.567", std::nullopt, 1234567},
        // Spaces group thousands only.
        {"1 234 567", 1234567, 1234567},
        {"1" + NBSP + "234,5", std::nullopt, 1234.5},
        {"1" + NNBSP + "234.5", 1234.5, 1234.5},
        // A dollar sign before or after, with or without a space, also around a sign.
        {"$ 10,000", 10000, 10.0},
        {"$10.000", 10.0, 10000},
        {"10.000 $", 10.0, 10000},
        {"-$5", -5, -5},
        {"$ -5", -5, -5},
        {".5", 0.5, 0.5},
        {"5.", 5, 5},
        // Refused whole: nothing is dropped to make a number of it.
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"$", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
        {"1e12", std::nullopt, std::nullopt},
        {"1E5", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"5-", std::nullopt, std::nullopt},
        {"--5", std::nullopt, std::nullopt},
        {"$$5", std::nullopt, std::nullopt},
        {"$5$", std::nullopt, std::nullopt},
        {"5 $ 0", std::nullopt, std::nullopt},
        {"1.2.3,4.5", std::nullopt, std::nullopt},
        {"1,23,456", std::nullopt, std::nullopt},  // groups of three only
        {"12 34", std::nullopt, std::nullopt},
        {"1,,000", std::nullopt, std::nullopt},
        {"1,000.5.5", std::nullopt, std::nullopt},
        {"1.5,000", std::nullopt, std::nullopt},  // a thousands mark after the decimal mark
        {"1\t5", std::nullopt, std::nullopt},
        {"\u0661\u0662", std::nullopt, std::nullopt},  // Arabic-Indic digits
        {"10 000 000 000 $ x", std::nullopt, std::nullopt},
    };
    for (const Row& r : rows) {
        for (const auto& [convention, want] : {std::pair{EN, r.english}, std::pair{DE, r.german}}) {
            const auto got = read_typed_amount(r.text, convention);
            const char* lang = convention == EN ? "en" : "de";
            ASSERT_EQ(got.has_value(), want.has_value()) << show(r.text) << " " << lang;
            if (got) {
                EXPECT_DOUBLE_EQ(got->value, *want) << show(r.text) << " " << lang;
                EXPECT_FALSE(std::signbit(got->value) && got->value == 0.0) << show(r.text);
            }
        }
    }
    const auto huge = read_typed_amount(big, EN);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->value, std::numeric_limits<double>::max());
}

TEST(AmountText, DecimalMarkIsToldApartFromGrouping) {
    struct Case {
        const char* text;
        NumberConvention convention;
        bool decimal;
    };
    const Case cases[] = {{"1,5", DE, true},     {"1.5", DE, true},      {"5.0", EN, true},   {"5,000", EN, false},
                          {"5.000", DE, false}, {"5.000", EN, true},    {"1 000", DE, false}, {"12", EN, false},
                          {"5.", EN, true},     {"1.000,0", DE, true}};
    for (const Case& c : cases) {
        const auto a = read_typed_amount(c.text, c.convention);
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->has_decimal_mark, c.decimal) << c.text;
    }
}

// What the program writes, the same language reads back as the same number.
TEST(AmountText, WrittenAmountsReadBack) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<long long> cents(-99999999999LL, 99999999999LL);
    for (int i = 0; i < 2000; ++i) {
        const double value = double(cents(rng)) / 100.0;
        for (NumberConvention c : {EN, DE})
            for (int decimals : {0, 2}) {
                const double want = round_half_even(value, decimals);
                for (const QString& text :
                     {amount_plain_text(value, decimals, c), amount_grouped_text(value, decimals, c)}) {
                    const auto read = read_typed_amount(text, c);
                    ASSERT_TRUE(read) << show(text);
                    EXPECT_NEAR(read->value, want, 1e-6) << show(text);
                }
            }
    }
    EXPECT_EQ(amount_grouped_text(10000.5, 2, EN), "10,000.50");
    EXPECT_EQ(amount_grouped_text(10000.5, 2, DE), "10.000,50");
    EXPECT_EQ(amount_plain_text(10000.5, 2, DE), "10000,50");
}

TEST(AmountText, RandomTextsNeverEscape) {
    const QString alphabet = QStringLiteral("0123456789,.,. -+eE$%()abc\t") + NBSP + NNBSP;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int n = (i % 1000 == 0) ? 10 * 1024 : length(rng);
        for (int k = 0; k < n; ++k) text += alphabet[pick(rng)];
        for (NumberConvention c : {EN, DE})
            if (const auto a = read_typed_amount(text, c)) {
                ASSERT_TRUE(std::isfinite(a->value)) << show(text);
                // A read text holds no letter: nothing was skipped over.
                for (QChar ch : text) ASSERT_FALSE(ch.isLetter()) << show(text);
            }
    }
}

// The quick capital, the same function for the window's field and `velmora-cli quick --capital`.
TEST(QuickCapital, AcceptedAmountsAndTheReasonsForRefusal) {
    using P = CapitalProblem;
    struct Case {
        const char* text;
        NumberConvention convention;
        std::optional<double> capital;
        std::optional<P> problem;
    };
    const Case cases[] = {
        {"10000", EN, 10000, {}},
        {"10,000", EN, 10000, {}},
        {"10000.50", EN, 10000.5, {}},
        {"$ 10,000", EN, 10000, {}},
        {"10.000", DE, 10000, {}},
        {"10.000,50", DE, 10000.5, {}},
        {"$ 10.000", DE, 10000, {}},
        {"10000.50", DE, 10000.5, {}},
        {"10,000,000", EN, 10000000, {}},
        {"0.01", EN, 0.01, {}},
        {"", EN, {}, P::Empty},
        {"  ", DE, {}, P::Empty},
        {"-5", EN, {}, P::NotPositive},
        {"0", EN, {}, P::NotPositive},
        {"$ 0,00", DE, {}, P::NotPositive},
        {"abc", EN, {}, P::NotANumber},
        {"1e12", EN, {}, P::NotANumber},
        {"10000.50x", DE, {}, P::NotANumber},
        // Never reinterpreted: $1, $2.50 and $25 were read from these in English.
        {"1,0000", EN, {}, P::NotANumber},
        {"2,5", EN, {}, P::NotANumber},
        {"25,00", EN, {}, P::NotANumber},
        {"25.000,50", EN, {}, P::NotANumber},
        {"25.000,50", DE, 25000.5, {}},
        {"99999999999", EN, {}, P::AboveMaximum},
        {"10,000,000.01", EN, {}, P::AboveMaximum},
    };
    for (const Case& c : cases) {
        const CapitalReading r = read_quick_capital(c.text, c.convention);
        EXPECT_EQ(r.capital.has_value(), c.capital.has_value()) << c.text;
        if (r.capital && c.capital) {
            EXPECT_DOUBLE_EQ(*r.capital, *c.capital) << c.text;
        }
        EXPECT_EQ(r.problem, c.problem) << c.text;
    }
}
