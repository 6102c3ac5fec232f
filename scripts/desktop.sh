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
  # Xvfb picks a free display number itself and writes it to the descriptor given by -displayfd,
  # so that desktops started side by side never share a number.
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  DESKTOP_PIDS+=($!)
  _desktop_wait 10 test -s "$number_file" || { echo "Xvfb did not start" >&2; rm -f "$number_file"; return 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
  rm -f "$number_file"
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
}
