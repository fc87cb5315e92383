#!/usr/bin/env bash
# Runs every benchmark program of the build (<build>/bench/bench_*) and every
# script benchmark (bench/*.sh), one after another so that they do not disturb
# each other's figures. Every figure is also written, one JSON line each, to
# TOVANEL_BENCH_FIGURES (default <build>/bench-figures.jsonl, after a first
# line about the run); bench/compare.py compares two such files.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export TOVANEL_BUILD_DIR=$BUILD_DIR
TOVANEL_BENCH_FIGURES=${TOVANEL_BENCH_FIGURES:-$BUILD_DIR/bench-figures.jsonl}
export TOVANEL_BENCH_FIGURES
python3 - "$TOVANEL_BENCH_FIGURES" <<'PY'
import json, os, platform, sys, time
with open(sys.argv[1], "w") as f:
    json.dump({"run": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
               "machine": f"{platform.node()}, {os.cpu_count()} cores, {platform.release()}",
               "load_average": os.getloadavg()[0]}, f)
    f.write("\n")
PY
shopt -s nullglob
source bench/lib/gbench.sh
# The programs' results, from which the scripts below print their ratios.
TOVANEL_BENCH_RESULTS=$(mktemp -d)
export TOVANEL_BENCH_RESULTS
trap 'rm -rf "$TOVANEL_BENCH_RESULTS"' EXIT
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  run_gbench "$b" "$TOVANEL_BENCH_RESULTS/$(basename "$b").json"
done
for s in bench/*.sh; do
  echo "== $s"
  bash "$s"
done
echo "figures written to $TOVANEL_BENCH_FIGURES"
