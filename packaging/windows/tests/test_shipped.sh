#!/usr/bin/env bash
# What ships: the program in ship/ is the built one stripped of its symbols,
# with a debug link naming tovanel-agent.debug (and matching its checksum),
# which holds the symbols; libidn2 (LGPL) is a DLL beside it, which needs only
# Windows' own DLLs, with the text that says where its source is; the MSI
# carries them all, with the licence notices.
# Usage: test_shipped.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checks.sh"
tools=x86_64-w64-mingw32
shipped=$build/ship/tovanel-agent.exe
symbols=$build/tovanel-agent.debug
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

symbol_count() { "$tools-nm" "$1" 2>/dev/null | wc -l; }
check "the built program has symbols" test "$(symbol_count "$build/bin/tovanel-agent.exe")" -gt 1000
check "the shipped program has none" test "$(symbol_count "$shipped")" -eq 0
check "the symbol file has them" test "$(symbol_count "$symbols")" -gt 1000
check "the shipped program is less than half the built one" \
  test $(($(stat -c %s "$shipped") * 2)) -lt "$(stat -c %s "$build/bin/tovanel-agent.exe")"

# The debug link: the file's name, padding to 4 bytes, then its CRC-32 (little-endian).
"$tools-objcopy" --dump-section .gnu_debuglink="$work/link" "$shipped" "$work/copy.exe" 2>/dev/null || true
link_name() { tr '\0' '\n' <"$work/link" | head -1; }
link_crc() { tail -c 4 "$work/link" | od -An -tx4 | tr -d ' \n'; }
file_crc() { python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"; }
check "the debug link names tovanel-agent.debug" test "$(link_name)" = tovanel-agent.debug
check "the debug link's checksum is the symbol file's" test "$(link_crc)" = "$(file_crc "$symbols")"

imports() { "$tools-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'; }
check "the shipped program loads libidn2-0.dll" grep -qx libidn2-0.dll <(imports "$shipped")
check "the built program holds no libidn2 of its own" \
  bash -c "! $tools-nm '$build/bin/tovanel-agent.exe' | grep -q ' T idn2_lookup_u8$'"
check "libidn2-0.dll needs only Windows' own DLLs" \
  test -z "$(imports "$build/ship/libidn2-0.dll" | grep -vxE 'kernel32.dll|msvcrt.dll')"
check "libidn2-0.dll is stripped" test "$(symbol_count "$build/ship/libidn2-0.dll")" -eq 0
built_from=$(sed -n 's|^IDN2_INCLUDE:PATH=.*/libidn2-\(.*\)-dll/include$|\1|p' "$build/CMakeCache.txt")
check "the source text names the Debian source it is built from ($built_from)" \
  grep -qF "libidn2 $built_from, which" "$build/ship/libidn2-source.txt"
maintainer=$(sed -n 's/^TOVANEL_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
check "its written offer names the maintainer to write to ($maintainer)" \
  grep -qxF "Write to: $maintainer"$'\r' "$build/ship/libidn2-source.txt"

(cd "$work" && msiextract "$build/tovanel-agent-$version.msi" >/dev/null)
packed=$(find "$work" -name tovanel-agent.exe | head -1)
check "the MSI carries the shipped program" cmp -s "$packed" "$shipped"
check "the MSI carries the loader" cmp -s "$(find "$work" -name WebView2Loader.dll | head -1)" "$build/ship/WebView2Loader.dll"
for file in libidn2-0.dll libidn2-source.txt; do
  check "the MSI carries $file" cmp -s "$(find "$work" -name "$file" | head -1)" "$build/ship/$file"
done
check "the MSI carries the licence notices" cmp -s "$(find "$work" -name NOTICES.txt | head -1)" "$build/ship/NOTICES.txt"
finish
