#!/usr/bin/env bash
# Cross-builds the Windows program and its C++ tests into $WINDOWS_BUILD_DIR
# (default build-windows/): the C libraries come from the machine's cache
# (built on first use by build-libs.sh), the interface from ui/build.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${WINDOWS_BUILD_DIR:-build-windows}
jobs=${JOBS:-2}

prefixes=$(scripts/windows/build-libs.sh)
webview2_sdk=$(scripts/windows/webview2-sdk.sh)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DTOVANEL_WINDOWS_LIB_PREFIXES="$prefixes" -DTOVANEL_WEBVIEW2_SDK="$webview2_sdk" >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
rm -f "$build_dir.configure.log"
# Test discovery runs each test program under Wine while building; the Wine
# prefix is made first, so that its half-minute start counts against no test.
scripts/windows/wine-run.sh cmd /c exit 0 >/dev/null
cmake --build "$build_dir" -j "$jobs"
