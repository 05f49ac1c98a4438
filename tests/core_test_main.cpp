// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "test_support.h"

// Sets up the test environment before the Qt application, then runs the GoogleTest cases.
int main(int argc, char** argv) {
    velmora::test::init_test_environment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
