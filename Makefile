# Pos Tovanel Agent console: one entry for set-up, build, run and test.
SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup ui host build windows run test bench fuzz package clean

all: build

# Installs what is missing (Debian packages, Node packages); a second run installs nothing.
setup:
	@scripts/setup.sh

ui: setup
	@cd ui && npm run --silent build >/dev/null

host: setup ui
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build: host

# The 64-bit Windows program (bin/tovanel-agent.exe beside WebView2Loader.dll),
# its installer and its C++ tests, cross-built into build-windows/ (the C
# libraries and the WebView2 SDK are fetched and built once into a cache
# outside the tree).
windows: setup ui
	@JOBS=$(JOBS) scripts/windows/build.sh

run: build
	@scripts/run.sh

test: build windows
	@scripts/test.sh

bench: build
	@scripts/bench.sh

# Long fuzzing: FUZZ_SECONDS per target (clang build in build-fuzz).
FUZZ_SECONDS ?= 300
fuzz: setup
	@fuzz/run_fuzzers.sh $(FUZZ_SECONDS)

# The Debian package of the build, in $(BUILD_DIR)/packages/.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(BUILD_DIR)/packages/tovanel-agent_*.deb

clean:
	rm -rf $(BUILD_DIR) build-windows ui/build ui/.svelte-kit
