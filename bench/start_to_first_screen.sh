#!/usr/bin/env bash
# Start to first screen: the time from starting tovanel-agent until its start
# screen's "Starting..." is drawn, against bare-window (one WebKitGTK window
# showing one static page: the floor any such program pays) drawing the same
# word at the same place. Both are timed from outside by first-paint-probe on
# the same Xvfb, each started RUNS times, alternately, after one unmeasured
# start of each (which fills the page cache), each with fresh XDG data and
# cache folders.
#
# Nothing answers on the Agent port meanwhile: a silent listener holds the
# console's login request, so the start screen stays at "Starting..." until the
# probe has seen it. With nothing listening at all, the refusal arrives before
# the first frame and "Starting..." is never drawn.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/common.sh
ensure_xvfb "$@"

RUNS=${TOVANEL_BENCH_RUNS:-7}
CONSOLE=$BUILD_DIR/bin/tovanel-agent
FLOOR=$BUILD_DIR/tools/bare-window
PROBE=$BUILD_DIR/tools/first-paint-probe
# Where both programs draw "Starting..." in their 800 x 600 window: the box of
# the start screen's text line with some margin.
REGION=340,478,120,28
require "$CONSOLE" "$FLOOR" "$PROBE"

if port_busy "$AGENT_PORT"; then
  echo "skipped: port $AGENT_PORT is in use, so the console would talk to whatever listens" \
    "there instead of waiting on its start screen; stop it and run again"
  exit 0
fi

work=$(mktemp -d)
agent=""
cleanup() {
  [ -n "$agent" ] && stop_pid "$agent"
  rm -rf "$work"
}
trap cleanup EXIT
python3 bench/lib/silent_agent.py "$AGENT_PORT" >"$work/agent.out" 2>&1 &
agent=$!
wait_for_line "$work/agent.out" listening "$agent" || {
  cat "$work/agent.out" >&2
  exit 1
}

# time_start PROGRAM NAME: one start; appends its times to $work/NAME.*
time_start() {
  local run
  run=$(mktemp -d "$work/run.XXXXXX")
  if ! XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache \
    "$PROBE" --region "$REGION" --log "$run/log" -- "$1" >"$run/probe"; then
    echo "$(basename "$1") did not draw its first screen; its output:" >&2
    cat "$run/log" >&2
    return 1
  fi
  local stage
  for stage in window background first-paint; do
    awk -v key="$stage-ms" '$1 == key {print $2}' "$run/probe" >>"$work/$2.$stage"
  done
  remove_run_dir "$run"
}

time_start "$CONSOLE" warm-up
time_start "$FLOOR" warm-up
for i in $(seq "$RUNS"); do
  # Who goes first changes every round, so neither always follows the other.
  if [ $((i % 2)) -eq 1 ]; then
    time_start "$CONSOLE" console
    time_start "$FLOOR" floor
  else
    time_start "$FLOOR" floor
    time_start "$CONSOLE" console
  fi
done

figures samples-ratio "start to first screen" ms 1.05 \
  tovanel-agent "$work/console.first-paint" bare-window "$work/floor.first-paint"
# Where the time goes: the window is mapped, then the page's background is
# drawn where the text will be, then the text.
figures samples-ratio "  until the window shows" ms - \
  tovanel-agent "$work/console.window" bare-window "$work/floor.window"
figures samples-ratio "  until the page's background shows" ms - \
  tovanel-agent "$work/console.background" bare-window "$work/floor.background"
