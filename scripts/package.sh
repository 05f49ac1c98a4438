#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a Release build in build-release/:
# build-release/velmora_<version>_<architecture>.deb, with the programs in /usr/bin, their files
# in /usr/share/velmora, a menu entry, the manual pages, the copyright file and the changelog.
# Then lintian checks it as Debian would; any error or warning fails. Install it with
#   sudo apt-get install ./build-release/velmora_*.deb      and remove it with   sudo apt-get remove velmora
# The same build runs the whole test suite with `cd build-release && ctest`, the package's
# lintian check (package.lintian) included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
"$root/scripts/setup.sh" --package
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_WERROR=ON -DVELMORA_PACKAGE_CHECKS=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
rm -f velmora_*.deb
cpack -G DEB
lintian --display-info --fail-on error,warning velmora_*.deb
ls -l "$build"/velmora_*.deb
