# shellcheck shell=bash
# Running a Google Benchmark program of the build so that its ratios can be
# read afterwards. Sourced by scripts/bench.sh and by the scripts in bench/.

# run_gbench PROGRAM JSON: the repetitions of all cases are interleaved at
# random, so the cases a ratio compares are measured side by side under the
# same load; the table shows the aggregates, JSON gets them for figures.py.
run_gbench() {
  "$1" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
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
