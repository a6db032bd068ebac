#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a fuzz target's corpus reaches: builds the target with clang's source
# coverage (no sanitizers) in build/fuzz-cov, runs every input of the given
# corpus folders once (by default the last `make fuzz` run's and the seeds),
# and prints llvm-cov's report per file of src/. With --functions, prints
# instead each function of src/ and whether it was reached.
#   fuzz/coverage.sh [--functions] [TARGET [CORPUS...]]   (TARGET: document)
set -euo pipefail
cd "$(dirname "$0")/.."

functions=0
if [[ ${1:-} == --functions ]]; then
    functions=1
    shift
fi
name=${1:-document}
shift || true
corpora=("$@")
if [[ ${#corpora[@]} -eq 0 ]]; then
    corpora=(fuzz/corpus/"$name")
    [[ -d build/fuzz/corpus/$name ]] && corpora+=(build/fuzz/corpus/"$name")
fi

build=build/fuzz-cov
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" -DQUELMO_FUZZ=ON \
    -DQUELMO_HARDENING=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target "${name}_fuzzer" >/dev/null

rm -f "$build/$name.profraw"
LLVM_PROFILE_FILE="$build/$name.profraw" "$build/fuzz/${name}_fuzzer" -runs=0 "${corpora[@]}" \
    >"$build/$name-run.log" 2>&1
llvm-profdata merge -sparse "$build/$name.profraw" -o "$build/$name.profdata"

# The mapping names files by the build folder's relative path to them.
root=$PWD
sources=()
while IFS= read -r file; do
    sources+=("$root/$file")
done < <(git ls-files 'src/*.cpp' 'src/*.h')
cd "$build"
report=(llvm-cov report -instr-profile="$name.profdata" "fuzz/${name}_fuzzer"
    -path-equivalence="$root/$build/../..,$root")
if [[ $functions -eq 1 ]]; then
    "${report[@]}" -show-functions "${sources[@]}" | c++filt
else
    "${report[@]}" "${sources[@]}"
fi
