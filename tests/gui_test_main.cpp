// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "test_support.h"
#include "ui/velmora_application.h"

int main(int argc, char** argv) {
    // Sets QT_QPA_PLATFORM=offscreen when unset: test discovery runs this binary at build time.
    velmora::test::init_test_environment();
    velmora::VelmoraApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
