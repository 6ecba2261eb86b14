# The commands of the README: `make run` builds and starts the game, `make web` builds it for
# the browser into build-web/ (`make web-serve` serves that folder on 127.0.0.1), `make test`
# builds and runs every test (a normal build, then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the browser build). All install missing Debian packages first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
WASM_BUILD ?= build-wasm
WEB_DIR ?= $(CURDIR)/build-web
WEB_PORT ?= 8017
# Debian's emscripten finds node's acorn only on this path, and node 20's own fetch gets in
# the way of its tools.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

.PHONY: run test deps build build-asan web web-serve bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/zarvoni

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVONI_SANITIZE=ON -DZARVONI_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The web build uses the ordinary build's tools for the fonts and the module's sum.
web: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target zarvoni-fontgen zarvoni-stamp
	$(EMSDK_ENV) emcmake cmake -S . -B $(WASM_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DZARVONI_HOST_TOOLS=$(abspath $(BUILD))/tools -DZARVONI_WEB_DIR=$(WEB_DIR)
	$(EMSDK_ENV) cmake --build $(WASM_BUILD) -j $(JOBS)

web-serve: web
	@echo "Zarvoni in the browser: http://127.0.0.1:$(WEB_PORT)/"
	cd $(WEB_DIR) && /usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

test: build build-asan web
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900

bench: build
	$(BUILD)/bin/zarvoni-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WASM_BUILD) $(WEB_DIR)
