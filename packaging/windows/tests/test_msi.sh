#!/usr/bin/env bash
# The MSI under Wine's msiexec, which has no WebView2 runtime: without the
# runtime and without SKIPWEBVIEW2CHECK=1 the package is refused; the runtime's
# per-user key lets a lower-numbered build install; the build under test
# upgrades it in place (its version read back from the installed file); an
# older package over it is refused; a silent removal leaves no program files.
# The user's data folder is kept throughout. The install folder's permissions
# are read from the package's tables.
# Usage: test_msi.sh BUILD_DIR VERSION TOOLS_DIR
build=$1
version=$2
tools=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/installer_wine.sh" msi
msi=$build/tovanel-agent-$version.msi
runtime_key='HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'

# The lower-numbered build: the same packaging around a program without a
# version block (the stand-in window), so the upgrade shows in the file.
older=$WINEPREFIX/older
older_version=$(awk -F. '{ print $1 "." $2 "." ($3 > 0 ? $3 - 1 : 0) }' <<<"$version")
[ "$older_version" != "$version" ] || older_version=0.0.1
NOTICES=$build/notices/copyright env -u SIGN_PKCS12 -u WEBVIEW2_BOOTSTRAPPER -u COMPONENTS "$here/../package.sh" \
  "$tools/console_window_stand_in.exe" "$build/ship/WebView2Loader.dll" "$here/../../../icons/icon.ico" \
  "$older_version" "$older" "$build/ship/libidn2-0.dll" "$build/ship/libidn2-source.txt" >/dev/null
older_msi=$older/tovanel-agent-$older_version.msi
older_product=$(msiinfo export "$older_msi" Property | sed -n 's/^ProductCode\t//p' | tr -d '\r')

dir=$(unix_path "$(windows_variable ProgramFiles)\\Pos Tovanel Agent")
data=$(unix_path "$(windows_variable LOCALAPPDATA)\\Silvanode.Desktop")
mkdir -p "$data"
echo '{"baseUrl":"http://192.168.1.20:9000"}' >"$data/settings.json"
data_kept() { grep -q baseUrl "$data/settings.json"; }
# Wine puts the per-machine entry in the user's Start menu; Windows in the common one.
shortcut_exists() {
  local name="Microsoft\\Windows\\Start Menu\\Programs\\Pos Tovanel Agent.lnk"
  [ -f "$(unix_path "$(windows_variable ProgramData)\\$name")" ] ||
    [ -f "$(unix_path "$(windows_variable APPDATA)\\$name")" ]
}
shortcut_gone() { ! shortcut_exists; }
msiexec() { wine msiexec "$@" >/dev/null 2>&1; }
# Wine gives a program's exit code modulo 256: 1603 (install failed) is 67.
refused() { [ "$1" -eq 67 ] || [ "$1" -eq 1603 ]; }
# Wine's msiexec does not write a refusal's text to its log: the package's
# launch conditions are read instead.
conditions=$(msiinfo export "$msi" LaunchCondition)
condition_says() { grep -qF "$1" <<<"$conditions"; }

# The install folder's permissions, wherever INSTALLDIR points, as the
# package's tables state them (Wine's msiexec does not apply them): one
# MsiLockPermissionsEx row for the folder the Program component creates, set
# before the files go in, and no LockPermissions table beside it (Windows
# Installer refuses both, 1941).
table() { { msiinfo export "$msi" "$1" 2>/dev/null || true; } | tr -d '\r' | tail -n +4; }
locks=$(table MsiLockPermissionsEx)
sequence=$(table InstallExecuteSequence)
step() { sed -n "s/^$1\t[^\t]*\t//p" <<<"$sequence"; }
check "one permission row, for the install folder as created" \
  test "$(cut -f2,3 <<<"$locks")" = $'INSTALLDIR\tCreateFolder'
