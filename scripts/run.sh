#!/usr/bin/env bash
# Starts the console after `make build`: the desktop window when there is a
# display, otherwise the browser bridge, whose address is then printed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/bin/tovanel-agent"
fi

# The bridge prints "Console at http://127.0.0.1:PORT/" once it listens.
echo "No display found: open the console's address below in a browser on this machine."
echo "Ctrl-C stops it."
exec "$BUILD_DIR/bin/console-bridge" --port "${TOVANEL_BRIDGE_PORT:-1420}"
