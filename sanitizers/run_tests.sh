#!/usr/bin/env bash
# The whole C++ test suite once more under AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer: configures build-asan with g++, builds only
# the test programs and what they need, and runs ctest there. Only leaks inside
# system libraries may ever be suppressed (sanitizers/lsan.supp, empty today);
# leaks of our own code never are.
#
# Usage: sanitizers/run_tests.sh [ctest arguments...]
# Environment: ASAN_BUILD_DIR (default build-asan), JOBS (default 2).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${ASAN_BUILD_DIR:-build-asan}
jobs=${JOBS:-2}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

started=$SECONDS
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=g++ \
    -DTOVANEL_SANITIZE=address,undefined -DTOVANEL_BUILD_BENCHMARKS=OFF >/dev/null || exit 1
fi
# The test programs are listed (and so run once) while they are built: the
# runtime options above apply to that too.
cmake --build "$build" --target tovanel_tests -j "$jobs" >"$build/asan-build.log" 2>&1 ||
  { tail -40 "$build/asan-build.log"; echo "sanitizer build failed"; exit 1; }
echo "sanitizer build: $((SECONDS - started)) s"

tested=$SECONDS
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@")
code=$?
echo "sanitizer tests: $((SECONDS - tested)) s"
exit $code
