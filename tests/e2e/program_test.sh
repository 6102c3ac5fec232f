#!/usr/bin/env bash
# End-to-end tests of the real program on a virtual desktop.
#   PLV_TOOL=plv PLV_PROBE=window_probe PLV_FRAMES_DIR=bundled-frames program_test.sh CASE PROGRAM
# Each case runs in a home folder of its own and, where the system allows it, in a network
# namespace of its own: the single-instance socket of the program lives in the abstract socket
# namespace, so tests running side by side (and a program the developer has open) never meet.
set -euo pipefail

if [ -z "${PLV_E2E_ISOLATED:-}" ]; then
  export PLV_E2E_ISOLATED=1
  if [ "$(id -u)" -eq 0 ]; then isolate=(unshare -n); else isolate=(unshare -rn); fi
  if "${isolate[@]}" true 2>/dev/null; then exec "${isolate[@]}" bash "$0" "$@"; fi
  echo "note: no network namespace here; running without isolation" >&2
fi

test_case=$1
program=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# The frame author's tool, the window probe and the bundled frames, from the build.
plv=${PLV_TOOL:?PLV_TOOL names the plv tool}
probe=${PLV_PROBE:?PLV_PROBE names window_probe}
bundled=${PLV_FRAMES_DIR:?PLV_FRAMES_DIR names the bundled frames}
# shellcheck source=scripts/desktop.sh
. "$source_dir/scripts/desktop.sh"

work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
export XDG_CONFIG_DIRS=$work/etc-xdg XDG_CACHE_HOME=$work/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
store="$XDG_CONFIG_HOME/Corvantix/Pale Lumen Vista/user.reg"
frames_folder="$XDG_DATA_HOME/Corvantix/Pale Lumen Vista/Frames"
started=()

cleanup() {
  local pid
  for pid in "${started[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($test_case): $*" >&2
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
  exit 1
}

wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The picture cases' helpers, from the build: the drag source and the sample photograph.
drag_source=${PLV_DRAG_SOURCE:-}
sample_photo=${PLV_SAMPLE_PHOTO:-}

# start NAME [ENV=VALUE...] [-- ARGUMENTS...]: starts the program, its stderr in $work/NAME.err;
# sets $pid.
start() {
  local name=$1; shift
  local environment=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do environment+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  env "${environment[@]}" "$program" "$@" 2>"$work/$name.err" &
  pid=$!
  started+=("$pid")
}

# install_frames NAME...: installs bundled frames for the user, as the run command does.
install_frames() {
  local name packages=()
  for name in "$@"; do packages+=("$bundled/$name.plv"); done
  "$plv" install "${packages[@]}" >/dev/null || fail "plv install failed"
}

# render PACKAGE NAME: the window plv render composes, $work/NAME.pam and $work/NAME.pbm; sets
# $width and $height.
render() {
  "$plv" render "$1" "$work/$2.pam" --mask "$work/$2.pbm" || fail "plv render $1 failed"
  width=$(head -c 100 "$work/$2.pam" | sed -n 's/^WIDTH //p')
  height=$(head -c 100 "$work/$2.pam" | sed -n 's/^HEIGHT //p')
}

setting() { sed -n "s/^\"$1\"=\"\(.*\)\"\r\{0,1\}\$/\1/p" "$store" 2>/dev/null; }
visible_main_window() { xdotool search --onlyvisible --class '^Pale Lumen Vista$' 2>/dev/null | head -n1; }
geometry_of() {  # WIDTHxHEIGHT+LEFT+TOP of a window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^  Width:/ {w = $NF} /^  Height:/ {h = $NF} END {print w "x" h "+" x "+" y}'
}
main_window_at() { local w; w=$(visible_main_window) && [ -n "$w" ] && [ "$(geometry_of "$w")" = "$1" ]; }

# The window's shape on the X server equals the mask $work/NAME.pbm, pixel for pixel.
expect_shape() {
  local w; w=$(visible_main_window)
  "$probe" shape "$w" "$work/shape.pbm" >"$work/shape.txt" || fail "no shape of window $w"
  cmp -s "$work/shape.pbm" "$work/$1.pbm" || fail "the window's shape is not the outline's ($(cat "$work/shape.txt"))"
  local extents bounds
  extents=$(xwininfo -shape -id "$w" | sed -n 's/^ *Window shape extents: *//p')
  bounds=$(convert "$work/$1.pbm" -format '%@' info:)
  [ "$extents" = "$bounds" ] || fail "shape extents $extents, the outline's bounds $bounds"
}

