# `make run` and `make test` do all the set-up on a fresh Debian 12 machine.
PRESET ?= dev
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build test asan fuzz run bench package clean

all: build

deps:
	@./tools/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Both libFuzzer targets for FUZZ_SECONDS each; clang and its runtime
# libraries (libFuzzer, sanitizers) are installed when missing.
fuzz:
	@./tools/install-deps.sh clang libclang-rt-dev
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run.sh

run: build
	./build/$(PRESET)/src/app/quelmo

bench: build
	./build/$(PRESET)/bench/quelmo_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

# The Debian package (build/$(PRESET)/quelmo_VERSION_ARCH.deb), then a check of
# its content in a scratch folder.
package: build
	cmake --build --preset $(PRESET) --target package
	./tools/check-package.sh --programs "$$(cat build/$(PRESET)/packaging/programs)" \
		"$$(ls -t build/$(PRESET)/quelmo_*.deb | head -1)"

clean:
	rm -rf build
