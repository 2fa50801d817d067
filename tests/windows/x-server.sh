#!/usr/bin/env bash
# One X server for every test of a run that shows Wine windows (a ctest
# fixture: "start" before the first of them, "stop" after the last).
# Started and stopped around each test instead, every second Wine program
# waited a minute: the prefix's wineserver outlives its program by 60 s and
# the next program, on a new X server, waited for it to go. A display that is
# already up (KELVOR_WINE_DISPLAY, default :41) is used as it is and left up.
#
#   x-server.sh start|stop PID-FILE
set -euo pipefail
DISPLAY_NAME=${KELVOR_WINE_DISPLAY:-:41}
action=$1 pidfile=$2
case "$action" in
  start)
    rm -f "$pidfile"
    xdpyinfo -display "$DISPLAY_NAME" >/dev/null 2>&1 && exit 0
    command -v Xvfb >/dev/null || { echo "no Xvfb: the tests that show windows start their own or skip"; exit 0; }
    setsid Xvfb "$DISPLAY_NAME" -screen 0 2560x1440x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 50); do xdpyinfo -display "$DISPLAY_NAME" >/dev/null 2>&1 && exit 0; sleep 0.1; done
    echo "Xvfb did not start on $DISPLAY_NAME" >&2
    exit 1 ;;
  stop)
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile" ;;
  *) echo "usage: $0 start|stop PID-FILE" >&2; exit 2 ;;
esac
