#!/usr/bin/env bash
# check_notices.sh NOTICES LINK_MAP UI_PACKAGES [NUGET_PACKAGE_DIR ...]: checks
# that the notices hold an entry (name and version) for every library the
# linker took a file from (its map: archive members and object files outside
# the build), for every npm package of the interface bundle, and for each
# NuGet package named. Found here on its own, not with the generator's code.
set -uo pipefail
notices=$1 map=$2 ui_packages=$3
shift 3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$notices" ] || { echo "FAIL: no notices $notices"; exit 1; }
[ -f "$map" ] || { echo "FAIL: no link map $map"; exit 1; }
[ -f "$ui_packages" ] || { echo "FAIL: no list of the interface's packages $ui_packages"; exit 1; }

expect() { # name version what
  grep -qxF "Files: third-party/$1/*" "$notices" && grep -qF "Comment: $1 $2, " "$notices" ||
    fail "no notice of $1 $2 ($3)"
}

# The files from outside the build (the map lies in the build folder).
mapfile -t linked < <({ sed -nE 's|^(/[^ (]+\.a)\(.*\)$|\1|p' "$map"; sed -nE 's|^LOAD (/[^ ]+\.o)$|\1|p' "$map"; } |
  xargs -r realpath | sort -u)
[ "${#linked[@]}" -gt 0 ] || fail "$map names no linked file from outside the build"
build=$(cd "$(dirname "$map")" && pwd -P)
declare -A seen=()
for file in "${linked[@]}"; do
  [[ $file == "$build"/* ]] && continue
  package=$(dpkg -S "$file" 2>/dev/null | head -1 | cut -d: -f1)
  if [ -n "$package" ]; then
    component=$(dpkg-query -W -f '${source:Package} ${source:Version}' "$package")
  else
    # A library built from a Debian source into <cache>/<source>-<version>/lib.
    prefix=${file%/lib/*}
    doc=$(ls -d "$prefix"/share/doc/*/ 2>/dev/null | head -1)
    [ -n "$doc" ] || { fail "$file comes from no known package"; continue; }
    source=$(basename "$doc")
    version=${prefix##*/$source-}
    component="$source ${version%-dll}" # the folder's build form is no part of the version
  fi
  [ -n "${seen[$component]:-}" ] && continue
  seen[$component]=1
  expect $component "linked: $file"
done

while read -r name version; do
  expect "$name" "$version" "bundled in the interface"
done < <(jq -r '.[] | "\(.name) \(.version)"' "$ui_packages")
[ "$(jq length "$ui_packages")" -gt 0 ] || fail "$ui_packages lists no package"

for nuget in "$@"; do
  spec=$(ls "$nuget"/*.nuspec)
  expect "$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$spec")" "$(sed -n 's|.*<version>\(.*\)</version>.*|\1|p' "$spec")" "NuGet package"
done

[ "$failures" -eq 0 ] || { echo "$failures component(s) without a notice in $notices"; exit 1; }
echo "notices name all ${#seen[@]} linked and $(jq length "$ui_packages") bundled components"
