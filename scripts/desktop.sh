# A virtual X desktop (Xvfb with openbox, optionally a compositor and a tray) for the run command
# and the end-to-end tests. Source this file, then:
#   desktop_start [WIDTHxHEIGHT] [--compositor] [--tray]   sets DISPLAY and DESKTOP_PIDS
#   desktop_stop
# shellcheck shell=bash

DESKTOP_PIDS=()

_desktop_wait() {  # _desktop_wait SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# A display number of our own, kept in DESKTOP_NUMBER. Xvfb's own choice (-displayfd) looks only
# at its sockets, and the end-to-end cases each run in a network namespace of their own, where the
# other desktops' sockets are not seen: two of them took the same number and their clients met
# the wrong server. A lock held for the desktop's life reserves the number among our desktops;
# numbers that an X server outside uses are skipped.
_desktop_reserve_number() {
  local n fd
  for n in $(seq 20 400); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    exec {fd}>>"/tmp/.plv-desktop-$n.lock" || continue
    if flock -n "$fd"; then
      DESKTOP_LOCK_FD=$fd
      DESKTOP_NUMBER=$n
      return 0
    fi
    exec {fd}>&-
  done
  return 1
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
  _desktop_reserve_number || { echo "no free display number" >&2; return 1; }
  export DISPLAY=":$DESKTOP_NUMBER"
  Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  _desktop_wait 10 xdpyinfo || { echo "Xvfb did not answer on $DISPLAY" >&2; return 1; }
  # openbox announces itself (_NET_SUPPORTING_WM_CHECK) before it manages windows, and a window
  # mapped in between stays unmapped: wait for its start-up command, which runs once it is ready.
  local ready_file
  ready_file=$(mktemp -u)
  openbox --sm-disable --startup "touch $ready_file" >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  _desktop_wait 10 test -e "$ready_file" || { echo "openbox did not start" >&2; return 1; }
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
    _desktop_wait 10 xdotool search --class trayer || { echo "trayer did not start" >&2; return 1; }
  fi
}

desktop_stop() {
  local pid
  for pid in "${DESKTOP_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${DESKTOP_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  DESKTOP_PIDS=()
  if [ -n "${DESKTOP_LOCK_FD:-}" ]; then
    exec {DESKTOP_LOCK_FD}>&-
    DESKTOP_LOCK_FD=
  fi
}
