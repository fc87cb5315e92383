#!/usr/bin/env bash
# Runs every benchmark program of the build (<build>/bench/bench_*) and every
# script benchmark (bench/*.sh), one after another so that they do not disturb
# each other's figures.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export TOVANEL_BUILD_DIR=$BUILD_DIR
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
