# Front door for building, running the demo, testing and benchmarking kalc.
# `make run` and `make test` work from a clean clone; see README.md.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build build-asan run test test-release test-asan bench bench-rsf bench-relops bench-tree clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

build-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKALC_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

run: build
	cd examples && ../build/kalc demo.kalc
	@echo; echo '--- the prompt'"'"'s query mode (examples/query.txt):'
	cd examples && ../build/kalc < query.txt

test: test-release test-asan

test-release: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# bench runs both sections; bench-rsf and bench-relops one each.
bench: build
	bench/run.sh

bench-rsf: build
	bench/run.sh rsf

bench-relops: build
	bench/run.sh relops

bench-tree: build
	bench/run.sh tree

clean:
	rm -rf build build-asan
