#!/usr/bin/env bash
# stage.sh TITLE COMMAND...: runs one build stage quietly. Prints one line with
# the stage's title and time; when the command fails, prints its whole output
# first and exits with its code.
set -uo pipefail
title=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s.%N)
"$@" >"$log" 2>&1
code=$?
elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
if [ "$code" -ne 0 ]; then
  cat "$log" >&2
  echo "$title: FAILED after ${elapsed} s (exit $code)" >&2
  exit "$code"
fi
echo "$title: done in ${elapsed} s"
