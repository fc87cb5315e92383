# shellcheck shell=bash
# Running a Google Benchmark program of the build so that its ratios can be
# read afterwards. Sourced by scripts/bench.sh and by the scripts in bench/.

# time_wait_sockets: TCP sockets of this machine in TIME_WAIT (state 06).
time_wait_sockets() {
  awk '$4 == "06" {n++} END {print n + 0}' /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# settle_connections: waits (at most 70 s) until few closed connections are
# left in TIME_WAIT. Every loopback request of the HTTP benchmarks leaves one
# for 60 s, and once some ten thousand pile up, new connections to the same
# server start to stall: a request then costs milliseconds instead of a tenth
# of one, whatever the code under test does.
settle_connections() {
  local waited=0
  while [ "$(time_wait_sockets)" -gt 2000 ] && [ "$waited" -lt 70 ]; do
    [ "$waited" -eq 0 ] && echo "(waiting for $(time_wait_sockets) closed connections in TIME_WAIT to clear)"
    sleep 5
    waited=$((waited + 5))
  done
}

# run_gbench PROGRAM JSON: many short repetitions of all cases, interleaved at
# random, so the cases a ratio compares are measured side by side under the
# same load; short, so that an HTTP benchmark opens a few thousand connections
# rather than tens of thousands. The table shows the aggregates; JSON gets
# them and every repetition (the spread of a figure) for figures.py.
run_gbench() {
  settle_connections
  "$1" --benchmark_repetitions=12 --benchmark_min_time=0.05 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$2" --benchmark_out_format=json
}

# gbench_results NAME DIR: prints the path of <build>/bench/NAME's results from
# this `make bench` run, or runs NAME now (its table to standard error) and
# leaves the results in DIR when the calling script runs on its own.
gbench_results() {
  local name=$1 dir=$2
  if [ -n "${TOVANEL_BENCH_RESULTS:-}" ] && [ -f "$TOVANEL_BENCH_RESULTS/$name.json" ]; then
    echo "$TOVANEL_BENCH_RESULTS/$name.json"
    return
  fi
  run_gbench "${TOVANEL_BUILD_DIR:-build}/bench/$name" "$dir/$name.json" >&2
  echo "$dir/$name.json"
}
