#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of the four pages with results at the opening size, top and end, in English and German,
# into docs/screenshots/.
#   scripts/screenshots.sh [BUILD_DIR]      (default build/; builds the window first if missing)
# Runs the real window in a virtual display with its own session and accessibility buses and
# drives it by the texts on screen (scripts/screenshots.py). Re-run it after a change of the look.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="$root/docs/screenshots"

"$root/scripts/setup.sh" --screenshots
[ -x "$build/bin/velmora" ] || "$root/scripts/build.sh"
mkdir -p "$out"

# A display number nobody uses (other sessions may run their own virtual displays), and only
# once its server takes connections.
xvfb=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null || true' EXIT
for n in $(seq $((100 + $$ % 100)) 399); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1600x1100x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb" 2>/dev/null; then
    display=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  xvfb=""
done
[ -n "$xvfb" ] || { echo "screenshots: no virtual display could be started" >&2; exit 1; }

for language in en de; do
  DISPLAY="$display" dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus=$!
    sleep 1
    /usr/bin/python3 "$1" "$2" "$3" "$4"
    rc=$?
    kill $bus 2>/dev/null
    exit $rc' _ "$root/scripts/screenshots.py" "$build/bin/velmora" "$out" "$language"
done
