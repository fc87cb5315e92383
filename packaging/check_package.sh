#!/usr/bin/env bash
# Builds the Debian package of a build folder when it is missing or older than
# what goes into it (the program, the notices, the documents, CPack's and the
# install rules' files), unpacks it into a scratch folder (never into the system) and
# checks what it holds: its files, its control fields, lintian's verdict, the
# licence notices of every component the build linked or bundled, and its bill
# of materials. Usage: check_package.sh <build-dir>
set -uo pipefail
build=$(cd "${1:?usage: check_package.sh <build-dir>}" && pwd)
program=$build/bin/tovanel-agent
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -x "$program" ] || { echo "FAIL: $program is not built"; exit 1; }

deb=$(ls -t "$build"/packages/tovanel-agent_*.deb 2>/dev/null | head -1)
# The package carries its commit's time: a new commit makes it again.
source_date=$("$(dirname "$0")/source_date.sh" "$(dirname "$0")")
stale=false
for input in "$program" "$build/CPackConfig.cmake" "$build/cmake_install.cmake" "$build/notices/copyright" "$build"/packaging-docs/*; do
  [ -n "$deb" ] && [ ! "$input" -nt "$deb" ] || stale=true
done
[ "$(cat "$build/packages/source-date.txt" 2>/dev/null)" = "$source_date" ] || stale=true
if $stale; then
  (cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; echo "FAIL: cpack"; exit 1; }
  echo "$source_date" >"$build/packages/source-date.txt"
  deb=$(ls -t "$build"/packages/tovanel-agent_*.deb | head -1)
fi
echo "package: $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
dpkg-deb -e "$deb" "$scratch/control" || { echo "FAIL: dpkg-deb -e"; exit 1; }
root=$scratch/root

# The program.
bin=$root/usr/bin/tovanel-agent
if [ -f "$bin" ] && [ -x "$bin" ]; then
  file -b "$bin" | grep -q '^ELF 64-bit' || fail "usr/bin/tovanel-agent is not an ELF program"
  missing=$(ldd "$bin" 2>&1 | grep 'not found')
  [ -z "$missing" ] || fail "libraries not found: $missing"
else
  fail "usr/bin/tovanel-agent missing or not executable"
fi

# The desktop entry.
entry=$root/usr/share/applications/tovanel-agent.desktop
if [ -f "$entry" ]; then
  for line in 'Type=Application' 'Name=Pos Tovanel Agent' 'Exec=tovanel-agent' 'Icon=tovanel-agent'; do
    grep -qxF "$line" "$entry" || fail "desktop entry lacks the line $line"
  done
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
  else
    echo "note: desktop-file-validate not installed (package desktop-file-utils); entry not validated"
  fi
else
  fail "usr/share/applications/tovanel-agent.desktop missing"
fi

# The icons, each a PNG of the size its folder names.
for size in 32 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/tovanel-agent.png
  if [ -f "$icon" ]; then
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
      fail "$icon is not a $size x $size PNG: $(file -b "$icon")"
  else
    fail "icon ${size}x${size} missing"
  fi
done

# Nothing else than the program, the entry, the icons and the documentation is installed.
unexpected=$(cd "$root" && find . -type f | grep -vE '^\./usr/(bin/tovanel-agent|share/applications/tovanel-agent\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/tovanel-agent\.png|share/doc/tovanel-agent/(copyright|changelog\.gz)|share/man/man1/tovanel-agent\.1\.gz)$')
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

# The control file.
control=$scratch/control/control
field() { sed -nE "s/^$1: (.*)$/\1/p" "$control"; }
[ "$(field Package)" = tovanel-agent ] || fail "Package is '$(field Package)'"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] && [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's '$version'"
depends=$(field Depends)
for dep in libwebkit2gtk-4.1-0 libcurl4 libgtk-3-0 xdg-utils; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Debian's rules: lintian reports no error and no warning.
if command -v lintian >/dev/null; then
  out=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $out"
else
  fail "lintian not installed (scripts/setup.sh installs it)"
fi

# The notices name every component the build linked or bundled.
here=$(cd "$(dirname "$0")" && pwd)
notices=$root/usr/share/doc/tovanel-agent/copyright
"$here/notices/check_notices.sh" "$notices" "$build/tovanel-agent.map" \
  "$(sed -n 's/^TOVANEL_UI_PACKAGES:FILEPATH=//p' "$build/CMakeCache.txt")" || fail "licence notices incomplete"

# The bill of materials beside the package.
sbom=${deb%.deb}.cdx.json
if [ -f "$sbom" ]; then
  /usr/bin/python3 "$here/sbom/check_sbom.py" "$sbom" --deb "$deb" || fail "bill of materials $sbom"
  "$here/sbom/check_sbom_components.sh" "$sbom" "$notices" || fail "bill of materials and notices differ"
else
  fail "no bill of materials $sbom"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package contents as expected"
