#include <gtest/gtest.h>

#include "core/number_format.h"

using namespace velmora;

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
    EXPECT_EQ(format_short(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(format_short(100000.0), "100000.0");
    EXPECT_EQ(format_short(1e7), "10000000.0");
    EXPECT_EQ(format_short(-0.0001), "-0.0001");
    EXPECT_EQ(format_short(1e-5), "1e-05");
    EXPECT_EQ(format_short(1e16), "1e+16");
    EXPECT_EQ(format_short(0.0), "0.0");
}
