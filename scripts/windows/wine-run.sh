#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own prefix, quietly, and
# exits with its exit code. The prefix is made on first use (half a minute);
# a persistent Wine server spares each later program the server's start
# (scripts/test.sh stops it with `wineserver -k` when the tests are done).
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/tovanel-wine-$(id -u)}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=} # no Mono or Gecko prompts
{
  flock 9
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
  wineserver -p 60 2>/dev/null || true # already running: nothing to do
} 9>"$WINEPREFIX.lock"
exec wine "$@"
