#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of the real editor on a virtual X display:
# editing a block, the palette editor after a change, the block sheet beside
# the editor, the room view, a level's rooms side by side, the tiles panel
# beside a room after a stroke, the check dialog,
# and a block sheet drawn by quelmo-cli. Works on copies of the sample files,
# with settings of its own.
# Usage: tools/screenshot.sh [out-dir]   (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"

tools/install-deps.sh xvfb xauth xdotool imagemagick
cmake --preset dev >/dev/null
cmake --build --preset dev --target quelmo quelmo-cli >/dev/null

scratch=$(mktemp -d)
# What the editor remembers (the block sheet shown) stays in the scratch folder.
export XDG_CONFIG_HOME="$scratch/config"
cp examples/sample.ini examples/sample.nes examples/game-palettes.ini examples/game-palettes.nes \
    examples/rooms.ini examples/rooms.nes "$scratch/"
# A definition with the kind of mistakes the check is for.
sed -e 's/^TSADataLocation=/TSADataLocaton=/' -e 's/^NumberOfBlocksToLoad=64/NumberOfBlocksToLoad=7000/' \
    examples/sample.ini >"$scratch/mistakes.ini"
printf 'LoadColumnsFirst=1\n[Levle0]\nLevelName=Open Air\n' >>"$scratch/mistakes.ini"

display=:57
Xvfb "$display" -screen 0 1600x900x24 -noreset >/dev/null 2>&1 &
xvfb=$!
editor=""
trap 'kill $editor $xvfb 2>/dev/null || true; rm -rf "$scratch"' EXIT
export DISPLAY=$display
sleep 1

