#!/usr/bin/env bash
# reproduce.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]: builds what ships a second
# time, from the same commit and sources, in another folder and without
# ccache, and compares it byte for byte with what the build folders hold (by
# default build/ and build-windows/, as make test leaves them): the Debian
# package and its bill of materials, and the shipped Windows program, its
# loader, libidn2 with its source text, the licence notices, its symbols, both
# installers (unsigned) and their bill of materials. Prints one line per
# file, with diffoscope's account of each one that differs, and ends with
# "reproduce: N passed, M failed". A missing Windows build is skipped with a
# line that says so; a signed one too, since signatures differ on every run.
set -uo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
first_linux=$(realpath -m "${1:-$source/build}")
first_windows=$(realpath -m "${2:-$source/build-windows}")
jobs=${JOBS:-$(nproc)}
version=$(sed -n 's/^project(TovanelAgent VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
passed=0 failed=0

# The second build: its own folder and its own compiler runs (no cache that
# could hand back the first build's objects), a copy of the checkout at the
# same commit with the same files, which no longer have their old times.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/src
log=$work/build.log
step() { # title command...: runs one step of the second build, its log shown if it fails
  local title=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "reproduce: $title failed"
    echo "reproduce: $passed passed, $((failed + 1)) failed"
    exit 1
  fi
}
copy_checkout() {
  git clone -q --shared --no-checkout "$source" "$copy" &&
    git -C "$copy" update-ref --no-deref HEAD "$(git -C "$source" rev-parse HEAD)" &&
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -C "$copy" -xf - &&
    git -C "$copy" read-tree HEAD &&
    # The interface's packages are copied, not linked: the bundle's list of
    # packages (and so the notices) names the folders they really lie in.
    cp -a "$source/ui/node_modules" "$copy/ui/node_modules" &&
    for package in agent-sim e2e standin/driver; do
      [ ! -d "$source/$package/node_modules" ] || ln -s "$source/$package/node_modules" "$copy/$package/node_modules"
    done
}
# The first builds' packages must be of this commit, or they differ for that alone.
now=$("$source/packaging/source_date.sh" "$source")
for stamp in "$first_linux/packages/source-date.txt" "$first_windows/source-date.txt"; do
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" != "$now" ]; then
    echo "reproduce: $(dirname "$stamp") was packaged for '$(cat "$stamp")', not '$now': build it again first"
    echo "reproduce: 0 passed, 1 failed"
    exit 1
  fi
done
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
step "copying the checkout" copy_checkout
step "the interface build" bash -c 'cd "$1/ui" && npm run --silent build' _ "$copy"

same() { # name first second
  if [ ! -f "$2" ] || [ ! -f "$3" ]; then
    echo "MISSING: $1 ($([ -f "$2" ] || echo "$2 ")$([ -f "$3" ] || echo "$3"))"
    failed=$((failed + 1))
  elif cmp -s "$2" "$3"; then
    echo "same: $1"
    passed=$((passed + 1))
  else
    echo "DIFFERS: $1 ($2, $3)"
    diffoscope --no-progress --text - "$2" "$3" 2>&1 | head -n 300
    failed=$((failed + 1))
  fi
}

if [ -f "$first_linux/CMakeCache.txt" ]; then
  step "configuring the Linux build" cmake -S "$copy" -B "$copy/build" -DCMAKE_BUILD_TYPE=Release \
    -DTOVANEL_BUILD_TESTS=OFF -DTOVANEL_BUILD_BENCHMARKS=OFF
  step "the Linux build" cmake --build "$copy/build" -j "$jobs" --target tovanel-agent notices package_docs
  step "the Debian package" bash -c 'cd "$1/build" && cpack -G DEB' _ "$copy"
  deb=tovanel-agent_${version}_amd64.deb
  for file in "$deb" "${deb%.deb}.cdx.json"; do
    same "$file" "$first_linux/packages/$file" "$copy/build/packages/$file"
  done
else
  echo "reproduce: no Linux build in $first_linux"
  failed=$((failed + 1))
fi

if [ ! -f "$first_windows/ship/tovanel-agent.exe" ]; then
  echo "reproduce: Windows build skipped: no $first_windows/ship/tovanel-agent.exe (make windows)"
elif osslsigncode extract-signature -in "$first_windows/ship/tovanel-agent.exe" \
  -out "$work/signature" >/dev/null 2>&1; then
  echo "reproduce: Windows build skipped: it is signed (compare an unsigned build)"
else
  bootstrapper=$(sed -n 's/^TOVANEL_WEBVIEW2_BOOTSTRAPPER:FILEPATH=//p' "$first_windows/CMakeCache.txt")
  step "the Windows build" env -u SIGN_PKCS12 WEBVIEW2_BOOTSTRAPPER="$bootstrapper" \
    WINDOWS_BUILD_DIR="$copy/build-windows" WINDOWS_BUILD_TESTS=OFF JOBS="$jobs" \
    "$copy/scripts/windows/build.sh"
  for file in ship/tovanel-agent.exe ship/WebView2Loader.dll ship/libidn2-0.dll \
    ship/libidn2-source.txt ship/NOTICES.txt tovanel-agent.debug "tovanel-agent-setup-$version.exe" \
    uninstall.exe "tovanel-agent-$version.msi" "tovanel-agent-$version.cdx.json"; do
    same "$file" "$first_windows/$file" "$copy/build-windows/$file"
  done
fi
echo "reproduce: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
