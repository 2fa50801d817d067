#!/usr/bin/env bash
# Runs a command with an X server on KELVOR_WINE_DISPLAY (default :41): the
# one that answers there, or an Xvfb started for the command and stopped
# after it. Exit code 77 (skipped) without Xvfb.
set -euo pipefail
DISPLAY_NAME=${KELVOR_WINE_DISPLAY:-:41}
XVFB_PID=
trap '[[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
if ! xdpyinfo -display "$DISPLAY_NAME" >/dev/null 2>&1; then
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  Xvfb "$DISPLAY_NAME" -screen 0 2560x1440x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do xdpyinfo -display "$DISPLAY_NAME" >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo -display "$DISPLAY_NAME" >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY_NAME" >&2; exit 1; }
fi
export DISPLAY=$DISPLAY_NAME
"$@"
