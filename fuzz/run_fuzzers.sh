#!/usr/bin/env bash
# Builds the fuzz targets (clang with ASan and UBSan, in build-fuzz) and runs
# each one: first every input kept in fuzz/regressions/<target>/ once, then
# fuzzing for the given time from its seed corpus fuzz/corpus/<target>/.
# What a run discovers goes to <build>/corpus/<target>/, outside the tree; an
# input that fails is copied to fuzz/regressions/<target>/ to be kept.
#
# Usage: fuzz/run_fuzzers.sh <seconds per target> [target...]
# Environment: FUZZ_BUILD_DIR (default build-fuzz), JOBS (default 2),
# FUZZ_RUNS (a target also stops once it has run this many inputs; `make fuzz`
# sets it, so that each target runs its ten million inputs and no longer).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run_fuzzers.sh <seconds per target> [target...]}
shift
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-2}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(command_channel_fuzz asset_request_fuzz url_allowlist_fuzz
                                     request_options_fuzz files_scope_fuzz)

started=$SECONDS
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=clang++ -DTOVANEL_BUILD_FUZZERS=ON \
    -DTOVANEL_BUILD_TESTS=OFF -DTOVANEL_BUILD_BENCHMARKS=OFF >/dev/null || exit 1
fi
cmake --build "$build" --target fuzzers -j "$jobs" >"$build/fuzz-build.log" 2>&1 ||
  { tail -40 "$build/fuzz-build.log"; echo "fuzz targets: build failed"; exit 1; }
echo "fuzz targets built in $((SECONDS - started)) s"

# The scratch trees of the file targets live in memory where the system
# offers it: their writes and resets then never wait for a disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in "${targets[@]}"; do
  bin=$build/fuzz/$target
  kept=fuzz/regressions/$target
  work=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$work" "$artifacts"
  log=$build/$target.log

  mapfile -t replay < <(find "$kept" -type f ! -name '*.md' 2>/dev/null | sort)
  if [ ${#replay[@]} -gt 0 ] && ! "$bin" "${replay[@]}" >"$log" 2>&1; then
    tail -30 "$log"
    echo "$target: a kept regression input fails again"
    status=1
    continue
  fi

  rm -f "$artifacts"/*
  limit=()
  [ -z "${FUZZ_RUNS:-}" ] || limit=(-runs="$FUZZ_RUNS")
  target_started=$SECONDS
  "$bin" -max_total_time="$seconds" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$target" >"$log" 2>&1
  code=$?
  took=$((SECONDS - target_started))
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
  rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+).*/\1/p' "$log" | tail -1)
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
  if [ "$code" -ne 0 ]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5
    mkdir -p "$kept"
    for found in "$artifacts"/*; do
      [ -f "$found" ] || continue
      cp "$found" "$kept/"
      echo "$target: kept the failing input as $kept/$(basename "$found")"
    done
    echo "$target: FAILED (log: $log)"
    status=1
  else
    echo "$target: ${runs:-?} runs in ${took} s (${rate:-?} a second, ${coverage:-cov: ?}), ${#replay[@]} regression inputs, no findings"
  fi
done
echo "fuzzing finished in $((SECONDS - started)) s"
exit $status
