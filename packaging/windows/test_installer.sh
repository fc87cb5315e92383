#!/usr/bin/env bash
# Installs the console silently under Wine, checks the installed files, the
# Start-menu entry and the uninstall entry, then uninstalls silently and
# checks that they are gone. Usage: test_installer.sh INSTALLER.exe
set -euo pipefail
installer=$1
run=$(cd "$(dirname "$0")/../../scripts/windows" && pwd)/wine-run.sh
# The tests' Wine prefix, as wine-run.sh chooses it, for winepath too.
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/tovanel-wine-$(id -u)}
export WINEDEBUG=-all
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Silvanode.Desktop'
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

# Windows' folders of this prefix's user, as Wine's programs see them.
windows_variable() { "$run" cmd /c echo "%$1%" | tr -d '\r'; }
local_data=$(windows_variable LOCALAPPDATA)
roaming=$(windows_variable APPDATA)
dir=$(winepath -u "$local_data\\Programs\\Pos Tovanel Agent")
entry=$(winepath -u "$roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Pos Tovanel Agent.lnk")

"$run" "$(winepath -w "$installer")" /S
check "the program is installed" test -f "$dir/tovanel-agent.exe"
check "the loader is installed beside it" test -f "$dir/WebView2Loader.dll"
check "the uninstaller is installed" test -f "$dir/uninstall.exe"
check "the Start-menu entry exists" test -f "$entry"
check "the uninstall entry names the product" \
  bash -c "'$run' reg query '$key' /v DisplayName | grep -q 'Pos Tovanel Agent'"

# The uninstaller copies itself aside and runs from there, so its end is awaited here.
"$run" "$local_data\\Programs\\Pos Tovanel Agent\\uninstall.exe" /S
for _ in $(seq 1 60); do
  [ -e "$dir" ] || break
  sleep 1
done
check "the install folder is removed" test ! -e "$dir"
check "the Start-menu entry is removed" test ! -e "$entry"
check "the uninstall entry is removed" bash -c "! '$run' reg query '$key' >/dev/null 2>&1"

echo "installer test: $passes checks held, $failures failed"
[ "$failures" -eq 0 ]
