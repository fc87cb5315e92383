# Pos Tovanel Agent console: one entry for set-up, build, run and test.
# Each stage prints one line; a failing stage prints its whole log.
SHELL := /bin/bash
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
STAGE := scripts/stage.sh

.PHONY: all setup ui host build windows run test lint bench fuzz package clean

all: build

# Installs what is missing (Debian packages, Node packages); a second run installs nothing.
setup:
	@scripts/setup.sh

# The interface is built again only when one of its sources is newer than the build.
UI_SOURCES := $(shell find ui -path ui/node_modules -prune -o -path ui/build -prune \
  -o -path ui/.svelte-kit -prune -o -type f -print 2>/dev/null)
ui/build/index.html: $(UI_SOURCES) | setup
	@$(STAGE) "interface (ui/build)" bash -c 'cd ui && npm run --silent build && touch build/index.html'

ui: ui/build/index.html

# Configures once; CMake then re-runs itself when its files change.
host: ui
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || \
	  $(STAGE) "configure ($(BUILD_DIR))" cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	@$(STAGE) "host ($(BUILD_DIR))" cmake --build $(BUILD_DIR) -j $(JOBS)

build: host

# The 64-bit Windows program (bin/tovanel-agent.exe beside WebView2Loader.dll),
# its C++ tests, and what ships: the stripped program (ship/) and its symbols,
# the NSIS installer and the MSI, cross-built into build-windows/ (the C
# libraries and the WebView2 SDK are fetched and built once into a cache
# outside the tree). SIGN_PKCS12=file SIGN_PASSWORD=… [SIGN_TIMESTAMP=url]
# signs them; WEBVIEW2_BOOTSTRAPPER=file is carried by the NSIS installer.
windows: setup ui
	@$(STAGE) "windows (build-windows)" env JOBS=$(JOBS) scripts/windows/build.sh
	@[ -n "$$SIGN_PKCS12" ] || echo "windows: not signed (no SIGN_PKCS12 given)"

run: build
	@scripts/run.sh

test: build windows
	@scripts/test.sh

# Formatting and type checks: clang-format, prettier and svelte-check.
lint: setup
	@scripts/lint.sh

bench: build
	@scripts/bench.sh

# Long fuzzing (clang build in build-fuzz): each target runs FUZZ_RUNS inputs,
# or FUZZ_SECONDS if that ends first (a bound for a slow or busy machine).
FUZZ_RUNS ?= 10000000
FUZZ_SECONDS ?= 28800
fuzz: setup
	@FUZZ_RUNS=$(FUZZ_RUNS) fuzz/run_fuzzers.sh $(FUZZ_SECONDS)

# The Debian package of the build, in $(BUILD_DIR)/packages/.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(BUILD_DIR)/packages/tovanel-agent_*.deb

clean:
	rm -rf $(BUILD_DIR) build-windows ui/build ui/.svelte-kit
