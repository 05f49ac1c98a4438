// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>

#include "core/support/number_format.h"

using namespace velmora;

// Pins down how numbers become text: rounding decided by the stored binary value with exact halves
// going to the even digit, fixed and short forms, and the swap of marks for German readers. The
// formatters produce English text first, and in_convention then rewrites the finished string. The
// last test switches the C library to a German locale to show that none of this follows the
// process locale.
TEST(NumberFormat, RoundHalfEvenWorksOnTheBinaryValue) {
    struct Case {
        double in;
        int places;
        double out;
    };
    const Case cases[] = {
        {0.125, 2, 0.12},   // exact half -> even
        {0.375, 2, 0.38},   // exact half -> even
        {2.675, 2, 2.67},   // binary value lies below the half
        {1.005, 2, 1.0},    // likewise
        {2.5, 0, 2.0},      {3.5, 0, 4.0}, {-0.125, 2, -0.12},
        {0.12345678, 4, 0.1235},
    };
    // EXPECT_EQ allows no tolerance, so the result has to be the very double that the decimal
    // literal gives; an error in the last bit fails the case.
    for (const auto& c : cases) EXPECT_EQ(round_half_even(c.in, c.places), c.out) << c.in << " @" << c.places;
}

TEST(NumberFormat, FixedAndShortForms) {
    EXPECT_EQ(format_fixed(12345.678, 2, true), "12,345.68");
    EXPECT_EQ(format_fixed(12345.675, 2, true), "12,345.67");  // stored just below the half
    EXPECT_EQ(format_fixed(-1234567.0, 0, true), "-1,234,567");
    EXPECT_EQ(format_fixed(999.0, 1, true), "999.0");
    EXPECT_EQ(format_fixed(0.125, 2), "0.12");
    EXPECT_EQ(format_short(60.0), "60.0");
    EXPECT_EQ(format_short(152.5), "152.5");
    // The short form keeps the digits needed to read the same double back. 0.1 + 0.2 is not the
    // double nearest to 0.3, so all 17 digits appear.
    EXPECT_EQ(format_short(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(format_short(100000.0), "100000.0");
    EXPECT_EQ(format_short(1e7), "10000000.0");
    EXPECT_EQ(format_short(-0.0001), "-0.0001");
    // Among the values here 1e7 and -0.0001 stay in plain digits, while 1e-5 and 1e16 take an
    // exponent of two digits.
    EXPECT_EQ(format_short(1e-5), "1e-05");
    EXPECT_EQ(format_short(1e16), "1e+16");
    EXPECT_EQ(format_short(0.0), "0.0");
}

TEST(NumberFormat, GermanConventionSwapsTheMarksOfEveryForm) {
    const struct {
        std::string english;
        const char* german;
    } cases[] = {
        {format_fixed(12345.678, 2, true), "12.345,68"}, {format_fixed(-1234567.0, 0, true), "-1.234.567"},
        {format_fixed(0.125, 2), "0,12"},                {format_short(-0.05), "-0,05"},
        {format_shortest(150.0), "150"},                 {format_shortest(152.5), "152,5"},
        {format_short(1e-5), "1e-05"},                   {"nan", "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(in_convention(c.english, NumberConvention::German), c.german) << c.english;
        // English is the form the text already has, so it must come back unchanged.
        EXPECT_EQ(in_convention(c.english, NumberConvention::English), c.english);
    }
}

// Qt adopts the user's locale at start-up; a German one must not turn "." into ",".
TEST(NumberFormat, IgnoresTheProcessLocale) {
    QTemporaryDir dir;
    const QString target = dir.path() + "/de_DE.UTF-8";
    // A negative result means that localedef did not start or crashed. A positive exit code is let
    // through as long as the locale was written.
    if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", target}) < 0 || !QFileInfo::exists(target))
        GTEST_SKIP() << "localedef cannot build a German locale here";
    // The C library looks for locales in LOCPATH, so it has to be set before setlocale asks for
    // the new one.
    qputenv("LOCPATH", dir.path().toUtf8());
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "German locale not loadable";
    char probe[16];
    // Proves that the German locale is in force; without this the expectations below could pass
    // with nothing switched.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the C library does switch ...
    EXPECT_EQ(format_fixed(1234.5, 1, true), "1,234.5");  // ... our formatting does not
    EXPECT_EQ(format_fixed(0.125, 2), "0.12");
    EXPECT_EQ(round_half_even(2.675, 2), 2.67);
    // 0.15 is stored slightly below the half, so it goes down to 0.1 and not to the even digit
    // 0.2.
    EXPECT_EQ(round_half_even(0.15, 1), 0.1);
    EXPECT_EQ(format_short(152.5), "152.5");
    // The locale belongs to the whole process, so it goes back to "C" for the tests that run after
    // this one.
    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");
}
