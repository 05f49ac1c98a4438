// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLocale>

#include "ui/widgets/number_text.h"

using namespace velmora::ui;

TEST(NumberText, FormatsIndependentOfTheLocaleWithHalvesToEven) {
    // A default-constructed QLocale copies the process-wide default, which is put back at the end
    // for later tests. German would write 12.345,67 and expose locale-dependent formatting.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case { double value; int places; bool thousands; const char* want; };
    const Case cases[] = {
        {12345.675, 2, true, "12,345.67"},   // the binary value lies below the half
        {2.345, 2, true, "2.35"},            // and this one above
        {0.125, 2, true, "0.12"},            // exact half to even
        {0.375, 2, true, "0.38"},
        {1234567.0, 0, true, "1,234,567"},
        {1234567.0, 0, false, "1234567"},
        {-1234.5, 1, true, "-1,234.5"},
        {-0.001, 2, true, "0.00"},           // no negative zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed_text(c.value, c.places, c.thousands).toStdString(), c.want) << c.value;
    // The minus sign stands after the dollar sign.
    EXPECT_EQ(money_text(-12.5).toStdString(), "$-12.50");
    EXPECT_EQ(money_text(0.0).toStdString(), "$0.00");
    EXPECT_EQ(percent_text(12.345, 1).toStdString(), "12.3%");
    EXPECT_EQ(short_text(60.0).toStdString(), "60.0");
    QLocale::setDefault(saved);
}

// Shares of simulated paths: rounding never shows a certainty that some path contradicts.
TEST(NumberText, ProbabilitiesNeverRoundToACertaintyThePathsDeny) {
    const struct {
        double fraction;
        int places;
        const char* want;
    } cases[] = {
        {1.0, 1, "100.0%"},        // every path
        {0.9999, 1, "> 99.9%"},    // one path in 10,000 loses: rounds to 100.0
        {0.9995, 1, "> 99.9%"},
        {0.9994, 1, "99.9%"},
        {0.0, 1, "0.0%"},
        {0.0001, 1, "< 0.1%"},     // one path in 10,000
        {0.0005, 1, "0.1%"},       // its binary value lies just above the half
        {0.5, 1, "50.0%"},
        {0.99999, 2, "> 99.99%"},
        {0.00004, 2, "< 0.01%"},
    };
    for (const auto& c : cases) EXPECT_EQ(probability_text(c.fraction, c.places).toStdString(), c.want) << c.fraction;
}
