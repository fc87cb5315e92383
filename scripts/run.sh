#!/usr/bin/env bash
# Starts the console after `make build`: the Agent simulator on port 9000
# unless something already listens there (then that is the Agent), and the
# desktop window when there is a display, otherwise the browser bridge, whose
# address is then printed. Ctrl-C, or any other ending signal (a closed
# terminal, `timeout`), stops what this script started; so does the end of
# the `make` that started it, should that be signalled alone.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
AGENT_PORT=${TOVANEL_AGENT_PORT:-9000}

sim_pid=""
console_pid=""
watch_pid=""
cleanup() {
  trap - EXIT INT TERM HUP QUIT
  # Every step runs, whatever the one before gave (a child ended by its
  # signal, one that is already gone).
  set +e
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null
  [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null && wait "$console_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  exit 0
}
trap cleanup EXIT INT TERM HUP QUIT

# make passes on SIGTERM to this script but not SIGHUP, and nothing survives
# SIGKILL: when the make that started us is gone, end as if signalled.
parent=$PPID
if [ "$(ps -o comm= -p "$parent" 2>/dev/null)" = make ]; then
  (
    while kill -0 "$parent" 2>/dev/null; do sleep 0.5; done
    kill -TERM $$ 2>/dev/null
  ) </dev/null >/dev/null 2>&1 &
  watch_pid=$!
fi

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if port_busy "$AGENT_PORT"; then
  echo "Something already listens on port $AGENT_PORT: using it as the Agent service."
else
  node agent-sim/src/main.js --port "$AGENT_PORT" &
  sim_pid=$!
  for _ in $(seq 50); do
    port_busy "$AGENT_PORT" && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "The Agent simulator did not start." >&2; exit 1; }
    sleep 0.1
  done
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$BUILD_DIR/bin/tovanel-agent" &
else
  # The bridge prints "Console at http://127.0.0.1:PORT/?token=…" once it listens:
  # that address, opened once, gives the browser its cookie.
  echo "No display found: open the console's address below in a browser on this machine."
  echo "Ctrl-C stops it."
  "$BUILD_DIR/bin/console-bridge" --port "${TOVANEL_BRIDGE_PORT:-1420}" &
fi
console_pid=$!
wait "$console_pid" || true
console_pid=""
