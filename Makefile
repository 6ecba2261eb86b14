# The commands of the README: `make run` builds the game alone and starts it, `make web` builds
# it for the browser into build-web/ (`make web-serve` serves that folder on 127.0.0.1), `make
# test` builds everything and runs every test (a normal build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the browser build for its test in a real
# browser; the fuzz targets are built, not run). Each installs the Debian packages it needs
# first: the game's alone, those and the web build's, or all of them with the tests' tools.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
WASM_BUILD ?= build-wasm
WEB_DIR ?= $(CURDIR)/build-web
WEB_PORT ?= 8017
# Debian's emscripten finds node's acorn only on this path, and node 20's own fetch gets in
# the way of its tools.
EMSDK_ENV = NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

PREFIX ?= /usr/local

.PHONY: run test deps deps-web deps-all game build build-asan fuzz web web-serve bench install uninstall package clean format

deps:
	@scripts/install-deps.sh game

deps-web:
	@scripts/install-deps.sh web

deps-all:
	@scripts/install-deps.sh all

# The window program and its data files, without the tests, benchmarks and tools.
game: deps
	$(CONFIGURE) -B $(BUILD) -DZARVONI_TESTS=OFF -DZARVONI_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target zarvoni

run: game
	$(BUILD)/bin/zarvoni

build: deps-all
	$(CONFIGURE) -B $(BUILD) -DZARVONI_TESTS=ON -DZARVONI_BENCH=ON -DZARVONI_WEB_DIR=$(WEB_DIR)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps-all
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVONI_SANITIZE=ON -DZARVONI_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The libFuzzer targets (fuzz/), built with Debian's clang under ASan and UBSan; the tests
# only build them, a run is by hand (ARCHITECTURE.md).
fuzz: deps-all
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVONI_FUZZ=ON -DZARVONI_WINDOW=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The browser build: the fonts and the module's sum come from tools built for this machine
# (in a build of their own, so the other builds keep their settings).
web: deps-web
	$(CONFIGURE) -B $(WASM_BUILD)-tools -DZARVONI_TESTS=OFF -DZARVONI_BENCH=OFF -DZARVONI_WINDOW=OFF
	cmake --build $(WASM_BUILD)-tools -j $(JOBS) --target zarvoni-fontgen zarvoni-stamp zarvoni-datasum
	$(EMSDK_ENV) emcmake cmake -S . -B $(WASM_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DZARVONI_HOST_TOOLS=$(abspath $(WASM_BUILD))-tools/tools -DZARVONI_WEB_DIR=$(WEB_DIR)
	$(EMSDK_ENV) cmake --build $(WASM_BUILD) -j $(JOBS)

web-serve: web
	@echo "Zarvoni in the browser: http://127.0.0.1:$(WEB_PORT)/"
	cd $(WEB_DIR) && /usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

test: build build-asan web fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900

# The launcher, the program, its data files, desktop entry, icon, metainfo and manual page
# under PREFIX (DESTDIR is honoured), and the .deb of the same in build/.
install: game
	cmake --install $(BUILD) --prefix $(PREFIX)

# Takes those files away again (each user's own copy in their home stays).
uninstall:
	@scripts/uninstall.sh $(BUILD) $(PREFIX)

package: game
	@scripts/install-deps.sh package
	cd $(BUILD) && cpack -G DEB

bench: build
	$(BUILD)/bin/zarvoni-bench

# Lays the tree's C++ out by .clang-format (Debian's clang-format).
format:
	@command -v clang-format >/dev/null || { echo "make format needs clang-format (apt-get install clang-format)"; exit 1; }
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WASM_BUILD) $(WASM_BUILD)-tools $(WEB_DIR)