check "the Program component creates the install folder" grep -qx $'INSTALLDIR\tProgram' <<<"$(table CreateFolder)"
check "no LockPermissions table" bash -c "! msiinfo tables '$msi' | grep -qx LockPermissions"
check "the folder is secured before the files are installed" test "$(step CreateFolders)" -lt "$(step InstallFiles)"
# Owned by Administrators; nothing inherited from the folder above; full
# control for SYSTEM and Administrators, read and execute for Users, passed on
# to what the folder holds.
granted=$(wine "$tools/security_descriptor.exe" "$(cut -f4 <<<"$locks")" | tr -d '\r' || true)
check "the install folder's descriptor grants what it should (read: $(tr "\n" ";" <<<"$granted"))" test "$granted" = \
  "$(printf '%s\n' 'owner S-1-5-32-544' 'dacl protected' \
    'allow S-1-5-18 0x001f01ff objects folders' 'allow S-1-5-32-544 0x001f01ff objects folders' \
    'allow S-1-5-32-545 0x001200a9 objects folders')"

# The runtime check: absent, or registered as 0.0.0.0 (a removed runtime), refuses.
for runtime in absent 0.0.0.0; do
  [ "$runtime" = absent ] || wine reg add "$runtime_key" /v pv /d "$runtime" /f >/dev/null
  code=0
  msiexec /i "$(winepath -w "$msi")" /qn || code=$?
  check "without the runtime ($runtime) the package is refused (exit $code)" refused "$code"
  check "nothing is installed ($runtime)" test ! -e "$dir/tovanel-agent.exe"
done

wine reg add "$runtime_key" /v pv /d 120.0.2210.91 /f >/dev/null
code=0
msiexec /i "$(winepath -w "$older_msi")" /qn || code=$?
check "with the runtime's per-user key the $older_version build installs (exit $code)" test "$code" -eq 0
check "the $older_version program is in place" test -f "$dir/tovanel-agent.exe"
wine reg delete "$runtime_key" /f >/dev/null

code=0
msiexec /i "$(winepath -w "$msi")" /qn SKIPWEBVIEW2CHECK=1 || code=$?
check "with SKIPWEBVIEW2CHECK=1 the $version build installs over it (exit $code)" test "$code" -eq 0
installed=$(wine "$tools/file_version.exe" "$(winepath -w "$dir/tovanel-agent.exe")" | tr -d '\r' || true)
check "the installed program's version is $version (read $installed)" test "$installed" = "$version"
check "it is the shipped program" cmp -s "$dir/tovanel-agent.exe" "$build/ship/tovanel-agent.exe"
check "the loader is installed beside it" test -f "$dir/WebView2Loader.dll"
for file in libidn2-0.dll libidn2-source.txt; do
  check "$file is installed beside it" cmp -s "$dir/$file" "$build/ship/$file"
done
check "the licence notices are installed beside it" cmp -s "$dir/NOTICES.txt" "$build/ship/NOTICES.txt"
check "the Start-menu entry exists" shortcut_exists
check "the $older_version build is no longer registered" bash -c \
  "! wine reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$older_product' >/dev/null 2>&1"
check "the data folder is kept by the upgrade" data_kept

code=0
msiexec /i "$(winepath -w "$older_msi")" /qn SKIPWEBVIEW2CHECK=1 || code=$?
check "the older build over the newer one is refused (exit $code)" refused "$code"
check "the package's refusal texts name the runtime and SKIPWEBVIEW2CHECK" \
  condition_says "needs the Microsoft Edge WebView2 Runtime (Evergreen), which is not installed. Install it first"
check "the package's refusal texts say when a newer version is installed" \
  condition_says "A newer version of Pos Tovanel Agent is already installed"
installed=$(wine "$tools/file_version.exe" "$(winepath -w "$dir/tovanel-agent.exe")" | tr -d '\r' || true)
check "the $version program stays (read $installed)" test "$installed" = "$version"

code=0
msiexec /x "$(winepath -w "$msi")" /qn || code=$?
check "a silent removal succeeds (exit $code)" test "$code" -eq 0
check "no program files are left" bash -c "[ ! -e '$dir' ] || [ -z \"\$(ls -A '$dir')\" ]"
check "the Start-menu entry is removed" shortcut_gone
check "the data folder is kept by the removal" data_kept
finish
