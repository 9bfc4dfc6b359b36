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

# The unit tests run in a random order (GoogleTest's shuffle) with this seed, printed by every
# test target; `make test SEED=n` replays an order. 1 .. 99999 (0 would mean a time-based seed).
ifndef SEED
  SEED := $(shell echo $$(( $$(date +%s%N | cut -c10-18) % 99999 + 1 )))
endif
CTEST = GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$(SEED) ctest --output-on-failure --schedule-random \
        -j $(JOBS)

.PHONY: all build build-asan run test test-release test-asan test-clang bench bench-rsf \
        bench-relops bench-tree clean build-fuzz fuzz install

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_CXX)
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

# The libFuzzer targets (clang, folder build-fuzz), one per reader of outside input; `make fuzz`
# runs each for FUZZ_SECONDS on its seed corpus (tests/fuzz/<reader>/corpus, only read; what the
# fuzzer adds goes to build-fuzz/corpus/<reader>) and stops at the first finding, whose input is
# left in build-fuzz/findings/. FUZZ_TARGETS picks some of them.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= rsf set script ta ota toc image
FUZZ_CXX ?= clang++

build-fuzz:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DKALC_FUZZ=ON -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: build-fuzz
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# bench runs every section (the closures of real fact bases when FACTS names their folder:
# make bench FACTS=../shared/data/facts); bench-rsf and bench-relops one each.
bench: build
	BENCH_FACTS=$(FACTS) bench/run.sh

bench-rsf: build
	bench/run.sh rsf

bench-relops: build
	bench/run.sh relops

bench-tree: build
	bench/run.sh tree

clean:
	rm -rf build build-asan build-clang build-clang-asan build-fuzz
