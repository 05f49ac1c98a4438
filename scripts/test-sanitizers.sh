#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything in Debug with AddressSanitizer, UndefinedBehaviorSanitizer, the standard
# library's assertions and Qt's (the Q_ASSERTs of Qt's headers, compiled into our code; Debug
# has them anyway, QT_FORCE_ASSERTS keeps them should the build type change) into ./build-asan,
# and runs the whole test suite under them headless.
# Any report (memory error, undefined behaviour, leak, failed assertion) fails a test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Test discovery runs the test programs while building, so the options apply from here on.
# Qt's libraries have no frame pointers: the slow unwinder gives leak reports whole stacks,
# which the narrow suppressions in lsan.supp need.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON -DVELMORA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize -D_GLIBCXX_ASSERTIONS -DQT_FORCE_ASSERTS" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
cmake --build "$root/build-asan" -j"$(nproc)"
cd "$root/build-asan"
ctest --output-on-failure -j"$(nproc)" --timeout 1200