# The screen shows, where the window is not cut out, exactly the pixels of $work/NAME.pam.
screen_shows() {  # NAME GEOMETRY
  import -window root "$work/shot.png" &&
    convert "$work/shot.png" -crop "$2" +repage -depth 8 "$work/shot.ppm" &&
    "$probe" compare "$work/shot.ppm" "$work/$1.pam" "$work/$1.pbm" >"$work/compare.txt"
}

# pixel X Y of the last screenshot, as #RRGGBB.
pixel() { convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }

main_windows() { xdotool search --class '^Pale Lumen Vista$' 2>/dev/null || true; }
window_count() { main_windows | grep -c . || true; }
has_main_window() { [ "$(window_count)" -ge 1 ]; }
window_of() { local w; for w in $(main_windows); do xprop -id "$w" _NET_WM_PID | grep -q "= $1\$" && echo "$w"; done; }
is_gone() { ! kill -0 "$1" 2>/dev/null; }
exit_code() { local code=0; wait "$1" || code=$?; echo "$code"; }

# Without frames: the message, then the bare window at its design place.
case_main_window() {
  start a PLV_ECHO_MESSAGES=1
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Palelumenvista\$' | grep -q ." || fail "no message box"
  grep -qF 'message box [Palelumenvista]: Frames not found, reinstalling the program may solve this problem.' \
    "$work/a.err" || fail "the box does not say what it should"
  [ -z "$(visible_main_window)" ] || fail "the main window shows before the message is answered"
  local box
  box=$(xdotool search --onlyvisible --name '^Palelumenvista$' | head -n1)
  xdotool windowactivate "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers Return
  wait_for 10 main_window_at 144x137+309+211 || fail "the window is not at its design place: $(geometry_of "$(visible_main_window)")"
  [ ! -e "$frames_folder" ] || fail "the program created the Frames folder"
  local w
  w=$(visible_main_window)
  xprop -id "$w" _NET_WM_STATE | grep -q '_NET_WM_STATE_SKIP_TASKBAR' || fail "the window would be in the taskbar"
  # The window is mapped before its first paint: wait until the screen shows it.
  shows_black_window() { import -window root "$work/shot.png" && [ "$(pixel 309 211)" = '#000000' ]; }
  wait_for 10 shows_black_window || fail "the window never shows black at 309,211"
  for point in 309,211 381,279 452,347; do
    [ "$(pixel "${point%,*}" "${point#*,}")" = '#000000' ] || fail "not black at $point"
  done
  for point in 308,211 453,347; do  # just outside: the desktop
    [ "$(pixel "${point%,*}" "${point#*,}")" != '#000000' ] || fail "black outside the window at $point"
  done
  grep -qF "\"ProgramLocation\"=\"$program\"" "$store" || fail "ProgramLocation is not $program: $(cat "$store")"
}

# A bundled frame installed with "SHP" + path: installed, loaded, placed against the top right
# margins, shaped exactly like its outline, and showing what plv render composes.
case_frame_install() {
  render "$bundled/Golden-Heart.plv" heart
  start a PLV_ECHO_MESSAGES=1 -- "SHP$bundled/Golden-Heart.plv"
  local left=$((1024 - width - 5)) geometry
  geometry="${width}x${height}+$left+5"
  wait_for 15 main_window_at "$geometry" || fail "the window is not at $geometry: $(geometry_of "$(visible_main_window)")"
  [ -f "$frames_folder/Golden-Heart.plv" ] || fail "the package was not installed"
  [ "$(setting U)" = "Golden Heart" ] || fail "U is '$(setting U)'"
  [ "$(setting Q)" = "$left" ] && [ "$(setting T)" = 5 ] || fail "stored position $(setting Q),$(setting T)"
  expect_shape heart
  wait_for 10 screen_shows heart "$geometry" || fail "the screen differs from plv render: $(cat "$work/compare.txt")"
  [ "$(pixel "$left" 5)" = '#3A6EA5' ] || fail "the desktop does not show through the cut top-left corner"
  ! grep -q 'message box' "$work/a.err" || fail "a message: $(cat "$work/a.err")"
}

# A left drag moves the window with the pointer and stores its place.
case_frame_drag() {
  install_frames Dark-Walnut
  render "$bundled/Dark-Walnut.plv" walnut
  start a
  local left=$((1024 - width - 5))
  wait_for 15 main_window_at "${width}x${height}+$left+5" || fail "the window is not where it belongs"
  xdotool mousemove $((left + 30)) 35
  sleep 0.15
  xdotool mousedown 1
  for _ in 1 2 3 4 5; do
    sleep 0.1
    xdotool mousemove_relative -- -60 40
  done
  sleep 0.1
  xdotool mouseup 1
  local geometry="${width}x${height}+$((left - 300))+205"
  wait_for 10 main_window_at "$geometry" || fail "the window is not at $geometry: $(geometry_of "$(visible_main_window)")"
  stored() { [ "$(setting Q)" = $((left - 300)) ] && [ "$(setting T)" = 205 ]; }
  wait_for 5 stored || fail "stored position $(setting Q),$(setting T)"
}

# A right click opens the context menu; choosing another frame there switches shape and size.
case_frame_menu() {
  install_frames Dark-Walnut Golden-Heart
  render "$bundled/Golden-Heart.plv" heart
  local heart_size="${width}x${height}"
  render "$bundled/Dark-Walnut.plv" walnut
  start a
  local left=$((1024 - width - 5))
  wait_for 15 main_window_at "${width}x${height}+$left+5" || fail "Dark Walnut is not shown first"
  local windows_before
  windows_before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)
  xdotool mousemove $((left + 30)) 35 click 3
  menu_open() { [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)" != "$windows_before" ]; }
  wait_for 5 menu_open || fail "no menu opened"
  # Image, Frame, into the Frame menu: Get New Frames, Transparency, Dark Walnut, Golden Heart.
  for key in Down Down Right Down Down Down Return; do
    sleep 0.15
    xdotool key "$key"
  done
  wait_for 15 main_window_at "$heart_size+$left+5" || fail "Golden Heart is not shown: $(geometry_of "$(visible_main_window)")"
  [ "$(setting U)" = "Golden Heart" ] || fail "U is '$(setting U)'"
  expect_shape heart
}

# A stored position that is not a number: the central error handler shows the conversion error,
# the start-up ends there and no frame is loaded.
case_bad_position() {
  install_frames Porthole
  mkdir -p "$(dirname "$store")"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SoftWare\\Corvantix\\Pale Lumen Vista\\S]\r\n"Q"="abc"\r\n' >"$store"
  start a PLV_ECHO_MESSAGES=1
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Palelumenvista\$' | grep -q ." || fail "no message box"
  grep -qF "message box [Palelumenvista]: 'abc' is not a valid integer value." "$work/a.err" ||
    fail "the box does not say what it should: $(cat "$work/a.err")"
  local box
  box=$(xdotool search --onlyvisible --name '^Palelumenvista$' | head -n1)
  xdotool windowactivate "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers Return
  wait_for 10 main_window_at 144x137+309+211 || fail "the window is not at its design place: $(geometry_of "$(visible_main_window)")"
  [ -z "$(setting U)" ] || fail "a frame was loaded: U is '$(setting U)'"
}

# An outline of noise: a shape of tens of thousands of rectangles still arrives whole.
case_noisy_outline() {
  mkdir -p "$work/noisy"
  convert -size 600x400 xc:gray50 +noise Random -colorspace Gray -threshold 50% -type TrueColor "$work/noisy/Fo.png"
  "$plv" pack "$work/noisy" --name Noisy --allow-missing -o "$work/Noisy.plv" >/dev/null 2>&1 || fail "plv pack failed"
  render "$work/Noisy.plv" noisy
  start a -- "SHP$work/Noisy.plv"
  wait_for 15 main_window_at "600x400+$((1024 - 600 - 5))+5" || fail "the noisy window is not shown"
  expect_shape noisy
  local rects
  rects=$(grep -o '^[0-9]*' "$work/shape.txt")
  [ "$rects" -gt 32700 ] || fail "only $rects rectangles: not the case of a large shape"
}

case_two_instances() {
  install_frames Porthole
  start a
  local first=$pid
  wait_for 10 has_main_window || fail "the first instance shows no window"
  start b
  local second=$pid
  wait_for 15 is_gone "$first" || fail "the first instance still runs"
  [ "$(exit_code "$first")" = 0 ] || fail "the first instance did not end normally"
  wait_for 10 sh -c "xdotool search --class '^Pale Lumen Vista\$' | grep -q ." || fail "no window after the second start"
  sleep 0.5
  kill -0 "$second" 2>/dev/null || fail "the second instance is not running"
  [ "$(window_count)" = 1 ] || fail "$(window_count) main windows"
  [ -n "$(window_of "$second")" ] || fail "the window is not the second instance's"
}

# An older instance still waiting in a start-up message box gives way to the newer one.
case_instance_in_message_box() {
  start a PLV_ECHO_MESSAGES=1
  local first=$pid
  wait_for 10 grep -q 'Frames not found' "$work/a.err" || fail "the first instance shows no message"
  install_frames Porthole
  start b
  local second=$pid
  wait_for 15 is_gone "$first" || fail "the first instance still runs"
  [ "$(exit_code "$first")" = 0 ] || fail "the first instance did not end normally"
  wait_for 10 main_window_at_of "$second" || fail "the second instance shows no window"
}
main_window_at_of() { [ -n "$(window_of "$1")" ]; }

case_killed_instance() {
  install_frames Porthole
  start a
  local first=$pid
  wait_for 10 has_main_window || fail "no window"
  kill -9 "$first"
  wait "$first" 2>/dev/null || true
  local t0=$SECONDS
  start b
  local second=$pid
  wait_for 5 sh -c "[ -n \"\$(xdotool search --class '^Pale Lumen Vista\$')\" ]" || fail "a killed instance blocks the start"
  [ $((SECONDS - t0)) -le 4 ] || fail "the start took $((SECONDS - t0)) s"
  kill -0 "$second" || fail "the new instance is not running"
}

case_no_data_folder() {
  mkdir -p "$work/blocked" && echo "a file where a folder belongs" >"$work/blocked/share"
  start a XDG_DATA_HOME="$work/blocked/share" PLV_ECHO_MESSAGES=1
  local program_pid=$pid box
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Palelumenvista\$' | grep -q ." || fail "no message box"
  grep -qF 'message box [Palelumenvista]: Cannot establish Roaming Application Data folder!' "$work/a.err" \
    || fail "the box does not say what it should"
  [ "$(window_count)" = 0 ] || fail "a main window exists beside the message"
  box=$(xdotool search --onlyvisible --name '^Palelumenvista$' | head -n1)
  xdotool windowactivate "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers Return
  wait_for 10 is_gone "$program_pid" || fail "the program did not end after the message"
  [ "$(exit_code "$program_pid")" = 1 ] || fail "exit code is not 1"
  [ ! -e "$store" ] || ! grep -q ProgramLocation "$store" || fail "a setting was written"
}

# render_placed PACKAGE NAME: plv render of the stored picture at the stored placement.
render_placed() {
  "$plv" render "$1" "$work/$2.pam" --mask "$work/$2.pbm" --picture "$(setting P)" --zoom "$(setting S)" \
    --percent "$(setting L),$(setting R)" --anchor "$(setting X),$(setting Y)" || fail "plv render $1 --picture failed"
}

# A photograph dragged from another program onto the frame is imported, shown in the opening
# (centred at width 128) exactly as plv render composes it, and stored.
case_picture_drop() {
  install_frames Dark-Walnut
  render "$bundled/Dark-Walnut.plv" walnut
  start a PLV_ECHO_MESSAGES=1
  local left=$((1024 - width - 5))
  wait_for 15 main_window_at "${width}x${height}+$left+5" || fail "the frame is not shown"
  cp "$sample_photo" "$work/my photo.PNG"
  "$drag_source" "$work/my photo.PNG" 2>"$work/source.err" &
  started+=("$!")
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^plv drag source\$' | grep -q ." || fail "no drag source"
  sleep 0.3
  xdotool mousemove 80 60
  sleep 0.15
  xdotool mousedown 1
  for step in 1 2 3 4 5 6; do
    sleep 0.15
    xdotool mousemove $((80 + step * (left + width / 2 - 80) / 6)) $((60 + step * (5 + height / 2 - 60) / 6))
  done
  sleep 0.3
  xdotool mouseup 1
  wait_for 15 sh -c "[ -n \"\$(sed -n 's/^\"P\"=\"\\(.*\\)\"/\\1/p' \"$store\")\" ]" || fail "no picture was stored: $(cat "$store")"
  local stored="$XDG_DATA_HOME/Corvantix/Pale Lumen Vista/Images/y01p0001.jpg"
  [ "$(setting P)" = "$stored" ] || fail "P is '$(setting P)'"
  [ "$(identify -format '%wx%h' "$stored")" = 800x600 ] || fail "stored as $(identify -format '%wx%h' "$stored")"
  [ "$(setting X) $(setting Y) $(setting L) $(setting R) $(setting S)" = "$((width / 2)) $((height / 2)) 50 50 128" ] ||
    fail "placement $(setting X) $(setting Y) $(setting L) $(setting R) $(setting S)"
  render_placed "$bundled/Dark-Walnut.plv" placed
  wait_for 10 screen_shows placed "${width}x${height}+$left+5" || fail "the screen differs from plv render: $(cat "$work/compare.txt")"
  ! grep -q 'message box' "$work/a.err" || fail "a message: $(cat "$work/a.err")"
}

# Ctrl + drag moves the picture, Shift + drag and the wheel zoom it; after a restart it is in the
# same place, exactly as plv render composes the stored placement.
case_picture_gestures() {
  install_frames Dark-Walnut
  render "$bundled/Dark-Walnut.plv" walnut
  "$plv" import "$sample_photo" >/dev/null || fail "plv import failed"
  start a
  local left=$((1024 - width - 5)) cx=$((width / 2)) cy=$((height / 2))
  wait_for 15 main_window_at "${width}x${height}+$left+5" || fail "the frame is not shown"
  sleep 0.5
  drag() {  # drag KEY DX DY: a left drag in 5 steps from the window's centre with KEY held
    xdotool mousemove $((left + cx)) $((5 + cy))
    sleep 0.15
    xdotool keydown "$1"
    sleep 0.1
    xdotool mousedown 1
    for _ in 1 2 3 4 5; do
      sleep 0.1
      xdotool mousemove_relative -- $(($2 / 5)) $(($3 / 5))
    done
    sleep 0.1
    xdotool mouseup 1
    sleep 0.1
    xdotool keyup "$1"
    sleep 0.2
  }
  # The first placement: the stored values are absent, so the picture fills the window; a move
  # places it at width 64 .. 4096 from there.
  drag ctrl -50 -30
  moved() { [ "$(setting X)" = $((cx - 50)) ] && [ "$(setting Y)" = $((cy - 30)) ]; }
  wait_for 5 moved || fail "Ctrl-drag: X, Y are $(setting X), $(setting Y)"
  local zoom_before
  zoom_before=$(setting S)
  drag shift 0 -40
  zoomed() { [ "$(setting S)" != "$zoom_before" ]; }
  wait_for 5 zoomed || fail "Shift-drag did not zoom: S is $(setting S)"
  zoom_before=$(setting S)
  xdotool mousemove $((left + cx)) $((5 + cy)) click 4
  wait_for 5 zoomed || fail "the wheel did not zoom: S is $(setting S)"
  local placement
  placement="$(setting X) $(setting Y) $(setting L) $(setting R) $(setting S)"
  render_placed "$bundled/Dark-Walnut.plv" before
  wait_for 10 screen_shows before "${width}x${height}+$left+5" || fail "the screen differs from plv render: $(cat "$work/compare.txt")"

  start b
  wait_for 15 is_gone "${started[0]}" || fail "the first instance still runs"
  wait_for 15 main_window_at "${width}x${height}+$left+5" || fail "no frame after the restart"
  [ "$(setting X) $(setting Y) $(setting L) $(setting R) $(setting S)" = "$placement" ] ||
    fail "the restart changed the placement: $placement became $(setting X) $(setting Y) $(setting L) $(setting R) $(setting S)"
  wait_for 10 screen_shows before "${width}x${height}+$left+5" || fail "after the restart the screen differs: $(cat "$work/compare.txt")"
}

desktop_start 1024x768
"case_$test_case"
echo "PASS ($test_case)"
