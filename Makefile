# `make run` and `make test` do all the set-up on a fresh Debian 12 machine.
PRESET ?= dev
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@./tools/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/src/app/quelmo

bench: build
	./build/$(PRESET)/bench/quelmo_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

clean:
	rm -rf build
