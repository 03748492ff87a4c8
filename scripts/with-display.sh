#!/usr/bin/env bash
# Runs a command with an X display. When DISPLAY is unset, starts a private Xvfb (Mesa's
# software OpenGL through GLX) for the command's lifetime.
#
# The framework's X11 code asks for window-manager atoms that only exist once a window
# manager has made them, and aborts with BadAtom without them; Xvfb also forgets atoms
# whenever its last client disconnects. So the server runs with -noreset and the atoms
# are made up front. OXAL_XVFB_SCREEN sets that server's screen (default 1600x1200x24).
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
        display=":$n"
        break
    fi
done
if [ -z "${display:-}" ]; then
    echo "with-display: no free display number" >&2
    exit 1
fi

Xvfb "$display" -screen 0 "${OXAL_XVFB_SCREEN:-1600x1200x24}" -noreset -nolisten tcp +extension GLX >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT

export DISPLAY="$display"
for _ in $(seq 1 100); do
    if xdpyinfo >/dev/null 2>&1; then
        break
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "with-display: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
done

for atom in WM_STATE WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS WM_CHANGE_STATE _NET_WM_PING \
    _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL \
    _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS; do
    xprop -root -f "$atom" 8s -set "$atom" x
done

"$@"
