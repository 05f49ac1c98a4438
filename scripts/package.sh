#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into build/: velmora_<version>_<architecture>.deb, with the
# programs in /usr/bin, their files in /usr/share/velmora and a menu entry. Install it with
#   sudo apt-get install ./build/velmora_*.deb      and remove it with   sudo apt-get remove velmora
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --package
"$root/scripts/build.sh"
cd "$root/build"
rm -f velmora_*.deb
cpack -G DEB
ls -l "$root"/build/velmora_*.deb
