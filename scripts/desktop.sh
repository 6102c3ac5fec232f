# A virtual X desktop (Xvfb with openbox, optionally a compositor and a tray) for the run command
# and the end-to-end tests. Source this file, then:
#   desktop_start [WIDTHxHEIGHT] [--compositor] [--tray]   sets DISPLAY and DESKTOP_PIDS
#   desktop_stop
#   wait_for SECONDS COMMAND...    true once COMMAND succeeds, false when SECONDS pass first
# shellcheck shell=bash

DESKTOP_PIDS=()

wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# True when Xvfb process $2 holds display $1 and answers there.
_desktop_owns_display() {
  [ "$(cat "/tmp/.X$1-lock" 2>/dev/null | tr -d ' ')" = "$2" ] && xdpyinfo -display ":$1" >/dev/null 2>&1
}

desktop_start() {
  local size=1024x768 compositor=0 tray=0 arg
  for arg in "$@"; do
    case $arg in
      --compositor) compositor=1 ;;
      --tray) tray=1 ;;
      *x*) size=$arg ;;
    esac
  done
  # Display numbers are shared by every network namespace of the machine (the socket file and the
  # lock file live in /tmp), and two servers started side by side may both claim one. A server owns
  # its display only when the lock file names its own process: otherwise try another number.
  local n pid attempt deadline
  unset DISPLAY
  for attempt in $(seq 1 20); do
    n=$(( 100 + RANDOM % 800 ))
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    deadline=$((SECONDS + 10))
    until _desktop_owns_display "$n" "$pid"; do
      # A server that lost the display to another one ends at once.
      kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ] || break
      sleep 0.05
    done
    if _desktop_owns_display "$n" "$pid"; then
      DESKTOP_PIDS+=("$pid")
      export DISPLAY=":$n"
      break
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${DISPLAY:-}" ] || { echo "Xvfb did not start" >&2; return 1; }
  # openbox announces itself (_NET_SUPPORTING_WM_CHECK) before it manages windows, and a window
  # mapped in between stays unmapped: wait for its start-up command, which runs once it is ready.
  local ready_file
  ready_file=$(mktemp -u)
  openbox --sm-disable --startup "touch $ready_file" >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  wait_for 10 test -e "$ready_file" || { echo "openbox did not start" >&2; return 1; }
  rm -f "$ready_file"
  # A desktop colour (after openbox, which paints the root black), so that a black window stands
  # out on screenshots.
  xsetroot -solid '#3a6ea5'
  if [ $compositor = 1 ]; then
    xcompmgr >/dev/null 2>&1 &
    DESKTOP_PIDS+=($!)
  fi
  if [ $tray = 1 ]; then
    trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
      --transparent false >/dev/null 2>&1 &
    DESKTOP_PIDS+=($!)
    wait_for 10 xdotool search --class trayer || { echo "trayer did not start" >&2; return 1; }
  fi
}

desktop_stop() {
  local pid
  for pid in "${DESKTOP_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${DESKTOP_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  DESKTOP_PIDS=()
}
