# Entry points: make (build), make run, make test, make test-asan, make test-tsan, make bench, make fuzz.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja
CTEST_FLAGS ?= --output-on-failure --timeout 300
# With ccache, checkouts in other folders share its results (paths are hashed relative to the checkout), and
# the precompiled headers are cached too.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# The crash tests end their children with the default action of SIGSEGV, SIGBUS and SIGFPE, which a
# sanitizer must not take over (a fault elsewhere still fails its test by the signal).
SANITIZER_SIGNALS := handle_segv=0:handle_sigbus=0:handle_sigfpe=0
# Each test executable also runs whole in a shuffled order; the seed changes every run (gtest's range is
# 1..99999) and is printed, so an order that fails can be replayed.
# Expanded once: the seed printed is the seed used.
ifeq ($(origin SHUFFLE_SEED),undefined)
SHUFFLE_SEED := $(shell shuf -i 1-99999 -n 1)
endif

.PHONY: all deps deps-run configure build build-all run install uninstall test test-gui test-debug test-asan test-tsan bench fuzz clean

# The program's name is the executable name of resources/Info.plist.
PROGRAM := $(shell sed -n '/<key>CFBundleExecutable<\/key>/{n;s/.*<string>\(.*\)<\/string>.*/\1/p}' resources/Info.plist)
PREFIX ?= /usr/local

all: build

# deps-run: what building, running and installing need; deps adds what tests, benchmarks and fuzzing use.
deps-run:
	@scripts/install-deps run

deps:
	@scripts/install-deps

# One tree for the program and its tests: optimised with debug information, so the tests run the code that
# users run and a newcomer compiles once. `make`/`make run`/`make install` build only what ships.
BUILD_TYPE := RelWithDebInfo
configure: deps-run
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build build -j $(JOBS) --target player_shipped

build-all: configure
	@cmake --build build -j $(JOBS)

# make run starts the player (make run FILE=/path/to/media opens that file).
run: build
	@build/KivoPlayerMac/$(PROGRAM) $(if $(FILE),"$(FILE)")

# make install PREFIX=...: the program, its resources, helpers, desktop entry and icons.
install: build
	@cmake --install build --prefix "$(PREFIX)"

# make uninstall removes what the last make install put in place (build/install_manifest.txt).
uninstall:
	@cmake --build build --target uninstall

test: deps build-all
	@echo "test order seed: $(SHUFFLE_SEED) (replay with make test SHUFFLE_SEED=$(SHUFFLE_SEED))"
	@cd build && GTEST_RANDOM_SEED=$(SHUFFLE_SEED) ctest -j $(JOBS) $(CTEST_FLAGS) -LE gui

# The tests labelled gui need a display: they run on a virtual X server (the program's own tests start
# their own display and session bus for each test).
test-gui: deps build-all
	@echo "test order seed: $(SHUFFLE_SEED) (replay with make test-gui SHUFFLE_SEED=$(SHUFFLE_SEED))"
	@cd build && GTEST_RANDOM_SEED=$(SHUFFLE_SEED) xvfb-run -a ctest -j $(JOBS) $(CTEST_FLAGS) -L gui

# The same tests on an unoptimised tree of its own, for stepping through in a debugger.
test-debug: deps
	@cmake -S . -B build-debug $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-debug -j $(JOBS)
	@cd build-debug && GTEST_RANDOM_SEED=$(SHUFFLE_SEED) ctest -j $(JOBS) $(CTEST_FLAGS) -LE gui

test-asan: deps
	@echo "test order seed: $(SHUFFLE_SEED) (replay with make test-asan SHUFFLE_SEED=$(SHUFFLE_SEED))"
	@cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPLAYER_ASAN=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@# libmpv and fontconfig keep process-lifetime allocations that they never free: tests/support/lsan.supp
	@# names those libraries only.
	@cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
		ASAN_OPTIONS=$(SANITIZER_SIGNALS) \
		GTEST_RANDOM_SEED=$(SHUFFLE_SEED) ctest -j $(JOBS) $(CTEST_FLAGS) -LE gui

test-tsan: deps
	@echo "test order seed: $(SHUFFLE_SEED) (replay with make test-tsan SHUFFLE_SEED=$(SHUFFLE_SEED))"
	@cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPLAYER_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@# Tests labelled engine run libmpv and FFmpeg, whose own threads the sanitizer cannot see into; the
	@# player core's threading is covered under the sanitizer with the scripted engine instead.
	@# tests/support/tsan.supp names the uninstrumented libraries whose own threads it cannot see into and the
	@# crash handler's deliberate second stage in the signal context.
	@cd build-tsan && TSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/tsan.supp:$(SANITIZER_SIGNALS) \
		GTEST_RANDOM_SEED=$(SHUFFLE_SEED) ctest -j $(JOBS) $(CTEST_FLAGS) -LE "gui|engine"

bench: deps
	@cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DPLAYER_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done
	@bench/window-playback-cpu.sh build-bench/KivoPlayerMac/$(PROGRAM)
	@bench/idle-wakeups.sh build-bench/KivoPlayerMac/$(PROGRAM)

# Fuzz targets (fuzz_<name>, gathered by the player_fuzzers target) run for FUZZ_SECONDS each over a
# scratch corpus plus their committed seeds (fuzz_<name>_seeds beside the executable). A crash, leak or
# hang fails the rule and leaves the input in build-fuzz/.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPLAYER_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target player_fuzzers
	@for f in $$(find build-fuzz -name 'fuzz_*' -type f -executable); do \
	  corpus=$$(mktemp -d); log=$$corpus.log; status=0; \
	  echo "fuzzing $$f for $(FUZZ_SECONDS)s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
	    -artifact_prefix=build-fuzz/ $$corpus $${f}_seeds >$$log 2>&1 || status=$$?; \
	  if [ $$status -ne 0 ]; then tail -n 60 $$log; rm -rf $$corpus $$log; exit 1; fi; \
	  tail -n 4 $$log; rm -rf $$corpus $$log; \
	done

clean:
	rm -rf build build-debug build-asan build-tsan build-bench build-fuzz
