# Sourced by the packaging tests: check() runs one check and reports it,
# finish() prints the count and fails the test when a check failed.
passes=0
failures=0
check() { # description command...
  if "${@:2}"; then
    echo "ok: $1"
    passes=$((passes + 1))
  else
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}
finish() {
  echo "$(basename "$0"): $passes checks held, $failures failed"
  [ "$failures" -eq 0 ]
}
