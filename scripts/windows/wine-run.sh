#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own prefix, quietly, and
# exits with its exit code. The prefix is made on first use (half a minute);
# a persistent Wine server, with Wine's services, spares each later program
# their start (scripts/test.sh stops it with `wineserver -k` when the tests
# are done).
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/tovanel-wine-$(id -u)}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=} # no Mono or Gecko prompts
{
  flock 9
  # The server lives on after this script: it must hold neither the lock nor
  # our output, or the next caller (and CTest reading the output) would wait
  # for it to end. Already running: nothing to do.
  [ -d "$WINEPREFIX" ] || wineboot -i </dev/null >/dev/null 2>&1 9>&-
  # A server started for another X display (or for none, as a build's test
  # discovery starts it) would put this program's windows there, with that
  # display's size: it is stopped, and a server for this display started.
  if [ "$(cat "$WINEPREFIX.display" 2>/dev/null)" != "${DISPLAY:-}" ]; then
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
  fi
  # A new server also wants Wine's own services, which outlive the program
  # that starts them: they are started here, detached from our output too.
  if wineserver -p 60 </dev/null >/dev/null 2>&1 9>&-; then
    printf '%s' "${DISPLAY:-}" >"$WINEPREFIX.display"
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1 9>&-
  fi
} 9>"$WINEPREFIX.lock"
exec wine "$@"
