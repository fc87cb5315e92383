#!/usr/bin/env bash
# Sizes: tovanel-agent stripped (a stripped copy; the build's program stays as
# it is) with the interface inside, and the embedded interface's compressed
# size, each distinct block of the table counted once. 1 KB = 1000 bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/common.sh

CONSOLE=$BUILD_DIR/bin/tovanel-agent
SIZES=$BUILD_DIR/tools/asset-sizes
require "$CONSOLE" "$SIZES"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$CONSOLE" "$work/tovanel-agent"
strip --strip-all "$work/tovanel-agent"
program=$(stat -c %s "$work/tovanel-agent")
"$SIZES" >"$work/sizes"
compressed=$(awk '/^compressed-bytes/ {print $2}' "$work/sizes")
decompressed=$(awk '/^decompressed-bytes/ {print $2}' "$work/sizes")
entries=$(awk '/^entries/ {print $2}' "$work/sizes")

kb() { awk -v b="$1" 'BEGIN {printf "%.1f", b / 1000}'; }
echo "$(figures limit "tovanel-agent, stripped" "$(kb "$program")" KB 600) ($program bytes)"
echo "$(figures limit "embedded interface, compressed" "$(kb "$compressed")" KB 50)" \
  "($compressed bytes in $entries entries; $(kb "$decompressed") KB decompressed)"
