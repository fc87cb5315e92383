# Sourced by the installer tests: a fresh Wine prefix of the test's own
# (WINEPREFIX), apart from the one the other Windows tests share, removed when
# the test ends; with check() and finish() of checks.sh.
# Usage: . installer_wine.sh NAME
set -euo pipefail
export WINEPREFIX=${TMPDIR:-/tmp}/tovanel-installer-$1-$(id -u)
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml= # no Mono or Gecko prompts
unset DISPLAY

end_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
end_wine
trap end_wine EXIT
wineboot -i </dev/null >/dev/null 2>&1
# Windows without a display: the stand-in console window needs a window
# station, which Wine's null driver gives; it takes effect with a new server.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
wineserver -k
wineserver -p 60

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# A folder of Windows (a %VARIABLE%) as Wine's programs see it.
windows_variable() { wine cmd /c echo "%$1%" | tr -d '\r'; }
# The Unix path of a Windows one.
unix_path() { winepath -u "$1" 2>/dev/null; }
