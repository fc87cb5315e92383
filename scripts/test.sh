#!/usr/bin/env bash
# Runs every test runner in turn and ends with one summary line per runner.
# Exits non-zero when any runner failed.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export TOVANEL_BUILD_DIR=$BUILD_DIR
logs=$(mktemp -d)
summaries=()
status=0

record() { # name exit-code passed failed
  local name=$1 code=$2 passed=${3:-0} failed=${4:-0}
  if [ "$code" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  [ "$code" -eq 0 ] || status=1
  summaries+=("$name: $passed passed, $failed failed")
}

# A runner whose log ($logs/<name>) ends with "<name>: N passed, M failed".
record_summary() { # name exit-code
  record "$1" "$2" "$(sed -nE "s/^$1: ([0-9]+) passed.*/\\1/p" "$logs/$1")" \
    "$(sed -nE "s/^$1: [0-9]+ passed, ([0-9]+) failed\$/\\1/p" "$logs/$1")"
}

ctest_runner() { # name title command...
  local name=$1 title=$2
  shift 2
  echo "== $title"
  "$@" 2>&1 | tee "$logs/$name"
  local code=${PIPESTATUS[0]} total failed
  total=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$logs/$name" | tail -1)
  failed=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$logs/$name" | tail -1)
  record "$name" "$code" $(( ${total:-0} - ${failed:-0} )) "${failed:-0}"
}
echo "== Formatting and type checks (make lint)"
scripts/lint.sh 2>&1 | tee "$logs/lint"
code=${PIPESTATUS[0]}
record_summary lint "$code"

ctest_runner ctest "C++ tests (ctest)" \
  bash -c 'cd "$1" && ctest --output-on-failure -j "$(nproc)"' _ "$BUILD_DIR"
ctest_runner sanitizers "C++ tests under ASan and UBSan" sanitizers/run_tests.sh

# The cross-built Windows program's C++ tests, each run under Wine. Wine now
# and then fails to start a program at all (no output, 0.07 s, once in some
# thousand starts here), so a failed test runs once more: a real failure
# fails twice and is reported.
ctest_runner windows "Windows C++ tests under Wine (ctest)" \
  bash -c 'cd "$1" && ctest --output-on-failure -j 2 --repeat until-pass:2' _ \
  "${WINDOWS_BUILD_DIR:-build-windows}"
WINEPREFIX=${TMPDIR:-/tmp}/tovanel-wine-$(id -u) wineserver -k 2>/dev/null || true

# What ships, built a second time elsewhere and compared byte for byte.
echo "== Reproducible builds (packaging/reproduce.sh)"
packaging/reproduce.sh "$BUILD_DIR" "${WINDOWS_BUILD_DIR:-build-windows}" 2>&1 | tee "$logs/reproduce"
code=${PIPESTATUS[0]}
record_summary reproduce "$code"

echo "== Short fuzz runs"
fuzz/run_fuzzers.sh "${FUZZ_SECONDS:-15}" 2>&1 | tee "$logs/fuzz"
code=${PIPESTATUS[0]}
record fuzz "$code" "$(grep -c 'no findings$' "$logs/fuzz")" "$(grep -cE 'FAILED|fails again' "$logs/fuzz")"

echo "== Interface tests (vitest)"
(cd ui && npx vitest run --reporter=default) 2>&1 | tee "$logs/vitest"
code=${PIPESTATUS[0]}
line=$(sed 's/\x1b\[[0-9;]*m//g' "$logs/vitest" | grep -E '^\s*Tests\s' | tail -1)
passed=$(sed -nE 's/.* ([0-9]+) passed.*/\1/p' <<<"$line")
failed=$(sed -nE 's/.* ([0-9]+) failed.*/\1/p' <<<"$line")
record vitest "$code" "${passed:-0}" "${failed:-0}"

node_runner() { # name dir
  local name=$1 dir=$2
  echo "== $name"
  (cd "$dir" && xvfb-run -a -s '-screen 0 1280x1024x24' node --test --test-concurrency=1 tests/) 2>&1 | tee "$logs/$name"
  local code=${PIPESTATUS[0]}
  local passed failed
  passed=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$logs/$name" | tail -1)
  failed=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$logs/$name" | tail -1)
  record "$name" "$code" "${passed:-0}" "${failed:-0}"
}
[ -d agent-sim/tests ] && node_runner simulator agent-sim
node_runner "stand-in driver" standin/driver

# The real ASP.NET Core Agent peer, built once here for the browser and window
# suites; without the .NET SDK their peer cases skip themselves (under CI they fail).
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
if command -v dotnet >/dev/null 2>&1; then
  echo "== Agent peer build (dotnet)"
  if dotnet build agent-peer -c Release --artifacts-path "$BUILD_DIR/agent-peer" >"$logs/peer-build" 2>&1; then
    export TOVANEL_AGENT_PEER_BUILT=1
  else
    cat "$logs/peer-build"
    record "agent peer build" 1 0 1
  fi
elif [ "${CI:-}" = true ]; then
  echo "Agent peer suites: dotnet (the .NET SDK) is not installed"
  record "agent peer" 1 0 1
else
  echo "Agent peer suites skipped: dotnet (the .NET SDK) is not installed"
fi
# The browser and window suites, with the Windows program's window
# scenarios under the WebView2 stand-in (Wine again, stopped after them).
node_runner browser e2e
WINEPREFIX=${TMPDIR:-/tmp}/tovanel-wine-$(id -u) wineserver -k 2>/dev/null || true

echo
for s in "${summaries[@]}"; do echo "$s"; done
rm -rf "$logs"
exit $status
