#!/usr/bin/env bash
# Starts the real editor on a virtual X display, opens the sample definition
# and ROM through its own menus and file dialog, and saves a picture of the
# window. Usage: tools/screenshot.sh [definition.ini] [rom.nes] [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."

definition=$(realpath "${1:-examples/sample.ini}")
rom=$(realpath "${2:-examples/sample.nes}")
out=$(realpath -m "${3:-shots/quelmo.png}")
mkdir -p "$(dirname "$out")"

tools/install-deps.sh xvfb xauth xdotool imagemagick
cmake --preset dev >/dev/null
cmake --build --preset dev --target quelmo >/dev/null

display=:57
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$editor" "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

QT_QPA_PLATFORM=xcb ./build/dev/src/app/quelmo &
editor=$!
window=""
for _ in $(seq 50); do
    window=$(xdotool search --name "Quelmo - The NES TSA Editor" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the editor window did not appear" >&2; exit 1; }

# Each open: the shortcut, then the file name typed into the dialog.
open_file() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers "$1"
    sleep 1.5
    xdotool type --delay 20 "$2"
    xdotool key Return
    sleep 1.5
}
open_file ctrl+t "$definition"
open_file ctrl+o "$rom"

import -window "$window" "$out"
echo "saved $out"
