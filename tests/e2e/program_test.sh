#!/usr/bin/env bash
# End-to-end tests of the real program on a virtual desktop.
#   program_test.sh CASE PROGRAM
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
# shellcheck source=scripts/desktop.sh
. "$source_dir/scripts/desktop.sh"

work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
export XDG_CONFIG_DIRS=$work/etc-xdg XDG_CACHE_HOME=$work/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
store="$XDG_CONFIG_HOME/Corvantix/Pale Lumen Vista/user.reg"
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

# start NAME [ENV=VALUE...]: starts the program, its stderr in $work/NAME.err; sets $pid.
start() {
  local name=$1; shift
  env "$@" "$program" 2>"$work/$name.err" &
  pid=$!
  started+=("$pid")
}

main_windows() { xdotool search --class '^Pale Lumen Vista$' 2>/dev/null || true; }
window_count() { main_windows | grep -c . || true; }
has_main_window() { [ "$(window_count)" -ge 1 ]; }
window_of() { local w; for w in $(main_windows); do xprop -id "$w" _NET_WM_PID | grep -q "= $1\$" && echo "$w"; done; }
is_gone() { ! kill -0 "$1" 2>/dev/null; }
exit_code() { local code=0; wait "$1" || code=$?; echo "$code"; }

case_main_window() {
  start a
  wait_for 10 has_main_window || fail "no main window"
  local w geometry
  w=$(main_windows | head -n1)
  geometry=$(xwininfo -id "$w")
  grep -q 'Absolute upper-left X:  309$' <<<"$geometry" || fail "left is not 309: $geometry"
  grep -q 'Absolute upper-left Y:  211$' <<<"$geometry" || fail "top is not 211: $geometry"
  grep -q 'Width: 144$' <<<"$geometry" || fail "width is not 144: $geometry"
  grep -q 'Height: 137$' <<<"$geometry" || fail "height is not 137: $geometry"
  xprop -id "$w" _NET_WM_STATE | grep -q '_NET_WM_STATE_SKIP_TASKBAR' || fail "the window would be in the taskbar"
  # The window is mapped before its first paint: wait until the screen shows it.
  shows_black_window() {
    import -window root "$work/shot.png" &&
      convert "$work/shot.png" -crop 1x1+309+211 -depth 8 txt:- | grep -q '#000000'
  }
  wait_for 10 shows_black_window || fail "the window never shows black at 309,211"
  local pixel
  for point in 309,211 381,279 452,347; do
    pixel=$(convert "$work/shot.png" -crop "1x1+${point%,*}+${point#*,}" -depth 8 txt:- | tail -n1)
    grep -q '#000000' <<<"$pixel" || fail "not black at $point: $pixel"
  done
  for point in 308,211 453,347; do  # just outside: the desktop
    pixel=$(convert "$work/shot.png" -crop "1x1+${point%,*}+${point#*,}" -depth 8 txt:- | tail -n1)
    ! grep -q '#000000' <<<"$pixel" || fail "black outside the window at $point: $pixel"
  done
  grep -qF "\"ProgramLocation\"=\"$program\"" "$store" || fail "ProgramLocation is not $program: $(cat "$store")"
}

case_two_instances() {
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

case_killed_instance() {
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

desktop_start 1024x768
"case_$test_case"
echo "PASS ($test_case)"
