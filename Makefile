# `make run` and `make test` do all the set-up on a fresh Debian 12 machine.
PRESET ?= dev
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build test asan fuzz run bench package clean

all: build

# The package check runs once, then again only when its list changes or
# `make clean` removes the stamp; `make deps` runs it whenever asked.
DEPS_STAMP := build/.deps-installed

deps:
	@./tools/install-deps.sh
	@mkdir -p build && touch $(DEPS_STAMP)

$(DEPS_STAMP): tools/install-deps.sh
	@./tools/install-deps.sh
	@mkdir -p build && touch $@

# A configure that fails may lack a package removed since the stamp was made:
# the check runs again, then the configure once more.
configure: $(DEPS_STAMP)
	cmake --preset $(PRESET) || { ./tools/install-deps.sh && cmake --preset $(PRESET); }

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: $(DEPS_STAMP)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every libFuzzer target for FUZZ_SECONDS each; clang and its runtime
# libraries (libFuzzer, sanitizers) are installed when missing.
fuzz:
	@./tools/install-deps.sh clang libclang-rt-dev
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run.sh

run: build
	./build/$(PRESET)/src/app/quelmo

# Start-up on a private Xvfb display and session bus first, then every other
# benchmark; one table of figures, baselines and ratios at the end.
bench: build
	./bench/startup.sh build/$(PRESET) 31
	./build/$(PRESET)/bench/quelmo_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
		--startup=build/$(PRESET)/bench-startup.txt

# The Debian package (build/$(PRESET)/quelmo_VERSION_ARCH.deb), then a check of
# its content in a scratch folder, then lintian where it is installed: any
# error or warning fails.
package: build
	cmake --build --preset $(PRESET) --target package
	./tools/check-package.sh --programs "$$(cat build/$(PRESET)/packaging/programs)" \
		"$$(ls -t build/$(PRESET)/quelmo_*.deb | head -1)"
	@if command -v lintian >/dev/null; then \
		echo "lintian $$(ls -t build/$(PRESET)/quelmo_*.deb | head -1)"; \
		lintian --fail-on error,warning "$$(ls -t build/$(PRESET)/quelmo_*.deb | head -1)"; \
	else \
		echo "lintian is not installed: the package was not linted"; \
	fi

clean:
	rm -rf build
