#!/usr/bin/env bash
# Cross-builds the Windows program and its C++ tests into $WINDOWS_BUILD_DIR
# (default build-windows/): the C libraries come from the machine's cache
# (built on first use by build-libs.sh), the interface from ui/build. Then the
# shipped program, its symbols, the NSIS installer and the MSI, signed when
# SIGN_PKCS12 (with SIGN_PASSWORD, and SIGN_TIMESTAMP if wanted) is given; the
# NSIS installer carries WEBVIEW2_BOOTSTRAPPER when it is given.
# WINDOWS_BUILD_TESTS=OFF builds only what ships (and needs no Wine).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${WINDOWS_BUILD_DIR:-build-windows}
jobs=${JOBS:-2}
tests=${WINDOWS_BUILD_TESTS:-ON}

prefixes=$(scripts/windows/build-libs.sh)
webview2_sdk=$(scripts/windows/webview2-sdk.sh)
absolute() { [ -z "$1" ] || realpath -e "$1"; }
sign_pkcs12=$(absolute "${SIGN_PKCS12:-}")
bootstrapper=$(absolute "${WEBVIEW2_BOOTSTRAPPER:-}")
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DTOVANEL_WINDOWS_LIB_PREFIXES="$prefixes" -DTOVANEL_WEBVIEW2_SDK="$webview2_sdk" \
  -DTOVANEL_SIGN_PKCS12="$sign_pkcs12" -DTOVANEL_SIGN_TIMESTAMP="${SIGN_TIMESTAMP:-}" \
  -DTOVANEL_WEBVIEW2_BOOTSTRAPPER="$bootstrapper" -DTOVANEL_BUILD_TESTS="$tests" >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
rm -f "$build_dir.configure.log"
# Test discovery runs each test program under Wine while building; the Wine
# prefix is made first, so that its half-minute start counts against no test.
[ "$tests" = OFF ] || scripts/windows/wine-run.sh cmd /c exit 0 >/dev/null
cmake --build "$build_dir" -j "$jobs"
