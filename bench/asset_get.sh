#!/usr/bin/env bash
# Asset get: the table's lookup and decompression of the largest embedded file
# against a one-shot Brotli decode of the same bytes into a buffer of the known
# size (bench_assets), and the allocations each makes; the only allocation a
# lookup needs is its result.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/common.sh
require "$BUILD_DIR/bench/bench_assets"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results=$(gbench_results bench_assets "$work")
figures gbench-ratio "$results" "asset get against one-shot decode" \
  BM_TableGet BM_OneShotDecompress 1.05
figures gbench-counter "$results" "  allocations per get" BM_TableGet allocs_per_op 1
figures gbench-counter "$results" "  allocations per one-shot decode" \
  BM_OneShotDecompress allocs_per_op
