#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each libFuzzer target of build/fuzz for FUZZ_SECONDS seconds (default
# 60) with the key dictionary and a scratch copy of its seed corpus, so runs
# add nothing to fuzz/corpus. Inputs that break a promise are kept in
# build/fuzz/findings; the full logs are in build/fuzz/logs. Extra libFuzzer
# options can be given in FUZZ_FLAGS, and a list of targets to run (by name:
# definition, blocktable, document) in FUZZ_TARGETS. Exits non-zero when any
# target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
mkdir -p "$build/findings" "$build/logs"

# Longest input each target is given: a definition; a definition and a ROM
# of up to 64 KiB; or those with a clipboard's text and an edit script.
declare -A max_len=([definition]=16384 [blocktable]=70000 [document]=90000)

status=0
for name in ${FUZZ_TARGETS:-definition blocktable document}; do
    work="$build/corpus/$name"
    rm -rf "$work"
    mkdir -p "$work"
    cp fuzz/corpus/"$name"/* "$work"/
    rm -f "$build/findings/$name"-*
    log="$build/logs/$name.log"
    echo "== ${name}_fuzzer for ${seconds} s (log: $log)"
    # shellcheck disable=SC2086 # FUZZ_FLAGS holds several options
    "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -dict=fuzz/quelmo.dict \
        -timeout=30 -max_len="${max_len[$name]}" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name-" ${FUZZ_FLAGS:-} "$work" >"$log" 2>&1 || true
    # Plain runs end with stat:: lines, runs with -fork with progress lines.
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$log" ||
        grep -E '^#[0-9]+:' "$log" | tail -n 1
    if compgen -G "$build/findings/$name-*" >/dev/null; then
        status=1
        echo "!! ${name}_fuzzer found something:"
        grep -E 'FINDING|^==[0-9]+==ERROR|^SUMMARY' "$log" | sort | uniq -c || true
        ls "$build/findings/$name"-*
    fi
done
exit $status
