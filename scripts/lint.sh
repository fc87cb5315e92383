#!/usr/bin/env bash
# Formatting and type checks of the whole tree; exits non-zero on any finding.
#   C++: clang-format 16 (the first with InsertBraces) in check mode;
#   interface, simulator and browser tests: prettier --check;
#   interface: svelte-check.
# Prints one line per check and "lint: N passed, M failed" at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
passed=0
failed=0

check() { # title command...
  local title=$1 out
  shift
  if out=$("$@" 2>&1); then
    echo "$title: clean"
    passed=$((passed + 1))
  else
    echo "$out"
    echo "$title: FAILED"
    failed=$((failed + 1))
  fi
}

mapfile -t cpp < <(git ls-files '*.cpp' '*.hpp' '*.h')
check "clang-format" clang-format-16 --dry-run --Werror "${cpp[@]}"
prettier=$PWD/ui/node_modules/.bin/prettier
check "prettier (ui)" bash -c 'cd ui && "$1" --check --log-level warn .' _ "$prettier"
check "prettier (agent-sim, agent-fixture, e2e, standin)" "$prettier" --check --log-level warn \
  'agent-sim/**/*.{js,mjs,json}' 'agent-fixture/*.json' 'e2e/**/*.{js,mjs,json}' 'standin/**/*.{js,mjs,json}' '!**/node_modules/**' '!**/package-lock.json'
check "svelte-check" bash -c 'cd ui && npm run --silent check -- --output machine --threshold warning'

echo "lint: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
