# The two commands of the README: `make run` builds the game alone and starts it, `make test`
# builds everything and runs every test (a normal build, then a build under AddressSanitizer
# and UndefinedBehaviorSanitizer). Each installs the Debian packages it needs first: the
# game's alone, or those and the tests' tools.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

PREFIX ?= /usr/local

.PHONY: run test deps deps-all game build build-asan bench install package clean

deps:
	@scripts/install-deps.sh game

deps-all:
	@scripts/install-deps.sh all

# The window program and its data files, without the tests, benchmarks and tools.
game: deps
	$(CONFIGURE) -B $(BUILD) -DZARVONI_TESTS=OFF -DZARVONI_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target zarvoni

run: game
	$(BUILD)/bin/zarvoni

build: deps-all
	$(CONFIGURE) -B $(BUILD) -DZARVONI_TESTS=ON -DZARVONI_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps-all
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVONI_SANITIZE=ON -DZARVONI_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900

# The launcher, the program, its data files, desktop entry, icon, metainfo and manual page
# under PREFIX (DESTDIR is honoured), and the .deb of the same in build/.
install: game
	cmake --install $(BUILD) --prefix $(PREFIX)

package: game
	@scripts/install-deps.sh package
	cd $(BUILD) && cpack -G DEB

bench: build
	$(BUILD)/bin/zarvoni-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
