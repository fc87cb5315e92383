#!/usr/bin/env bash
# The NSIS installer under Wine, which has no WebView2 runtime: a silent
# install puts the files, the Start-menu entry and the uninstall entry in place
# and logs the missing runtime; a running console (a stand-in window of its
# class) makes a silent install fail with exit code 4 and leaves the old
# files as they were; a silent uninstall removes everything but the user's
# data folder. A build that carries the WebView2 bootstrapper runs it
# silently where the runtime is missing.
# Usage: test_nsis.sh BUILD_DIR VERSION TOOLS_DIR
build=$1
version=$2
tools=$3
here=$(cd "$(dirname "$0")" && pwd)
installer=$build/tovanel-agent-setup-$version.exe
. "$here/installer_wine.sh" nsis
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Silvanode.Desktop'

local_data=$(windows_variable LOCALAPPDATA)
dir=$(unix_path "$local_data\\Programs\\Pos Tovanel Agent")
entry=$(unix_path "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Pos Tovanel Agent.lnk")
data=$(unix_path "$local_data\\Silvanode.Desktop")
mkdir -p "$data"
echo '{"baseUrl":"http://192.168.1.20:9000"}' >"$data/settings.json"

code=0
wine "$(winepath -w "$installer")" /S || code=$?
check "a silent install succeeds (exit $code)" test "$code" -eq 0
check "the shipped program is installed" cmp -s "$dir/tovanel-agent.exe" "$build/ship/tovanel-agent.exe"
check "the loader is installed beside it" test -f "$dir/WebView2Loader.dll"
check "libidn2's DLL is installed beside it" cmp -s "$dir/libidn2-0.dll" "$build/ship/libidn2-0.dll"
check "so is where its source is" cmp -s "$dir/libidn2-source.txt" "$build/ship/libidn2-source.txt"
check "the licence notices are installed beside it" cmp -s "$dir/NOTICES.txt" "$build/ship/NOTICES.txt"
check "the uninstaller is installed" test -f "$dir/uninstall.exe"
check "the Start-menu entry exists" test -f "$entry"
check "the uninstall entry names the product" \
  bash -c "wine reg query '$key' /v DisplayName | grep -q 'Pos Tovanel Agent'"
check "the log names the missing WebView2 runtime" \
  grep -q "Microsoft Edge WebView2 Runtime: not installed" "$dir/install.log"

# A console left running: the installer must not replace its files.
echo "the installed build" >"$dir/tovanel-agent.exe"
ready=$(mktemp -u "$WINEPREFIX/drive_c/ready.XXXX")
wine "$tools/console_window_stand_in.exe" "$(winepath -w "$ready")" 120 &
stand_in=$!
for _ in $(seq 1 100); do
  [ -e "$ready" ] && break
  sleep 0.2
done
check "the stand-in console window is open" test -e "$ready"
code=0
wine "$(winepath -w "$installer")" /S || code=$?
check "a silent install over the running console exits with 4 (got $code)" test "$code" -eq 4
check "the running console's files are left as they were" \
  grep -qx "the installed build" "$dir/tovanel-agent.exe"
kill "$stand_in" 2>/dev/null || true
wait "$stand_in" 2>/dev/null || true

# The uninstaller copies itself aside and runs from there, so its end is awaited here.
wine "$local_data\\Programs\\Pos Tovanel Agent\\uninstall.exe" /S
for _ in $(seq 1 60); do
  [ -e "$dir" ] || break
  sleep 1
done
check "the install folder is removed" test ! -e "$dir"
check "the Start-menu entry is removed" test ! -e "$entry"
check "the uninstall entry is removed" bash -c "! wine reg query '$key' >/dev/null 2>&1"
check "the data folder is kept" grep -q baseUrl "$data/settings.json"

# A build carrying the bootstrapper (a stand-in that records how it is run).
carrying=$WINEPREFIX/carrying
WEBVIEW2_BOOTSTRAPPER=$tools/bootstrapper_stand_in.exe NOTICES=$build/notices/copyright env -u SIGN_PKCS12 -u COMPONENTS "$here/../package.sh" \
  "$build/bin/tovanel-agent.exe" "$build/ship/WebView2Loader.dll" "$here/../../../icons/icon.ico" \
  "$version" "$carrying" "$build/ship/libidn2-0.dll" "$build/ship/libidn2-source.txt" >/dev/null
record=$WINEPREFIX/drive_c/bootstrapper.txt
code=0
BOOTSTRAPPER_RECORD='C:\bootstrapper.txt' wine "$(winepath -w "$carrying/tovanel-agent-setup-$version.exe")" /S ||
  code=$?
check "the build carrying the bootstrapper installs (exit $code)" test "$code" -eq 0
check "the missing runtime's bootstrapper ran silently" grep -q "/silent /install" "$record"
check "the log names the bootstrapper's end" \
  grep -q "the bootstrapper ended with code 0" "$dir/install.log"
code=0
BOOTSTRAPPER_RECORD='C:\bootstrapper.txt' wine "$(winepath -w "$carrying/tovanel-agent-setup-$version.exe")" /S ||
  code=$?
check "the runtime it registered is found by the next install (exit $code)" \
  grep -q "Runtime: version 120.0.2210.91" "$dir/install.log"
check "the bootstrapper runs only while the runtime is missing" test "$(wc -l <"$record")" -eq 1
finish
