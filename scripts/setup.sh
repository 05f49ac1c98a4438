#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project builds and tests with. Safe to run again:
# it only calls apt-get when something is missing.
#   setup.sh                 build and test dependencies
#   setup.sh --screenshots   also what scripts/screenshots.sh drives the window with
#   setup.sh --package       also what scripts/package.sh builds and checks the Debian package with
set -euo pipefail

# desktop-file-utils and appstream validate the installed desktop entry and metadata in a test.
# qt6-base-dev brings Qt's SQL module; libqt6sql6-sqlite is its SQLite driver (the history database).
PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-translations-l10n libqcustomplot-dev libqcustomplot2.1-qt6
  libqt6sql6-sqlite
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-color-emoji xvfb xauth
  desktop-file-utils appstream
)
if [ "${1:-}" = "--screenshots" ]; then
  PACKAGES+=(dbus-x11 at-spi2-core python3-pyatspi xdotool imagemagick)
fi
# help2man makes the manual pages from the programs' --help, lintian checks the package as Debian
# would, and man-db's man reads the pages in the install tests.
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=(dpkg-dev file help2man lintian man-db)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all build dependencies present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
