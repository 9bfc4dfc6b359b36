# Front door for building, running the demo, testing and benchmarking kalc.
# `make run` and `make test` work from a clean clone; see README.md.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make install: the program to $(PREFIX)/bin, the manual page to $(PREFIX)/share/man/man1.
PREFIX ?= /usr/local

# A compiler named in CXX (CXX=clang++ make test) is handed to CMake; a clang build gets folders
# of its own (build-clang, build-clang-asan), so it never reuses a build configured for g++.
ifneq ($(filter environment command line,$(origin CXX)),)
  CMAKE_CXX := -DCMAKE_CXX_COMPILER=$(CXX)
  ifneq ($(findstring clang,$(CXX)),)
    BUILD ?= build-clang
  endif
endif
BUILD ?= build

# The unit suite's run in one process (CTest test unit-suite/shuffled-twice) takes its random
# order from this seed, printed by every test target; `make test SEED=n` replays an order.
# 1 .. 99999 (0 would mean a time-based seed). The other unit tests run one to a process.
ifndef SEED
  SEED := $(shell echo $$(( $$(date +%s%N | cut -c10-18) % 99999 + 1 )))
endif
CTEST = GTEST_RANDOM_SEED=$(SEED) ctest --output-on-failure --schedule-random -j $(JOBS)

.PHONY: all build build-asan run test test-release test-asan test-clang build-tsan test-tsan \
        bench bench-rsf bench-relops bench-tree bench-sql bench-extract bench-view clean build-fuzz fuzz install selfcheck

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON $(CMAKE_CXX)
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKALC_SANITIZE=ON $(CMAKE_CXX)
	cmake --build $(BUILD)-asan -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

run: build
	cd examples && ../$(BUILD)/kalc demo.kalc
	@echo; echo '--- the prompt'"'"'s query mode (examples/query.txt):'
	cd examples && ../$(BUILD)/kalc < query.txt

test: test-release test-asan

test-release: build
	@echo "unit test order: seed $(SEED) (SEED=$(SEED) replays it)"
	cd $(BUILD) && $(CTEST)

test-asan: build-asan
	@echo "unit test order: seed $(SEED) (SEED=$(SEED) replays it)"
	cd $(BUILD)-asan && $(CTEST)

# The release build and its tests with clang (folder build-clang).
test-clang:
	$(MAKE) test-release CXX=clang++ SEED=$(SEED)

# ThreadSanitizer (clang, folder build-clang-tsan): only kalc and the unit tests are built, and
# only the tests of the loader, which reads ahead on a second thread, are run
# (tests/tsan/tsan.cmake).
TSAN_CXX ?= clang++

build-tsan:
	cmake -S . -B build-clang-tsan -DCMAKE_BUILD_TYPE=Debug -DKALC_TSAN=ON \
	  -DCMAKE_CXX_COMPILER=$(TSAN_CXX)
	cmake --build build-clang-tsan -j $(JOBS) --target kalc kalc_unit

test-tsan: build-tsan
	cd build-clang-tsan && ctest -L tsan --output-on-failure -j $(JOBS)

# The libFuzzer targets (clang, folder build-fuzz), one per reader of outside input; `make fuzz`
# runs each for FUZZ_SECONDS on its seed corpus (tests/fuzz/<reader>/corpus, only read; what the
# fuzzer adds goes to build-fuzz/corpus/<reader>); a target stops at its first finding, whose input
# is left in build-fuzz/findings/ and printed, and the run fails once every target has run.
# FUZZ_TARGETS picks some of them. Every build replays the corpora (CTest tests fuzz/<reader>).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= rsf set script ta ota toc image
FUZZ_CXX ?= clang++

build-fuzz:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DKALC_FUZZ=ON -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: build-fuzz
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# bench runs every section (the closures and the view page of real fact bases when FACTS names
# their folder: make bench FACTS=../shared/data/facts); bench-rsf, bench-relops, bench-tree,
# bench-sql, bench-extract and bench-view one each.
bench: build
	BENCH_FACTS=$(FACTS) bench/run.sh

bench-rsf: build
	bench/run.sh rsf

bench-relops: build
	bench/run.sh relops

bench-tree: build
	bench/run.sh tree

# The putview page: write time and size, first drawing and redraws in headless chromium.
bench-view: build
	BENCH_FACTS=$(FACTS) bench/run.sh view

# kalc --sql's composition and closure in DuckDB beside kalc (FACTS=folder adds real bases).
bench-sql: build
	BENCH_FACTS=$(FACTS) bench/run.sh sql

# kalc-extract against clang -fsyntax-only; EXTRACT_TREE=folder for another tree than kalc's.
bench-extract: build
	EXTRACT_TREE="$(EXTRACT_TREE)" bench/run.sh extract

# kalc checks itself: kalc-extract reads the build's compilation database and
# tests/extract/layering.kalc fails when a folder of src/ includes from a folder above it.
selfcheck: build
	@[ -x $(BUILD)/kalc-extract ] || \
	  { echo "make selfcheck needs kalc-extract, built where libclang is (libclang-dev)"; exit 1; }
	$(BUILD)/kalc-extract --no-system --root-name kalc -o $(BUILD)/kalc-self.rsf \
	  $(BUILD)/compile_commands.json
	$(BUILD)/kalc --strict tests/extract/layering.kalc $(BUILD)/kalc-self.rsf kalc/src

clean:
	rm -rf build build-asan build-clang build-clang-asan build-clang-tsan build-fuzz
