#!/usr/bin/env bash
# check_release.sh BUILD_DIR RELEASE_DIR: shows that a signed release is an
# unsigned build of its commit plus its signatures. RELEASE_DIR holds the
# release as a signed build leaves it: ship/ (the program, its loader,
# libidn2 and its source text, the licence notices), uninstall.exe, the NSIS
# installer and the MSI.
# The signatures are taken from the release's signed files and attached to a
# packaging of BUILD_DIR's program (sign.sh with SIGN_SIGNATURES), in the
# order in which signing nests them (the program before the installers that
# carry it, the uninstaller before its installer); every file must then be
# the release's, byte for byte. Check the signatures themselves with
# `osslsigncode verify`. Prints one line per file; exits non-zero on any
# difference.
set -uo pipefail
build=$(cd "${1:?usage: check_release.sh BUILD_DIR RELEASE_DIR}" && pwd)
release=$(cd "${2:?usage: check_release.sh BUILD_DIR RELEASE_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
bootstrapper=$(sed -n 's/^TOVANEL_WEBVIEW2_BOOTSTRAPPER:FILEPATH=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
signed=(ship/tovanel-agent.exe uninstall.exe "tovanel-agent-setup-$version.exe" "tovanel-agent-$version.msi")
shipped=("${signed[@]}" ship/WebView2Loader.dll ship/libidn2-0.dll ship/libidn2-source.txt ship/NOTICES.txt)

mkdir "$work/signatures"
for file in "${signed[@]}"; do
  osslsigncode extract-signature -in "$release/$file" -out "$work/signatures/$(basename "$file").p7" \
    >/dev/null 2>&1 || { echo "check_release: $release/$file carries no signature"; exit 1; }
done
env -u SIGN_PKCS12 -u COMPONENTS SIGN_SIGNATURES="$work/signatures" WEBVIEW2_BOOTSTRAPPER="$bootstrapper" \
  NOTICES="$build/notices/copyright" \
  "$here/package.sh" "$build/bin/tovanel-agent.exe" "$build/bin/WebView2Loader.dll" \
  "$here/../../icons/icon.ico" "$version" "$work/out" "$build/bin/libidn2-0.dll" \
  "$build/libidn2-source.txt" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
status=0
for file in "${shipped[@]}"; do
  if cmp -s "$release/$file" "$work/out/$file"; then
    echo "same: $file"
  else
    echo "DIFFERS: $file"
    status=1
  fi
done
exit $status
