#!/usr/bin/env bash
# Builds the Windows program's C libraries (Brotli, libidn2, libcurl with
# Schannel and zlib) from Debian's source packages with the MinGW-w64 cross
# compiler, once, into a cache outside the work tree keyed by each package's
# source version and build form: $TOVANEL_WINDOWS_CACHE/<package>-<version><form>/
# (default /var/cache/tovanel-windows). A later run, from any clone on this
# machine, finds the finished prefix and builds nothing.
#
# Brotli and libcurl are static. libidn2 (with the libunistring it bundles,
# LGPL-3.0-or-later) is a DLL, libidn2-0.dll, so that the program's users may
# replace it as the LGPL allows; its form "-dll" keeps it apart from a static
# build that an older cache holds.
#
# Each prefix keeps its source package's debian/copyright in
# share/doc/<package>/copyright, from which the packages' licence notices and
# bill of materials are made.
#
# Prints the installed prefixes, separated by ";", on the standard output
# (CMake's list form); everything else goes to the standard error stream.
set -euo pipefail

cache_root=${TOVANEL_WINDOWS_CACHE:-/var/cache/tovanel-windows}
host=x86_64-w64-mingw32
cc=$host-gcc-posix
sysroot=/usr/$host # where libz-mingw-w64-dev puts zlib
jobs=${JOBS:-2}

log() { echo "build-libs: $*" >&2; }

# The cache folder's suffix for a package's build form.
form() { [ "$1" = libidn2 ] && echo -dll || true; }

# The source versions apt knows for a package, newest first.
known_versions() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | uniq
}

# Prints the cached prefix of a package when one of its known versions is built.
cached_prefix() {
  local version
  for version in $(known_versions "$1"); do
    if [ -f "$cache_root/$1-$version$(form "$1")/.complete" ]; then
      echo "$cache_root/$1-$version$(form "$1")"
      return 0
    fi
  done
  return 1
}

# Fetches and unpacks a source package (with Debian's patches) into $2 and
# prints its version. The security suite's files are sometimes not served by
# the mirror; the release suite's version is the fallback.
fetch_source() {
  local package=$1 into=$2
  mkdir -p "$into"
  (cd "$into" && { apt-get source -qq "$package" >&2 2>/dev/null ||
                   apt-get source -qq "$package/bookworm" >&2; })
  sed -n 's/^Version: //p' "$into"/"$package"_*.dsc | head -n1
}

# Copies a source tree's debian/copyright into a prefix.
keep_copyright() { # source prefix package
  mkdir -p "$2/share/doc/$3"
  cp "$1/debian/copyright" "$2/share/doc/$3/copyright"
}

# A prefix built before its copyright file was kept gets it from its exact
# source version (the debian/ part only: nothing is built again).
backfill_copyright() { # prefix package
  local prefix=$1 package=$2 version work
  [ -f "$prefix/share/doc/$package/copyright" ] && return 0
  version=${prefix##*/$package-}
  version=${version%"$(form "$package")"}
  work=$(mktemp -d)
  log "fetching the copyright file of $package $version"
  (cd "$work" && { apt-get source -qq --download-only "$package=$version" >&2 2>/dev/null ||
                   apt-get source -qq --download-only "$package/bookworm" >&2; }) || true
  if [ "$(sed -n 's/^Version: //p' "$work"/"$package"_*.dsc 2>/dev/null | head -n1)" != "$version" ] ||
     ! tar -xJf "$work"/"$package"_*.debian.tar.xz -C "$work" debian/copyright; then
    rm -rf "$work"
    log "no debian/copyright of $package $version"
    return 1
  fi
  keep_copyright "$work" "$prefix" "$package"
  rm -rf "$work"
}

build_brotli() { # source prefix
  cmake -S "$1" -B "$1/build-win" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=$cc \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBROTLI_DISABLE_TESTS=ON \
    -DCMAKE_INSTALL_PREFIX="$2" >&2
  cmake --build "$1/build-win" -j "$jobs" >&2
  cmake --install "$1/build-win" >&2
}

build_libidn2() { # source prefix
  # The DLL carries the GCC runtime it needs, so it depends on Windows' own DLLs only.
  (cd "$1" && ./configure --host=$host CC=$cc --prefix="$2" --enable-shared --disable-static \
    --with-included-unistring --disable-doc --disable-nls --without-libiconv-prefix \
    LDFLAGS="-static-libgcc -Wl,--no-insert-timestamp" >&2 &&
    make -j "$jobs" -C gl >&2 && make -j "$jobs" -C unistring >&2 && make -j "$jobs" -C lib install >&2)
}

build_curl() { # source prefix
  # Only HTTP(S) is used: every other protocol is left out to keep the build short.
  (cd "$1" && ./configure --host=$host CC=$cc --prefix="$2" --disable-shared --enable-static \
    --with-schannel --with-zlib="$sysroot" --without-libpsl --without-nghttp2 --without-libidn2 \
    --without-brotli --without-zstd --disable-ldap --disable-ldaps --disable-manual --disable-ftp \
    --disable-file --disable-dict --disable-telnet --disable-tftp --disable-pop3 --disable-imap \
    --disable-smtp --disable-gopher --disable-mqtt --disable-rtsp --disable-smb --disable-docs \
    >&2 && make -j "$jobs" -C lib >&2 && make -C lib install >&2 && make -C include install >&2)
}

prefixes=()
for package in brotli libidn2 curl; do
  if prefix=$(cached_prefix "$package"); then
    backfill_copyright "$prefix" "$package" || exit 1
    prefixes+=("$prefix")
    continue
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  log "fetching the source of $package"
  version=$(fetch_source "$package" "$work")
  source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  prefix="$cache_root/$package-$version$(form "$package")"
  log "building $package $version into $prefix"
  rm -rf "$prefix"
  mkdir -p "$prefix"
  if ! "build_$package" "$source_dir" "$prefix"; then
    rm -rf "$prefix"
    log "building $package failed"
    exit 1
  fi
  keep_copyright "$source_dir" "$prefix" "$package"
  touch "$prefix/.complete"
  rm -rf "$work"
  trap - EXIT
  prefixes+=("$prefix")
done

(IFS=';'; echo "${prefixes[*]}")
