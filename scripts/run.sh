#!/usr/bin/env bash
# Builds Pale Lumen Vista in Release, installs the bundled frames for the user when the user has
# none, and starts it.
# With no display (a headless machine) it starts a virtual X desktop, runs the program there for a
# few seconds, saves a screenshot of the screen to build/screenshot.png and stops; a user who has
# no picture yet gets the sample landscape imported first, so that the frame shows a photograph.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build
cmake --preset release >/dev/null
# "program" is the executable with what it needs at run time, without the tests and benchmarks.
cmake --build --preset release -j "$(nproc)" --target program

program=build/release/src/app/PaleLumenVista

# As an installer would: when the user's Frames folder holds no frame package, the bundled frames
# are installed there. The program itself only reads that folder.
frames="${XDG_DATA_HOME:-$HOME/.local/share}/Corvantix/Pale Lumen Vista/Frames"
if ! ls "$frames"/*.plv >/dev/null 2>&1; then
  build/release/tools/plv/plv install build/release/assets/frames/*.plv
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" "$@"
fi

# A fresh user's frame would show an empty opening: import the sample landscape (drawn by
# assets/framegen) as a "Browse..." would.
picture="${XDG_DATA_HOME:-$HOME/.local/share}/Corvantix/Pale Lumen Vista/Images/y01p0001.jpg"
if [ ! -e "$picture" ]; then
  build/release/tools/plv/plv import build/release/assets/sample-photo.png >/dev/null
fi

# shellcheck source=scripts/desktop.sh
. scripts/desktop.sh
trap desktop_stop EXIT
desktop_start 1024x768
"$program" "$@" &
program_pid=$!
# Wait for the main window (its class is "Pale Lumen Vista"), then let it run a few seconds.
for _ in $(seq 200); do
  xwininfo -root -tree 2>/dev/null | grep -q '("PaleLumenVista" "Pale Lumen Vista")' && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
sleep "${PLV_RUN_SECONDS:-3}"
shot=$PWD/build/screenshot.png
import -window root "$shot"
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
echo "No display here: the program ran on a virtual screen; its screenshot is $shot"
