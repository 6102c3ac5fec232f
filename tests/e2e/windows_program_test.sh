#!/usr/bin/env bash
# The Windows program under Wine on a virtual X desktop, end to end:
#   WINEPREFIX=PREFIX windows_program_test.sh PACKAGE-FOLDER
# PACKAGE-FOLDER is the unzipped Windows package (scripts/windows.sh makes it and the prefix).
# The Linux build's plv and window_probe say what the window must look like.
#
# A frame installed with "SHP" + path stands at the top right of the screen with the outline's
# shape, "U", "Q", "T" and "ProgramLocation" are in the registry, and a second start replaces
# the first instance.
set -euo pipefail

package=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
plv=$source_dir/build/release/tools/plv/plv
probe=$source_dir/build/release/tests/e2e/window_probe
: "${WINEPREFIX:?WINEPREFIX names the prefix made by scripts/windows.sh}"
# shellcheck source=scripts/desktop.sh
. "$source_dir/scripts/desktop.sh"

work=$(mktemp -d)
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL (Windows program): $*" >&2
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; tail -n 20 "$f"; } >&2; done
  exit 1
}

start() {  # start NAME [ARGUMENT]: the program under Wine, its output in $work/NAME.err; sets $pid
  wine "$package/PaleLumenVista.exe" "${@:2}" >"$work/$1.err" 2>&1 &
  pid=$!
  started+=("$pid")
}

# Wine names the X windows of a program after its executable.
visible_main_window() { xdotool search --onlyvisible --classname '^palelumenvista\.exe$' 2>/dev/null | head -n1; }
visible_window_count() { xdotool search --onlyvisible --classname '^palelumenvista\.exe$' 2>/dev/null | grep -c . || true; }
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^  Width:/ {w = $NF} /^  Height:/ {h = $NF} END {print w "x" h "+" x "+" y}'
}
main_window_at() { local w; w=$(visible_main_window) && [ -n "$w" ] && [ "$(geometry_of "$w")" = "$1" ]; }
setting() {  # the text of a value under the settings key, as reg.exe shows it
  wine reg query 'HKCU\SoftWare\Corvantix\Pale Lumen Vista\S' /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_SZ *//p"
}

desktop_start 1024x768

# The frame, installed by the program from the package's Frames folder.
"$plv" render "$package/Frames/Golden-Heart.plv" "$work/heart.pam" --mask "$work/heart.pbm" || fail "plv render failed"
width=$(head -c 100 "$work/heart.pam" | sed -n 's/^WIDTH //p')
height=$(head -c 100 "$work/heart.pam" | sed -n 's/^HEIGHT //p')
left=$((1024 - width - 5))
geometry="${width}x${height}+$left+5"

start first "SHP$(winepath -w "$package/Frames/Golden-Heart.plv")"
first=$pid
wait_for 60 main_window_at "$geometry" || fail "the window is not at $geometry: $(geometry_of "$(visible_main_window)")"

w=$(visible_main_window)
"$probe" shape "$w" "$work/shape.pbm" >"$work/shape.txt" || fail "no shape of window $w"
cmp -s "$work/shape.pbm" "$work/heart.pbm" || fail "the window's shape is not the outline's ($(cat "$work/shape.txt"))"
echo "shape: $(xwininfo -shape -id "$w" | sed -n 's/^ *Window shape extents: *//p'), as the outline"

[ "$(setting U)" = "Golden Heart" ] || fail "U is '$(setting U)'"
[ "$(setting Q)" = "$left" ] && [ "$(setting T)" = 5 ] || fail "stored position $(setting Q),$(setting T)"
[ "$(setting ProgramLocation)" = "$(winepath -w "$package/PaleLumenVista.exe")" ] ||
  fail "ProgramLocation is '$(setting ProgramLocation)'"
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
[ -f "$appdata/Corvantix/Pale Lumen Vista/Frames/Golden-Heart.plv" ] || fail "the package was not installed in $appdata"
echo "registry: U=$(setting U) Q=$(setting Q) T=$(setting T)"

# A second start closes the first (FindWindowA, WM_CLOSE) and takes its place.
start second
second=$pid
wait_for 30 sh -c "! kill -0 $first" || fail "the first instance still runs"
wait_for 60 main_window_at "$geometry" || fail "the second instance shows no window at $geometry"
kill -0 "$second" 2>/dev/null || fail "the second instance ended"
[ "$(visible_window_count)" = 1 ] || fail "$(visible_window_count) windows are shown"
echo "second start: the first instance ended, the second one shows the frame"
echo "PASS (Windows program under Wine)"
