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

desktop_start() {
  local size=1024x768 compositor=0 tray=0 arg
  for arg in "$@"; do
    case $arg in
      --compositor) compositor=1 ;;
      --tray) tray=1 ;;
      *x*) size=$arg ;;
    esac
  done
  local n=$(( 90 + RANDOM % 800 ))
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  export DISPLAY=":$n"
  _desktop_wait 10 xdpyinfo || { echo "Xvfb did not start on :$n" >&2; return 1; }
  openbox --sm-disable >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  _desktop_wait 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' \
    || { echo "openbox did not start" >&2; return 1; }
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
}
