#!/usr/bin/env bash
# Runs a Windows program under Wine with the WebView2 stand-in, a test tool
# that is never shipped: a copy of the program's folder gets the stand-in's
# WebView2Loader.dll in place of the SDK's, and the stand-in's driver
# (standin/driver/driver.mjs) shows the program's web view in Debian's Chromium.
#
#   scripts/windows/standin-run.sh [--cdp WS_URL] [--] PROGRAM [ARGS...]
#
# Without --cdp the driver starts a headless Chromium on the program's
# profile folder. With --cdp it shows the page in a new tab of the browser
# whose DevTools WebSocket address is WS_URL (as its /json/version gives
# it), so a test can drive and inspect the same page.
# TOVANEL_STANDIN_RECORD=FILE has the driver write every message of the
# program to FILE; TOVANEL_STANDIN_HOLD_HELLO=FILE has it answer the
# program's hello only once FILE exists (TOVANEL_STANDIN_HOLD_CREATE_VIEW=FILE
# the same for its createView); TOVANEL_STANDIN_DLL names another
# build of the stand-in.
# Ends when the program ends, with its exit code, after stopping the driver
# and the Chromium it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: $0 [--cdp WS_URL] [--] PROGRAM [ARGS...]" >&2; exit 2; }

driver_args=()
while [ $# -gt 0 ]; do
  case $1 in
  --cdp) [ $# -ge 2 ] || usage; driver_args+=(--cdp "$2"); shift 2 ;;
  --) shift; break ;;
  -*) usage ;;
  *) break ;;
  esac
done
[ $# -ge 1 ] || usage
program=$1
shift
dll=${TOVANEL_STANDIN_DLL:-$root/build-windows/standin/WebView2Loader.dll}
[ -f "$program" ] || { echo "$0: no program at $program" >&2; exit 2; }
[ -f "$dll" ] || { echo "$0: no stand-in loader at $dll (make windows builds it)" >&2; exit 2; }
[ -z "${TOVANEL_STANDIN_RECORD:-}" ] || driver_args+=(--record "$TOVANEL_STANDIN_RECORD")
[ -z "${TOVANEL_STANDIN_HOLD_HELLO:-}" ] || driver_args+=(--hold-hello "$TOVANEL_STANDIN_HOLD_HELLO")
[ -z "${TOVANEL_STANDIN_HOLD_CREATE_VIEW:-}" ] ||
  driver_args+=(--hold-create-view "$TOVANEL_STANDIN_HOLD_CREATE_VIEW")

work=$(mktemp -d "${TMPDIR:-/tmp}/tovanel-standin-XXXXXX")
driver_pid=
finish() {
  if [ -n "$driver_pid" ]; then
    kill "$driver_pid" 2>/dev/null || true
    wait "$driver_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The program loads its loader from its own folder only.
mkdir "$work/program"
cp -a "$(dirname "$program")/." "$work/program/"
cp "$dll" "$work/program/WebView2Loader.dll"

mkfifo "$work/driver-out"
node --experimental-websocket --no-warnings "$root/standin/driver/driver.mjs" "${driver_args[@]}" \
  >"$work/driver-out" </dev/null &
driver_pid=$!
exec 8<"$work/driver-out"
address=
while IFS= read -r -t 30 line <&8; do
  if [[ $line =~ ^Stand-in\ driver\ at\ (127\.0\.0\.1:[0-9]+)$ ]]; then
    address=${BASH_REMATCH[1]}
    break
  fi
done
[ -n "$address" ] || { echo "$0: the stand-in driver did not start" >&2; exit 1; }
# Later lines of the driver go on to our output.
cat <&8 &
exec 8<&-

status=0
TOVANEL_STANDIN=$address "$root/scripts/windows/wine-run.sh" \
  "$work/program/$(basename "$program")" "$@" || status=$?
exit "$status"
