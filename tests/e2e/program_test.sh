#!/usr/bin/env bash
# End-to-end tests of the real program on a virtual desktop.
#   PLV_TOOL=plv PLV_PROBE=window_probe PLV_X_WAITER=x_waiter PLV_FRAMES_DIR=bundled-frames \
#     program_test.sh CASE PROGRAM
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
x_waiter=${PLV_X_WAITER:?PLV_X_WAITER names x_waiter}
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

# The picture cases' helpers, from the build: the drag source and the sample photograph.
drag_source=${PLV_DRAG_SOURCE:-}
sample_photo=${PLV_SAMPLE_PHOTO:-}
# The tips window opens by itself about a second after a first start and would cover what a case
# looks at: unless a case sets tips_allowed=1, the store starts with the tips window switched off.
tips_allowed=0

# start NAME [ENV=VALUE...] [-- ARGUMENTS...]: starts the program, its stderr in $work/NAME.err;
# sets $pid.
start() {
  local name=$1; shift
  [ "$tips_allowed" = 1 ] || [ -e "$store" ] || store_settings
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

has_visible_main_window() { [ -n "$(visible_main_window)" ]; }
no_visible_main_window() { ! has_visible_main_window; }
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }

# choose_from_context_menu X Y KEY...: a right click at X,Y opens the context menu, the keys walk it.
choose_from_context_menu() {
  local x=$1 y=$2 before key; shift 2
  before=$(visible_windows)
  xdotool mousemove "$x" "$y" click 3
  menu_open() { [ "$(visible_windows)" != "$before" ]; }
  wait_for 5 menu_open || fail "no menu opened at $x,$y"
  for key in "$@"; do
    sleep 0.15
    xdotool key "$key"
  done
}

# Answers the program's message box (caption AppTitle) with Return.
dismiss_box() {
  local box
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Palelumenvista\$' | grep -q ." || fail "no message box"
  box=$(xdotool search --onlyvisible --name '^Palelumenvista$' | head -n1)
  xdotool windowactivate "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers Return
}

# store_settings NAME=VALUE...: the store file holds these settings and no others, but for
# "MsgTips"="T" unless the case lets the tips window open.
store_settings() {
  local setting
  mkdir -p "$(dirname "$store")"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SoftWare\\Corvantix\\Pale Lumen Vista\\S]\r\n' >"$store"
  [ "$tips_allowed" = 1 ] || printf '"MsgTips"="T"\r\n' >>"$store"
  for setting in "$@"; do printf '"%s"="%s"\r\n' "${setting%%=*}" "${setting#*=}" >>"$store"; done
}

# A white picture as the stored picture, shown in the frame's opening from the start.
store_white_picture() {
  local images="$XDG_DATA_HOME/Corvantix/Pale Lumen Vista/Images"
  mkdir -p "$images"
  convert -size 400x400 xc:white "$images/y01p0001.jpg"
  store_settings "P=$images/y01p0001.jpg"
}

