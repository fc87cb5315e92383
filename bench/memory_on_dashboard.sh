#!/usr/bin/env bash
# Memory on the dashboard: the summed proportional set size (Pss) of
# tovanel-agent and its web-view processes while it shows the dashboard of the
# Agent simulator, against bare-window and its processes showing their static
# page. Each is started RUNS times, alternately, with fresh XDG data and cache
# folders, on the same Xvfb; once ready it settles SETTLE seconds, then Pss is
# read SAMPLES times a second apart and the run counts with their median.
# Beside it, the private memory of the same processes (pages no other process
# maps), which other programs running WebKit on the machine cannot lower.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/common.sh
ensure_xvfb "$@"

RUNS=${TOVANEL_BENCH_MEMORY_RUNS:-3}
SETTLE=5
SAMPLES=5
CONSOLE=$BUILD_DIR/bin/tovanel-agent
FLOOR=$BUILD_DIR/tools/bare-window
PROBE=$BUILD_DIR/tools/first-paint-probe
REGION=340,478,120,28 # where bare-window draws its text
require "$CONSOLE" "$FLOOR" "$PROBE"

if port_busy "$AGENT_PORT"; then
  echo "skipped: port $AGENT_PORT is in use, and the console only looks for its Agent there;" \
    "the simulator cannot start. Stop what listens on it and run again"
  exit 0
fi

work=$(mktemp -d)
sim=""
program=""
cleanup() {
  [ -n "$program" ] && stop_pid "$program"
  [ -n "$sim" ] && stop_pid "$sim"
  rm -rf "$work"
}
trap cleanup EXIT
node agent-sim/src/main.js --port "$AGENT_PORT" >"$work/sim.out" 2>&1 &
sim=$!
wait_for_line "$work/sim.out" "Agent simulator at" "$sim" || {
  cat "$work/sim.out" >&2
  exit 1
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# settle_and_measure PID NAME: the run's medians into $work/NAME.pss and
# $work/NAME.private, the last reading's processes into $work/NAME.tree.
settle_and_measure() {
  local _
  sleep "$SETTLE"
  for _ in $(seq "$SAMPLES"); do
    python3 bench/lib/tree_pss.py "$1" >"$work/$2.tree"
    awk '/^total-pss-kb/ {print $2}' "$work/$2.tree" >>"$work/samples.pss"
    awk '/^total-private-kb/ {print $2}' "$work/$2.tree" >>"$work/samples.private"
    awk '/^total-dirty-kb/ {print $2}' "$work/$2.tree" >>"$work/samples.dirty"
    sleep 1
  done
  median <"$work/samples.pss" >>"$work/$2.pss"
  median <"$work/samples.private" >>"$work/$2.private"
  median <"$work/samples.dirty" >>"$work/$2.dirty"
  rm -f "$work"/samples.*
}

measure_console() {
  local run
  run=$(mktemp -d "$work/run.XXXXXX")
  python3 bench/lib/dashboard_ready.py forget "$AGENT_PORT"
  XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache "$CONSOLE" >"$run/log" 2>&1 &
  program=$!
  if ! python3 bench/lib/dashboard_ready.py wait "$AGENT_PORT" 30; then
    echo "tovanel-agent did not show the dashboard; its output:" >&2
    cat "$run/log" >&2
    return 1
  fi
  settle_and_measure "$program" console
  stop_pid "$program"
  program=""
  remove_run_dir "$run"
}

measure_floor() {
  local run
  run=$(mktemp -d "$work/run.XXXXXX")
  if ! XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache \
    "$PROBE" --leave-running --region "$REGION" --log "$run/log" -- "$FLOOR" >"$run/probe"; then
    cat "$run/log" >&2
    return 1
  fi
  program=$(awk '/^pid/ {print $2}' "$run/probe")
  settle_and_measure "$program" floor
  stop_pid "$program"
  program=""
  remove_run_dir "$run"
}

for i in $(seq "$RUNS"); do
  if [ $((i % 2)) -eq 1 ]; then
    measure_console
    measure_floor
  else
    measure_floor
    measure_console
  fi
done

figures samples-ratio "memory on the dashboard (Pss)" KiB 1.10 \
  tovanel-agent "$work/console.pss" bare-window "$work/floor.pss"
figures samples-ratio "  (private memory)" KiB - \
  tovanel-agent "$work/console.private" bare-window "$work/floor.private"
figures samples-ratio "  (private dirty memory)" KiB - \
  tovanel-agent "$work/console.dirty" bare-window "$work/floor.dirty"
for name in console floor; do
  echo "  last $name reading, Pss/private/private dirty KiB:" \
    "$(grep -v '^total' "$work/$name.tree" | awk '{printf "%s%s %s/%s/%s", sep, $2, $3, $4, $5; sep = ", "}')"
done