start_editor() {
    QT_QPA_PLATFORM=xcb ./build/dev/src/app/quelmo "$@" &
    editor=$!
    window=""
    for _ in $(seq 50); do
        window=$(xdotool search --name "Quelmo - The NES TSA Editor" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || { echo "the editor window did not appear" >&2; exit 1; }
    sleep 1
    # The 480 x 372 client area sits at the bottom of the window, under the menu bar.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    top=$((HEIGHT - 372))
}

# A click at client-area coordinates.
click() {
    xdotool mousemove --window "$window" "$1" $(($2 + top)) click 1
    sleep 0.3
}

start_editor "$scratch/sample.ini" "$scratch/sample.nes"
xdotool windowfocus --sync "$window" 2>/dev/null || true
click 300 5 # the game name: the first click only brings the window forward
click $((216 + 5 * 16 + 8)) $((32 + 8 * 16 + 8)) # tile $85 in the pattern table
for _ in 1 2 3; do click 216 308; done          # ">" three times: block 03
click 24 48 # top-left cell
click 56 48 # top-right cell
xdotool mousemove --window "$window" 56 $((56 + top)) # hover: the status bar names the cell
sleep 0.5
import -window "$window" "$out/editing.png"

click $((352 + 32 + 12)) 338 # the second palette box
xdotool key --clearmodifiers ctrl+a BackSpace 2 1
sleep 0.5
import -window "$window" "$out/palette.png"
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true

# The block sheet of a game whose blocks each take one of its four palettes.
start_editor "$scratch/game-palettes.ini" "$scratch/game-palettes.nes"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F2 # View > Block Sheet, beside the client area
sleep 1
xdotool windowmove --sync "$window" 0 0 # the wider window, all on the screen
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((HEIGHT - 372))
# Hover over block $13 of the sheet (two blocks of 32 pixels a row, 16 a
# row): the status bar names it and its first cell's place.
xdotool mousemove --window "$window" $((480 + 14 + 3 * 32 + 16)) $((top + 8 + 32 + 16))
sleep 0.5
import -window "$window" "$out/sheet.png"
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true

# The room view: room 0 of a game with rooms, block $03 picked from it and
# the pointer over a cell of bricks.
start_editor "$scratch/rooms.ini" "$scratch/rooms.nes"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F3 # View > Rooms, beside the client area
sleep 1
xdotool windowmove --sync "$window" 0 0
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((HEIGHT - 372))
# The room shows at 1 to 1, 16 pixels a cell, under the panel's tab bar and
# the row of room buttons.
room_left=$((480 + 11))
room_top=$((top + 76))
xdotool mousemove --window "$window" $((room_left + 5 * 16 + 8)) $((room_top + 6 * 16 + 8)) click 1
sleep 0.3
xdotool mousemove --window "$window" $((room_left + 6 * 16 + 8)) $((room_top + 6 * 16 + 8))
sleep 0.5
import -window "$window" "$out/rooms.png"

# The whole level in one strip: View > Rooms Side by Side (Alt+V, S), the
# window wide enough for its four rooms, the pointer over a cell of room 2.
xdotool key --clearmodifiers alt+v s
sleep 0.5
xdotool windowsize --sync "$window" 1540 420
sleep 0.5
xdotool mousemove --window "$window" $((room_left + 2 * 256 + 5 * 16 + 8)) $((room_top + 8 * 16 + 8))
sleep 0.5
import -window "$window" "$out/strip.png"
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true

# The tiles panel beside the rooms: floated off the dock (a double-click on
# its title), 4x, and a black stroke across the question block's tile, which
# the block view, the pattern table and the room's question blocks show.
rm -rf "$XDG_CONFIG_HOME"
start_editor "$scratch/rooms.ini" "$scratch/rooms.nes"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool windowmove --sync "$window" 0 0
xdotool key --clearmodifiers F3 # View > Rooms
sleep 0.5
xdotool key --clearmodifiers F4 # View > Tiles, tabbed over the rooms
sleep 1
xdotool mousemove 560 47 click --repeat 2 --delay 80 1 # float the Tiles panel
sleep 1
tiles=$(xdotool search --name "^Tiles$" | head -1)
xdotool windowmove --sync "$tiles" 760 0
xdotool windowsize --sync "$tiles" 560 420
sleep 0.5
xdotool mousemove 640 196 click 1 # block $03, a question block, from room 0
sleep 0.4
# 8x to 4x: Ctrl+wheel over the tiles, six steps down and two up.
xdotool mousemove 1000 200 keydown ctrl click --repeat 6 --delay 100 5 keyup ctrl
sleep 0.3
xdotool mousemove 900 200 keydown ctrl click --repeat 2 --delay 100 4 keyup ctrl
sleep 0.5
xdotool mousemove 1030 236
xdotool windowfocus "$tiles" 2>/dev/null || true
xdotool key 4 # black
xdotool mousedown 1
for x in $(seq 1030 4 1078); do xdotool mousemove "$x" $((236 + (x - 1030) / 3)); done
xdotool mouseup 1
xdotool mousemove 1060 300
sleep 0.6
import -window root -crop 1322x420+0+0 +repage "$out/tiles.png"
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true

start_editor "$scratch/mistakes.ini" "$scratch/sample.nes"
sleep 0.5
# Opening reports the definition's mistakes; the error box goes first.
for _ in $(seq 10); do
    box=$(xdotool search --name "Quelmo v1.0" 2>/dev/null | head -1 || true)
    [ -z "$box" ] && break
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    sleep 0.5
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+k
dialog=""
for _ in $(seq 25); do
    dialog=$(xdotool search --name "^Check Definition$" 2>/dev/null | head -1 || true)
    [ -n "$dialog" ] && break
    sleep 0.2
done
[ -n "$dialog" ] || { echo "the check dialog did not appear" >&2; exit 1; }
sleep 0.5
import -window "$dialog" "$out/check.png"

./build/dev/src/cli/quelmo-cli render examples/sample.ini examples/sample.nes \
    --blocks "$out/blocks.png" --columns 16 --scale 2
echo "saved editing.png, palette.png, sheet.png, rooms.png, strip.png, check.png and blocks.png in $out"
