#!/usr/bin/env bash
# Pictures of the three pages with results, in English and German, into docs/screenshots/.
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

display=":$((100 + $$ % 100))"
Xvfb "$display" -screen 0 1600x1100x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1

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
