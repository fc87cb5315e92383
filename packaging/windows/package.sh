#!/usr/bin/env bash
# package.sh PROGRAM LOADER ICON VERSION OUT_DIR IDN2_DLL IDN2_SOURCE: makes
# what the Windows build ships, in OUT_DIR:
#   ship/tovanel-agent.exe, ship/WebView2Loader.dll  the stripped program, its loader
#   ship/libidn2-0.dll, ship/libidn2-source.txt      libidn2 (LGPL), stripped, and
#                                                    where its source is
#   ship/NOTICES.txt                                 the licence notices (NOTICES) both install
#   tovanel-agent.debug                              the program's symbols (its debug link)
#   tovanel-agent-setup-VERSION.exe                  the per-user NSIS installer
#   uninstall.exe                                    a copy of the uninstaller it carries
#   tovanel-agent-VERSION.msi                        the per-machine Windows Installer package
#   tovanel-agent-VERSION.cdx.json                   their bill of materials, when COMPONENTS
#                                                    (packaging/notices' components.json) is given
# The program, both installers and the NSIS uninstaller are signed by sign.sh
# (which signs only when SIGN_PKCS12 is given). WEBVIEW2_BOOTSTRAPPER, when
# given, is the Evergreen bootstrapper that the NSIS installer carries.
#
# Unsigned, the same commit gives the same bytes on every build: the files and
# both installers carry the commit's time (source_date.sh), never the build's,
# and the MSI's product and package codes are derived from the version and the
# commit rather than drawn at random.
set -euo pipefail
program=$1 loader=$2 icon=$3 version=$4 out=$5 idn2=$6 idn2_source=$7
here=$(cd "$(dirname "$0")" && pwd)
sign=$here/sign.sh
tools=x86_64-w64-mingw32
ship=$out/ship
[ -f "${NOTICES:-}" ] || { echo "package.sh: NOTICES '${NOTICES:-}' is not a file (the build's notices/copyright)" >&2; exit 1; }

read -r epoch commit < <("$here/../source_date.sh" "$here")
export SOURCE_DATE_EPOCH=$epoch
# wixl and msibuild write the time of day into the MSI: they run with the
# clock stopped at the commit's time (libfaketime).
at_commit_time() { TZ=UTC faketime -f "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" "$@"; }
# A code for this build of the MSI, the same for every build of one version and commit.
msi_code() { # purpose
  python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    "$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$here/tovanel-agent.wxs")" "$1 $version $commit"
}

mkdir -p "$ship"
cp "$NOTICES" "$ship/NOTICES.txt"
# Symbols apart, the program stripped, and a debug link from one to the other,
# so a debugger given the symbol file can read a crash report of the shipped program.
"$tools-objcopy" --only-keep-debug "$program" "$out/tovanel-agent.debug"
"$tools-strip" --strip-all -o "$ship/tovanel-agent.exe" "$program"
(cd "$out" && "$tools-objcopy" --add-gnu-debuglink=tovanel-agent.debug ship/tovanel-agent.exe)
"$sign" "$ship/tovanel-agent.exe"
cp "$loader" "$ship/WebView2Loader.dll"
"$tools-strip" --strip-all -o "$ship/libidn2-0.dll" "$idn2"
cp "$idn2_source" "$ship/libidn2-source.txt"

# The installers keep their files' times.
touch -d "@$epoch" "$ship"/*

nsis_options=()
if [ -n "${WEBVIEW2_BOOTSTRAPPER:-}" ]; then
  [ -f "$WEBVIEW2_BOOTSTRAPPER" ] ||
    { echo "package.sh: WEBVIEW2_BOOTSTRAPPER '$WEBVIEW2_BOOTSTRAPPER' is not a file" >&2; exit 1; }
  nsis_options+=("-DWEBVIEW2_BOOTSTRAPPER=$(cd "$(dirname "$WEBVIEW2_BOOTSTRAPPER")" && pwd)/$(basename "$WEBVIEW2_BOOTSTRAPPER")")
fi
setup=$out/tovanel-agent-setup-$version.exe
makensis -V2 -DPROGRAM_DIR="$ship" -DICON_FILE="$icon" -DVERSION="$version" -DOUT_FILE="$setup" \
  -DSIGN="$sign" -DUNINSTALLER_COPY="$out/uninstall.exe" "${nsis_options[@]}" "$here/tovanel-agent.nsi"
chmod 644 "$out/uninstall.exe"

# wixl finds the files it packs in its working folder.
msi=$out/tovanel-agent-$version.msi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$ship/tovanel-agent.exe" "$ship/WebView2Loader.dll" "$ship/libidn2-0.dll" \
  "$ship/libidn2-source.txt" "$ship/NOTICES.txt" "$stage/"
cp "$icon" "$stage/icon.ico"
touch -d "@$epoch" "$stage"/*
(cd "$stage" && at_commit_time wixl -a x64 -D Version="$version" -D ProductCode="$(msi_code product)" \
  -o "$stage/package.msi" "$here/tovanel-agent.wxs")
# What wixl cannot say, set in its tables: the property that skips the runtime
# check is secure, so that it reaches the elevated part of a per-machine
# install; and a rebuild of the installed version replaces it (the upgrade's
# highest version is inclusive, 1 + 512) rather than installing beside it.
# The install folder gets its own permissions wherever INSTALLDIR points
# (a folder under C:\ would otherwise inherit "Authenticated Users may create
# subfolders", and anyone could put a DLL beside the program): owned by
# Administrators, full control for SYSTEM and Administrators, read and execute
# for Users, nothing inherited from above (P), inherited by what it holds
# (OICI). Windows Installer 5 applies it when it creates the folder.
upgrade_code=$(msiinfo export "$stage/package.msi" Property | sed -n 's/^UpgradeCode\t//p' | tr -d '\r')
install_folder_sddl='O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)'
at_commit_time msibuild "$stage/package.msi" \
  -q "UPDATE Property SET Value='SKIPWEBVIEW2CHECK;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE Property='SecureCustomProperties'" \
  -q "DELETE FROM Upgrade WHERE ActionProperty='WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')" \
  -q 'CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` CHAR(0) NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)' \
  -q "INSERT INTO \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\`, \`LockObject\`, \`Table\`, \`SDDLText\`) VALUES ('InstallFolderAccess', 'INSTALLDIR', 'CreateFolder', '$install_folder_sddl')"
# The package code (the summary's revision number), which wixl draws at random.
at_commit_time msibuild "$stage/package.msi" -s "Pos Tovanel Agent" Silvanode "x64;1033" "$(msi_code package)"
"$sign" --as "$(basename "$msi")" "$stage/package.msi"
mv "$stage/package.msi" "$msi"

if [ -n "${COMPONENTS:-}" ]; then
  python3 "$here/../sbom/make_sbom.py" --components "$COMPONENTS" --file "$ship/tovanel-agent.exe" \
    --file "$ship/WebView2Loader.dll" --file "$ship/libidn2-0.dll" --file "$ship/libidn2-source.txt" \
    --file "$ship/NOTICES.txt" --file "$setup" --file "$msi" \
    --out "$out/tovanel-agent-$version.cdx.json"
fi
