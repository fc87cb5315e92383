#!/usr/bin/env bash
# Idempotent set-up for a fresh Debian 12 machine: installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake make pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libcurl4-openssl-dev libbrotli-dev brotli nlohmann-json3-dev zlib1g-dev libidn2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool imagemagick chromium xdg-utils dbus-x11
  clang-format clang-format-16
  webkit2gtk-driver python3
  clang libclang-rt-14-dev llvm dpkg-dev desktop-file-utils file
  # The packages' checks: Debian's rules, the bill of materials' schema.
  lintian python3-jsonschema jq
  # The Windows build: cross compiler, windres, zlib, the installer makers
  # (NSIS; wixl and msibuild of msitools), Authenticode signing, Wine to test,
  # libfaketime (the MSI's clock held at the commit's time) and diffoscope
  # (what differs when two builds of one commit do).
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev nsis wine wine64
  wixl msitools osslsigncode openssl faketime diffoscope-minimal
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Debian's source packages, from which the Windows build makes its C libraries:
# a source entry beside each binary entry of the system's own list.
need_update=false
deb_src=/etc/apt/sources.list.d/tovanel-deb-src.sources
if [ ! -f "$deb_src" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
  echo "Adding Debian's source entries ($deb_src)"
  sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$deb_src" >/dev/null
  need_update=true
fi

# One query for all of them: a package counts as present only when installed.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  sed -n 's/ install ok installed$//p')
missing=()
for p in "${packages[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || $need_update; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file is newer than what is installed.
for dir in ui agent-sim e2e; do
  [ -f "$dir/package-lock.json" ] || continue
  if [ ! -f "$dir/node_modules/.package-lock.json" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "Installing Node packages in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
done

# The Agent peer suites need the .NET SDK with ASP.NET Core, which this
# script does not install (Debian does not carry it).
if ! command -v dotnet >/dev/null 2>&1; then
  echo "Note: dotnet (the .NET SDK) is not installed; the Agent peer suites will be skipped (under CI they fail)."
fi
