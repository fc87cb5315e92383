#!/usr/bin/env bash
# Signing: a throwaway code-signing certificate, made here, signs a packaging
# of the built program, and `osslsigncode verify` accepts the program, both
# installers and the uninstaller against that certificate; that signed
# packaging is the build plus its signatures (check_release.sh), and one file
# changed in it is found; the same packaging without a certificate leaves
# them unsigned.
# Usage: test_signing.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/checks.sh"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Throwaway test signer/O=Silvanode" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout pass:throwaway \
  -out "$work/signer.p12"

package() { # out-dir: packages the built program, with whatever signing the environment gives
  NOTICES=$build/notices/copyright "$here/../package.sh" "$build/bin/tovanel-agent.exe" "$build/bin/WebView2Loader.dll" \
    "$here/../../../icons/icon.ico" "$version" "$1" "$build/ship/libidn2-0.dll" \
    "$build/ship/libidn2-source.txt" >"$work/package.log" 2>&1 || { cat "$work/package.log"; return 1; }
}
signed_files=(ship/tovanel-agent.exe "tovanel-agent-setup-$version.exe" uninstall.exe "tovanel-agent-$version.msi")
verified() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 || { cat "$work/verify.log"; return 1; }; }
unsigned() { ! osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >/dev/null 2>&1; }

SIGN_PKCS12=$work/signer.p12 SIGN_PASSWORD=throwaway package "$work/signed"
for file in "${signed_files[@]}"; do
  check "$file is signed by the throwaway certificate" verified "$work/signed/$file"
done
check "the wrong password is refused" bash -c \
  "! SIGN_PKCS12='$work/signer.p12' SIGN_PASSWORD=wrong '$here/../sign.sh' '$work/signed/uninstall.exe' 2>/dev/null"

check "the signed packaging is this build plus its signatures" \
  "$here/../check_release.sh" "$build" "$work/signed"
cp -r "$work/signed" "$work/changed"
msi=$work/changed/tovanel-agent-$version.msi
printf 'X' | dd of="$msi" bs=1 seek=$(($(stat -c %s "$msi") / 2)) conv=notrunc status=none
check "a changed MSI is not this build plus its signature" \
  grep -qx "DIFFERS: tovanel-agent-$version.msi" <("$here/../check_release.sh" "$build" "$work/changed")

(unset SIGN_PKCS12; package "$work/unsigned")
for file in "${signed_files[@]}"; do
  check "$file is unsigned without a certificate" unsigned "$work/unsigned/$file"
done
finish
