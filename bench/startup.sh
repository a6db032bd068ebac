#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up, launch to window mapped: the editor against a bare QMainWindow of
# the same build, alternating, on a private Xvfb display with a private
# session bus (as on a desktop, so the accessibility bridge can start).
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
# Prints each median and the ratio, and writes the two medians (seconds) to
# BUILD_DIR/bench-startup.txt for quelmo_bench --startup=.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/dev}")
runs=${2:-15}

tools/install-deps.sh xvfb xauth x11-utils dbus libxcb1-dev at-spi2-core
cc -O2 -o "$build/bench/map-timer" bench/MapTimer.c -lxcb

# A display number nobody uses.
n=60
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
display=:$n
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break || sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $display" >&2; exit 1; }

# Both programs run under one private session bus started for the run.
dbus-run-session -- bash -s "$build" "$runs" <<'INNER'
set -euo pipefail
build=$1 runs=$2
timer=$build/bench/map-timer
# One untimed launch of each warms the file cache.
"$timer" "$build/src/app/quelmo" >/dev/null
"$timer" "$build/bench/quelmo_bare_window" >/dev/null
program=() bare=()
for _ in $(seq "$runs"); do
    program+=("$("$timer" "$build/src/app/quelmo")")
    bare+=("$("$timer" "$build/bench/quelmo_bare_window")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
p=$(median "${program[@]}")
b=$(median "${bare[@]}")
printf '%s\n%s\n' "$p" "$b" >"$build/bench-startup.txt"
awk -v p="$p" -v b="$b" 'BEGIN {printf "start-up, launch to map (median of %d): quelmo %.1f ms, bare QMainWindow %.1f ms, ratio %.2f\n", '"$runs"', p*1000, b*1000, p/b}'
INNER