# The tray icon: the program's window of 22 x 22 pixels that the tray took in.
tray_icon() {
  local w
  for w in $(xdotool search --onlyvisible --class '^PaleLumenVista$' 2>/dev/null); do
    [ "$(geometry_of "$w" | cut -d+ -f1)" = 22x22 ] && echo "$w"
  done
  return 0
}
has_tray_icon() { [ -n "$(tray_icon)" ]; }
tray_icon_centre() {  # X Y
  geometry_of "$(tray_icon | head -n1)" | awk -F'[x+]' '{print $3 + int($1 / 2), $4 + int($2 / 2)}'
}
# click_tray_icon [CLICK OPTIONS]: a left click on the icon (xdotool click's options).
click_tray_icon() { local at; at=$(tray_icon_centre); xdotool mousemove ${at% *} ${at#* } click "$@" 1; }
choose_from_tray_menu() { local at; at=$(tray_icon_centre); choose_from_context_menu ${at% *} ${at#* } "$@"; }

# The luminance (0..255) of an RRGGBB value.
luminance() { local v=$((16#$1)); echo $(( (((v >> 16) & 255) * 299 + ((v >> 8) & 255) * 587 + (v & 255) * 114) / 1000 )); }

# fading FILE up|down: the trace in FILE (window_probe trace) shows a fade one way only through at
# least three values between its ends. The scene without the window (the desktop) comes before a
# fade-in and after a fade-out and is left out. Prints the luminances.
fading() {
  local values=() v i
  while read -r v; do values+=("$(luminance "$v")"); done <"$1"
  echo "${values[*]}"
  if [ "$2" = down ]; then values=("${values[@]:0:${#values[@]}-1}"); else values=("${values[@]:1}"); fi
  [ "${#values[@]}" -ge 5 ] || return 1
  for ((i = 1; i < ${#values[@]}; i++)); do
    if [ "$2" = down ]; then
      [ "${values[i]}" -le "${values[i - 1]}" ] || return 1
    else
      [ "${values[i]}" -ge "${values[i - 1]}" ] || return 1
    fi
  done
}

# Without frames: the message, then the bare window at its design place.
case_main_window() {
  start a PLV_ECHO_MESSAGES=1
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Palelumenvista\$' | grep -q ." || fail "no message box"
  grep -qF 'message box [Palelumenvista]: Frames not found, reinstalling the program may solve this problem.' \
    "$work/a.err" || fail "the box does not say what it should"
  [ -z "$(visible_main_window)" ] || fail "the main window shows before the message is answered"
  dismiss_box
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

# A package made without our code (tests/data/frames/Uniform-Blend.plv): the window takes its
# outline's shape, the four corners cut, and shows everywhere the one colour its uniform layers
# compose to by the blend rules, #66375D (derived in make-uniform-blend.sh); plv render agrees.
case_uniform_blend() {
  local package="$source_dir/tests/data/frames/Uniform-Blend.plv"
  # Narrower than the bare window's 144 pixels: a first start keeps Left = 1024 - 144 - 5.
  local geometry="64x48+875+5"
  convert -size 64x48 xc:black -fill white -draw 'point 0,0' -draw 'point 63,0' -draw 'point 0,47' \
    -draw 'point 63,47' "$work/uniform.pbm"
  convert -size 64x48 'xc:#66375D' -depth 8 "$work/uniform.pam"
  start a PLV_ECHO_MESSAGES=1 -- "SHP$package"
  wait_for 15 main_window_at "$geometry" || fail "the window is not at $geometry: $(geometry_of "$(visible_main_window)")"
  expect_shape uniform
  wait_for 10 screen_shows uniform "$geometry" || fail "the screen is not #66375D: $(cat "$work/compare.txt")"
  render "$package" rendered
  convert "$work/rendered.pam" -alpha off -depth 8 "$work/rendered.ppm"
  "$probe" compare "$work/rendered.ppm" "$work/uniform.pam" "$work/uniform.pbm" >"$work/compare.txt" ||
    fail "plv render is not #66375D: $(cat "$work/compare.txt")"
  cmp -s "$work/rendered.pbm" "$work/uniform.pbm" || fail "plv render's mask is not the outline's"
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
  # Image, Frame, into the Frame menu: Get New Frames, Transparency, Dark Walnut, Golden Heart.
  choose_from_context_menu $((left + 30)) 35 Down Down Right Down Down Down Return
  wait_for 15 main_window_at "$heart_size+$left+5" || fail "Golden Heart is not shown: $(geometry_of "$(visible_main_window)")"
  [ "$(setting U)" = "Golden Heart" ] || fail "U is '$(setting U)'"
  expect_shape heart
  wait_for 10 screen_shows heart "$heart_size+$left+5" ||
    fail "after the switch the screen differs from plv render: $(cat "$work/compare.txt")"
}

# A stored position that is not a number: the central error handler shows the conversion error,
# the start-up ends there and no frame is loaded.
case_bad_position() {
  install_frames Porthole
  store_settings Q=abc
  start a PLV_ECHO_MESSAGES=1
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Palelumenvista\$' | grep -q ." || fail "no message box"
  grep -qF "message box [Palelumenvista]: 'abc' is not a valid integer value." "$work/a.err" ||
    fail "the box does not say what it should: $(cat "$work/a.err")"
  dismiss_box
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

# A fresh user installs the program into ~/.local and opens a frame package from the file manager
# (xdg-open, on a desktop without a desktop environment of its own): the shared MIME database names
# the package's type, the desktop entry opens it, and the program installs and shows it through its
# "SHP" command line.
case_open_package() {
  local build=${PLV_BUILD_DIR:?PLV_BUILD_DIR names the build}
  cmake --install "$build" --prefix "$HOME/.local" >"$work/install.err" 2>&1 || fail "cmake --install failed"
  export PATH="$HOME/.local/bin:$PATH"  # as a login profile does once ~/.local/bin exists
  unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER
  mkdir -p "$work/Downloads"
  cp "$bundled/Golden-Heart.plv" "$work/Downloads/Golden-Heart.plv"
  cp "$bundled/Porthole.plv" "$work/Downloads/frame-download"  # saved without its extension
  local type=application/x-pale-lumen-vista-frame
  [ "$(xdg-mime query filetype "$work/Downloads/Golden-Heart.plv")" = $type ] || fail "the .plv file's type is not $type"
  [ "$(xdg-mime query filetype "$work/Downloads/frame-download")" = $type ] || fail "the package signature does not name $type"
  [ "$(xdg-mime query default $type)" = pale-lumen-vista.desktop ] || fail "no default program for $type"

  render "$bundled/Golden-Heart.plv" heart
  store_settings  # the tips window switched off, as in every case that does not look at it
  xdg-open "$work/Downloads/Golden-Heart.plv" 2>"$work/xdg-open.err" &
  started+=("$!")
  local geometry="${width}x${height}+$((1024 - width - 5))+5"
  wait_for 20 main_window_at "$geometry" || fail "Golden Heart is not shown: $(geometry_of "$(visible_main_window)")"
  started+=("$(xprop -id "$(visible_main_window)" _NET_WM_PID | grep -o '[0-9]*$')")
  [ -f "$frames_folder/Golden-Heart.plv" ] || fail "the package was not installed"
  [ "$(setting U)" = "Golden Heart" ] || fail "U is '$(setting U)'"
  [ -f "$frames_folder/White-Mat.plv" ] || fail "the launcher did not install the bundled frames at the first start"
}

# A damaged frame chosen from the menu: the error box, and once it is dismissed the program and its
# window are still there and answer the menu.
case_error_box_keeps_running() {
  install_frames Porthole
  mkdir -p "$work/wrecked"
  convert -size 200x150 xc:white -fill black -draw 'rectangle 2,2 197,147' "$work/wrecked/Fo.png"
  # A layer whose header is sound and whose pixels are cut short: packed, but not decodable.
  convert -size 200x150 xc:gray50 -type TrueColor "BMP3:$work/gs.bmp"
  head -c 1000 "$work/gs.bmp" >"$work/wrecked/Gs.bmp"
  "$plv" pack "$work/wrecked" --name Wrecked --allow-missing -o "$frames_folder/Wrecked.plv" >/dev/null 2>&1 ||
    fail "plv pack failed"
  render "$bundled/Porthole.plv" porthole
  local porthole_at="${width}x${height}+$((1024 - width - 5))+5"
  start a PLV_ECHO_MESSAGES=1
  local program_pid=$pid
  wait_for 15 main_window_at "$porthole_at" || fail "Porthole is not shown first"
  # Frame menu: Get New Frames, Transparency, Porthole, Wrecked.
  choose_from_context_menu $((1024 - width / 2 - 5)) $((5 + height / 2)) Down Down Right Down Down Down Return
  wait_for 10 grep -q 'message box' "$work/a.err" || fail "no error box"
  grep -qF 'message box [Palelumenvista]: Bitmap image is not valid.' "$work/a.err" ||
    fail "the box does not say what it should: $(cat "$work/a.err")"
  dismiss_box
  # The program still answers: Porthole chosen again comes back.
  wait_for 10 has_visible_main_window || fail "no window after the box"
  local w
  w=$(visible_main_window)
  local left top
  left=$(geometry_of "$w" | sed 's/^[0-9]*x[0-9]*+\([0-9]*\)+.*/\1/')
  choose_from_context_menu $((left + 20)) 20 Down Down Right Down Down Return
  wait_for 15 main_window_at "$porthole_at" || fail "the menu no longer answers"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
}

# "Close" fades the picture out, then the frame hides; a click on the tray icon brings it back at its
# place with the picture fading in from transparent.
case_close_fades_out_and_back() {
  install_frames Porthole
  store_white_picture
  render "$bundled/Porthole.plv" porthole
  local left=$((1024 - width - 5))
  local at="${width}x${height}+$left+5" cx=$((left + width / 2)) cy=$((5 + height / 2))
  start a
  wait_for 15 main_window_at "$at" || fail "the frame is not shown"
  wait_for 10 has_tray_icon || fail "no tray icon"
  # The picture has faded in: the opening is bright.
  opening_bright() { import -window root "$work/shot.png" && [ "$(luminance "$(pixel $cx $((cy - 20)) | tr -d '#')")" -gt 150 ]; }
  wait_for 15 opening_bright || fail "no picture in the opening"
  # Traced above the point clicked: the menu opens below it.
  "$probe" trace $cx $((cy - 20)) 2000 30000 >"$work/out.trace" &
  local tracer=$!
  sleep 0.3
  # Image, Frame, Options, Help, More, Close.
  choose_from_context_menu $cx $((cy + 40)) Down Down Down Down Down Down Return
  wait "$tracer"
  ! has_visible_main_window || fail "the frame is still shown after the fade-out"
  fading "$work/out.trace" down >"$work/out.txt" || fail "no fade-out seen: $(cat "$work/out.txt")"
  kill -0 "$pid" 2>/dev/null || fail "the program ended"

  "$probe" trace $cx $((cy - 20)) 2000 30000 >"$work/in.trace" &
  tracer=$!
  sleep 0.3
  click_tray_icon
  wait "$tracer"
  wait_for 10 main_window_at "$at" || fail "the frame did not come back where it was"
  fading "$work/in.trace" up >"$work/in.txt" || fail "no fade-in seen: $(cat "$work/in.txt")"
  echo "luminances seen: fade-out $(cat "$work/out.txt"); fade-in $(cat "$work/in.txt")"
  xprop -id "$(visible_main_window)" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "the window would be in the taskbar"
}

# The tray icon and its menu: "Hide" hides the frame at once; "Open Pale Lumen Vista", a click and a
# double click on the icon each bring it back where it was; "Exit" ends the program and takes the
# icon away.
case_tray_menu() {
  install_frames Porthole
  render "$bundled/Porthole.plv" porthole
  local at="${width}x${height}+$((1024 - width - 5))+5"
  start a
  local program_pid=$pid
  wait_for 15 main_window_at "$at" || fail "the frame is not shown"
  wait_for 10 has_tray_icon || fail "no tray icon"
  local way
  for way in menu click double-click; do
    choose_from_tray_menu Down Return
    wait_for 10 no_visible_main_window || fail "Hide left the frame shown"
    case $way in
      menu) choose_from_tray_menu Down Down Return ;;
      click) click_tray_icon ;;
      double-click) click_tray_icon --repeat 2 --delay 80 ;;
    esac
    wait_for 10 main_window_at "$at" || fail "the frame did not come back by $way"
  done
  choose_from_tray_menu Down Down Down Return
  wait_for 10 is_gone "$program_pid" || fail "Exit did not end the program"
  [ "$(exit_code "$program_pid")" = 0 ] || fail "exit code is not 0"
  ! has_tray_icon || fail "the icon stayed in the tray"
}

# Without a tray, a new start is the way back to a hidden frame: it replaces the hidden instance.
case_new_start_shows_hidden_frame() {
  install_frames Porthole
  render "$bundled/Porthole.plv" porthole
  local left=$((1024 - width - 5))
  local at="${width}x${height}+$left+5"
  start a
  local first=$pid
  wait_for 15 main_window_at "$at" || fail "the frame is not shown"
  choose_from_context_menu $((left + width / 2)) $((5 + height / 2)) Down Down Down Down Down Down Return
  wait_for 15 no_visible_main_window || fail "Close did not hide the frame"
  start b
  local second=$pid
  wait_for 15 is_gone "$first" || fail "the hidden instance still runs"
  wait_for 15 main_window_at "$at" || fail "the new start shows no frame"
  [ -n "$(window_of "$second")" ] || fail "the frame is not the new instance's"
}

# The 50% level through a compositor: the window's pixels mixed with the desktop's, 128 to 127;
# back at 0% the window is opaque again.
case_transparency() {
  install_frames Porthole
  render "$bundled/Porthole.plv" porthole
  local left=$((1024 - width - 5))
  local at="${width}x${height}+$left+5" x=$((width / 2)) y=$((height / 2 - 20))
  start a
  wait_for 15 main_window_at "$at" || fail "the frame is not shown"
  local own desktop
  own=$(convert "$work/porthole.pam" -alpha off -crop "1x1+$x+$y" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#')
  shows() { import -window root "$work/shot.png" && [ "$(pixel $((left + x)) $((5 + y)))" = "#$1" ]; }
  wait_for 10 shows "$own" || fail "the opaque window shows $(pixel $((left + x)) $((5 + y))), not #$own"
  desktop=$(pixel $((left - 20)) $((5 + y)) | tr -d '#')
  # Image, Frame, into Frame: Get New Frames, Transparency, into it: 0%, 25%, 50%.
  choose_from_context_menu $((left + x)) $((5 + y + 40)) Down Down Right Down Right Down Down Return
  mixed() {
    import -window root "$work/shot.png" || return 1
    local seen c i
    seen=$(pixel $((left + x)) $((5 + y)) | tr -d '#')
    for i in 0 2 4; do
      c=$(( (16#${own:i:2} * 128 + 16#${desktop:i:2} * 127 + 127) / 255 - 16#${seen:i:2} ))
      [ "${c#-}" -le 2 ] || return 1
    done
  }
  wait_for 10 mixed || fail "at 50% the screen shows $(pixel $((left + x)) $((5 + y))): window #$own, desktop #$desktop"
  [ "$(setting Trans)" = mniTrans50 ] || fail "Trans is '$(setting Trans)'"
  choose_from_context_menu $((left + x)) $((5 + y + 40)) Down Down Right Down Right Return
  wait_for 10 shows "$own" || fail "at 0% the window shows $(pixel $((left + x)) $((5 + y))), not #$own"
}

# At rest (shown, nothing fading) the program wakes up no more often than a Qt program that only
# waits for X events: context switches of all their threads over three seconds.
case_idle_wakeups() {
  install_frames Porthole
  store_white_picture
  render "$bundled/Porthole.plv" porthole
  start a
  local program_pid=$pid
  wait_for 15 main_window_at "${width}x${height}+$((1024 - width - 5))+5" || fail "the frame is not shown"
  "$x_waiter" 2>"$work/waiter.err" &
  local waiter=$!
  started+=("$waiter")
  wait_for 10 sh -c "xdotool search --onlyvisible --class '^x_waiter\$' | grep -q ." || fail "the waiter shows no window"
  # Settled: the fade-in is over (it takes a third of a second).
  wait_for 10 settled "$program_pid" || fail "the program never settles: $(cat "$work/settle.txt") wake-ups in half a second"
  local p0 w0 p1 w1
  p0=$(switches "$program_pid"); w0=$(switches "$waiter")
  sleep 3
  p1=$(switches "$program_pid"); w1=$(switches "$waiter")
  local program_n waiter_n
  program_n=$(wakeups "$p0" "$p1"); waiter_n=$(wakeups "$w0" "$w1")
  echo "wake-ups in 3 s: program $program_n, x_waiter $waiter_n"
  [ "$program_n" -le $((waiter_n + 3)) ] || fail "the program woke $program_n times in 3 s, the waiter $waiter_n"
}
# switches PID: "TID COUNT" of each thread's context switches.
switches() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v t="${t##*/}" '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print t, n + 0}' "$t/status" 2>/dev/null
  done
}
# wakeups BEFORE AFTER: the switches between two lists (threads gone since count nothing).
wakeups() { awk 'NR == FNR {before[$1] = $2; next} {n += $2 - before[$1]} END {print n + 0}' <(echo "$1") <(echo "$2"); }
# settled PID: no more than 3 switches in half a second.
settled() {
  local a b
  a=$(switches "$1"); sleep 0.5; b=$(switches "$1")
  wakeups "$a" "$b" >"$work/settle.txt"
  [ "$(cat "$work/settle.txt")" -le 3 ]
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
  start b PLV_ECHO_SINGLE_INSTANCE=1
  local second=$pid
  wait_for 5 sh -c "[ -n \"\$(xdotool search --class '^Pale Lumen Vista\$')\" ]" || fail "a killed instance blocks the start"
  # The new instance found nothing to ask, so it never paused for the killed one.
  grep -qx 'single instance: 0 passes waiting for running instances to close' "$work/b.err" ||
    fail "the start waited for the killed instance: $(cat "$work/b.err")"
  kill -0 "$second" || fail "the new instance is not running"
}

case_no_data_folder() {
  mkdir -p "$work/blocked" && echo "a file where a folder belongs" >"$work/blocked/share"
  start a XDG_DATA_HOME="$work/blocked/share" PLV_ECHO_MESSAGES=1
  local program_pid=$pid
  wait_for 10 sh -c "xdotool search --onlyvisible --name '^Palelumenvista\$' | grep -q ." || fail "no message box"
  grep -qF 'message box [Palelumenvista]: Cannot establish Roaming Application Data folder!' "$work/a.err" \
    || fail "the box does not say what it should"
  [ "$(window_count)" = 0 ] || fail "a main window exists beside the message"
  dismiss_box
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
  store_settings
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

# ---- the tips and about windows

# The visible window of that client size whose title is the program's name.
dialog_of_width() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Pale Lumen Vista$' 2>/dev/null); do
    [ "$(geometry_of "$id" | cut -dx -f1)" = "$1" ] && echo "$id"
  done
  return 0
}
tips_window() { dialog_of_width 493; }
about_window() { dialog_of_width 492; }
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# On a first start the tips window opens about a second after the frame shows; cleared, its box
# keeps it away at the next start.
case_tips_window() {
  tips_allowed=1
  install_frames Porthole
  start a
  local main_seen="" tips_seen="" deadline=$((SECONDS + 30))
  while [ -z "$tips_seen" ] && [ $SECONDS -lt $deadline ]; do
    [ -z "$main_seen" ] && [ -n "$(visible_main_window)" ] && main_seen=$(now_ms)
    [ -n "$(tips_window)" ] && tips_seen=$(now_ms)
    sleep 0.05
  done
  [ -n "$main_seen" ] || fail "the frame never showed"
  [ -n "$tips_seen" ] || fail "no tips window within 30 s of the start"
  local delay=$((tips_seen - main_seen))
  [ "$delay" -ge 600 ] || fail "the tips window opened ${delay} ms after the frame, not about a second"
  echo "the tips window opened ${delay} ms after the frame"
  [ -z "$(setting MsgTips)" ] || fail "MsgTips is '$(setting MsgTips)' before the window closed"

  # Clear "Show this window." and close with Esc.
  local w left top
  w=$(tips_window)
  left=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print $NF}')
  top=$(xwininfo -id "$w" | awk '/Absolute upper-left Y/ {print $NF}')
  xdotool windowactivate --sync "$w" 2>/dev/null || true
  sleep 0.15
  xdotool mousemove $((left + 10)) $((top + 356 + 12)) click 1
  sleep 0.15
  xdotool key Escape
  stored() { [ "$(setting MsgTips)" = T ]; }
  wait_for 10 stored || fail "clearing the box and closing did not store MsgTips=T"
  no_tips_window() { [ -z "$(tips_window)" ]; }
  wait_for 10 no_tips_window || fail "the tips window did not close"

  # The next start: the frame, and after three times the first delay still no tips window.
  start b
  wait_for 15 sh -c "xdotool search --onlyvisible --class '^Pale Lumen Vista\$' | grep -q ." || fail "the second start shows no frame"
  local quiet=$((delay * 3 / 1000 + 2)) end
  end=$((SECONDS + quiet))
  while [ $SECONDS -lt "$end" ]; do
    no_tips_window || fail "the tips window opened although its box was cleared"
    sleep 0.2
  done
}

# The about window opens from the menu and closes as soon as another application's window becomes
# the active one.
case_about_window() {
  install_frames Porthole
  render "$bundled/Porthole.plv" porthole
  start a
  local left=$((1024 - width - 5))
  wait_for 15 main_window_at "${width}x${height}+$left+5" || fail "the frame is not shown"
  # Image, Frame, Options, Help; into Help, up to its last item, About...
  choose_from_context_menu $((left + width / 2)) $((5 + height / 2)) Down Down Down Down Right Up Return
  about_shown() { [ -n "$(about_window)" ]; }
  wait_for 15 about_shown || fail "no about window"
  local about
  about=$(about_window)
  xprop -id "$about" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the about window does not stay on top"
  xmessage -name plvother "another application" 2>/dev/null &
  started+=($!)
  wait_for 10 xdotool search --onlyvisible --classname '^plvother$' || fail "the other application shows no window"
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --classname '^plvother$' | head -n1)" 2>/dev/null || true
  about_closed() { ! xwininfo -id "$about" 2>/dev/null | grep -q IsViewable; }
  wait_for 10 about_closed || fail "the about window stays open while another application is active"
}

# Only the cases that need them get a tray or a compositor.
desktop_options=()
case $test_case in
  close_fades_out_and_back | tray_menu) desktop_options+=(--tray) ;;
  transparency) desktop_options+=(--compositor) ;;
esac
desktop_start 1024x768 "${desktop_options[@]}"
"case_$test_case"
echo "PASS ($test_case)"
