#!/usr/bin/env bash
# The licence notices and the bill of materials of the Windows build: the
# notices both installers carry are the build's and name every library the
# linker took a file from, every npm package of the interface bundle and the
# WebView2 SDK; the bill of materials is valid CycloneDX, lists those
# components and gives the SHA-256 of each shipped file.
# Usage: test_notices.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
packaging=$here/../..
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

notices=$build/ship/NOTICES.txt
cmp -s "$notices" "$build/notices/copyright" || fail "ship/NOTICES.txt is not the build's notices"
"$packaging/notices/check_notices.sh" "$notices" "$build/tovanel-agent.map" "$(cache TOVANEL_UI_PACKAGES)" \
  "$(cache TOVANEL_WEBVIEW2_SDK)" || fail "licence notices incomplete"

sbom=$build/tovanel-agent-$version.cdx.json
if [ -f "$sbom" ]; then
  /usr/bin/python3 "$packaging/sbom/check_sbom.py" "$sbom" --file "$build/ship/tovanel-agent.exe" \
    --file "$build/ship/WebView2Loader.dll" --file "$build/ship/libidn2-0.dll" \
    --file "$build/ship/libidn2-source.txt" --file "$notices" \
    --file "$build/tovanel-agent-setup-$version.exe" --file "$build/tovanel-agent-$version.msi" ||
    fail "bill of materials $sbom"
  "$packaging/sbom/check_sbom_components.sh" "$sbom" "$notices" || fail "bill of materials and notices differ"
else
  fail "no bill of materials $sbom"
fi
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "notices and bill of materials as expected"
