#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the sample ROM and its TSA definition files.

Everything is drawn here from small pixel-art strings, so the output is the
same on every run and owes nothing to any real game:

    python3 examples/make_samples.py            # writes next to this script
    python3 examples/make_samples.py OUT_DIR

Pixel-art strings use '.' for pixel value 0 and '1', '2', '3' for the others;
'#' is a font pixel. Values, not colours, are stored: the definition's four
palette bytes give them their colours.
"""

import json
import os
import re
import sys

HEADER_SIZE = 0x10
PRG_SIZE = 0x4000
CHR_SIZE = 0x2000
PRG_FILE = HEADER_SIZE
CHR_FILE = HEADER_SIZE + PRG_SIZE          # 0x4010, pattern table 0
CHR1_FILE = CHR_FILE + 0x1000              # 0x5010, pattern table 1

MAIN_TABLE_FILE = 0x0410                   # 64 blocks of 4 bytes, one after another
CASTLE_AREA_FILE = 0x0610                  # 16 blocks scattered over 8-byte records

# ---------------------------------------------------------------------------
# Tiles


def blank():
    return [[0] * 8 for _ in range(8)]


def parse(rows):
    """Pixel rows of '.', '1', '2', '3' into a grid of values."""
    return [[0 if ch == '.' else int(ch) for ch in row] for row in rows]


def split16(rows):
    """A 16x16 picture into its four tiles: top left, top right, bottom left, bottom right."""
    grid = parse(rows) if isinstance(rows[0], str) else rows
    assert len(grid) == 16 and all(len(r) == 16 for r in grid), "metatiles are 16x16"
    return [[row[x:x + 8] for row in grid[y:y + 8]] for y in (0, 8) for x in (0, 8)]


def encode(tile):
    """One 8x8 tile in the NES layout: 8 bytes of plane 0, then 8 of plane 1, bit 7 leftmost."""
    planes = bytearray(16)
    for r, row in enumerate(tile):
        for c, value in enumerate(row):
            planes[r] |= (value & 1) << (7 - c)
            planes[8 + r] |= ((value >> 1) & 1) << (7 - c)
    return bytes(planes)


def recolour(tile, mapping):
    return [[mapping[v] for v in row] for row in tile]


def mirror(tile):
    return [list(reversed(row)) for row in tile]


class Rng:
    """A tiny linear congruential generator, so that the noise never changes."""

    def __init__(self, seed):
        self.state = seed

    def next(self, bound):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 16) % bound


# A 5x7 font; each glyph sits in its tile with a drop shadow of value 1.
FONT = {
    '0': ".###. #...# #..## #.#.# ##..# #...# .###.",
    '1': "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    '2': ".###. #...# ....# ...#. ..#.. .#... #####",
    '3': "##### ...#. ..#.. ...#. ....# #...# .###.",
    '4': "...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    '5': "##### #.... ####. ....# ....# #...# .###.",
    '6': "..##. .#... #.... ####. #...# #...# .###.",
    '7': "##### ....# ...#. ..#.. .#... .#... .#...",
    '8': ".###. #...# #...# .###. #...# #...# .###.",
    '9': ".###. #...# #...# .#### ....# ...#. .##..",
    'A': ".###. #...# #...# ##### #...# #...# #...#",
    'B': "####. #...# #...# ####. #...# #...# ####.",
    'C': ".###. #...# #.... #.... #.... #...# .###.",
    'D': "####. #...# #...# #...# #...# #...# ####.",
    'E': "##### #.... #.... ####. #.... #.... #####",
    'F': "##### #.... #.... ####. #.... #.... #....",
    'G': ".###. #...# #.... #.### #...# #...# .####",
    'H': "#...# #...# #...# ##### #...# #...# #...#",
    'I': ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    'J': "..### ...#. ...#. ...#. ...#. #..#. .##..",
    'K': "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    'L': "#.... #.... #.... #.... #.... #.... #####",
    'M': "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    'N': "#...# #...# ##..# #.#.# #..## #...# #...#",
    'O': ".###. #...# #...# #...# #...# #...# .###.",
    'P': "####. #...# #...# ####. #.... #.... #....",
    'Q': ".###. #...# #...# #...# #.#.# #..#. .##.#",
    'R': "####. #...# #...# ####. #.#.. #..#. #...#",
    'S': ".#### #.... #.... .###. ....# ....# ####.",
    'T': "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    'U': "#...# #...# #...# #...# #...# #...# .###.",
    'V': "#...# #...# #...# #...# #...# .#.#. ..#..",
    'W': "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    'X': "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    'Y': "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    'Z': "##### ....# ...#. ..#.. .#... #.... #####",
    '!': "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#..",
    '.': "..... ..... ..... ..... ..... .##.. .##..",
    '-': "..... ..... ..... ##### ..... ..... .....",
    ':': "..... .##.. .##.. ..... .##.. .##.. .....",
    '?': ".###. #...# ....# ...#. ..#.. ..... ..#..",
    ',': "..... ..... ..... ..... .##.. ..#.. .#...",
    "'": "..#.. ..#.. .#... ..... ..... ..... .....",
    '*': "..... .#.#. ##### ##### .###. ..#.. .....",  # a heart
}
FONT_ORDER = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!.-:?,'*"


def glyph(ch, ink=3, shadow=1):
    tile = blank()
    rows = FONT[ch].split()
    for r, row in enumerate(rows):
        for c, px in enumerate(row):
            if px == '#':
                tile[r][c + 1] = ink
    for r, row in enumerate(rows):
        for c, px in enumerate(row):
            if px == '#' and tile[r + 1][c + 2] == 0:
                tile[r + 1][c + 2] = shadow
    return tile


def frame_tiles():
    """The eight pieces of a text box frame, then a few fills."""
    edge = ["........", "........", "........", "33333333", "22222222", "........",
            "........", "........"]
    top = parse(edge)
    left = [list(r) for r in zip(*top)]                 # the edge turned upright
    corner = parse(["........", "........", "........", "...33333", "...32222",
                    "...32...", "...32...", "...32..."])
    flip_v = lambda t: list(reversed(t))
    return {
        'tl': corner, 'top': top, 'tr': mirror(corner),
        'left': left, 'right': mirror(left),
        'bl': flip_v(corner), 'bottom': flip_v(top), 'br': mirror(flip_v(corner)),
    }


def fills():
    solid = lambda v: [[v] * 8 for _ in range(8)]
    checker = [[1 + (r + c) % 2 for c in range(8)] for r in range(8)]
    dither = [[2 if (r + c) % 2 == 0 else 0 for c in range(8)] for r in range(8)]
    stripes = [[3 if r % 4 == 0 else 1 for _ in range(8)] for r in range(8)]
    diagonal = [[3 if (c - r) % 4 == 0 else 0 for c in range(8)] for r in range(8)]
    return [solid(1), solid(2), solid(3), checker, dither, stripes, diagonal]


def gradient(level):
    """Ordered dither from value 0 to value 2 in eight steps, for sky fades."""
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    return [[2 if bayer[r % 4][c % 4] < level * 2 else 0 for c in range(8)] for r in range(8)]


# 16x16 pictures. Value 0 is the background (sky, night, void); 1 the dark
# shade, 2 the middle one and 3 the light one.

def bricks():
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            course = y // 4
            offset = 0 if course % 2 == 0 else 4
            if y % 4 == 3 or (x + offset) % 8 == 7:
                row.append(0)                                   # mortar
            elif y % 4 == 0:
                row.append(2)                                   # lit top edge
            else:
                row.append(1)
        rows.append(row)
    return rows


def bevel_block(inner):
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            if y == 15 or x == 15:
                row.append(0)
            elif y == 0 or x == 0:
                row.append(3)
            elif y == 14 or x == 14:
                row.append(1)
            else:
                row.append(inner[y][x] if inner else 2)
        rows.append(row)
    return rows


def stone():
    rng = Rng(7)
    inner = [[2 if rng.next(9) else 1 for _ in range(16)] for _ in range(16)]
    return bevel_block(inner)


def question():
    mark = parse([
        "................", "................", "................", ".....33333......",
        "....3311133.....", "....33...33.....", "..........33....", ".........33.....",
        "........33......", ".......33.......", ".......33.......", "................",
        ".......33.......", ".......33.......", "................", "................",
    ])
    inner = [[mark[y][x] if mark[y][x] else 2 for x in range(16)] for y in range(16)]
    for y, x in ((2, 2), (2, 12), (12, 2), (12, 12)):
        inner[y][x] = 0                                         # rivets
    return bevel_block(inner)


def ground(seed=3, top_rows=0):
    rng = Rng(seed)
    rows = [[1 if rng.next(5) else 2 for _ in range(16)] for _ in range(16)]
    for _ in range(5):                                          # pebbles
        y, x = rng.next(15), rng.next(15)
        rows[y][x] = rows[y][x + 1] = 3
        rows[y + 1][x] = rows[y + 1][x + 1] = 2
    return rows


def grass():
    rows = ground(seed=11)
    blades = parse([
        "3.3..3.3.3..3.3.", "323.32323233.32.", "2222222222222222", "2232222322223222",
        "2222222222222222", "12.21.22.12.2.21",
    ])
    rows[:6] = blades
    return rows


def water(surface):
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            if surface and y < 2:
                row.append(0)
            elif surface and y == 2:
                row.append(3 if x % 8 in (2, 3, 4) else 0)
            elif surface and y == 3:
                row.append(3 if x % 8 in (1, 5) else 2)
            else:
                wave = (x + 2 * (y // 4)) % 8
                row.append(2 if y % 4 == 1 and wave in (0, 1) else 1)
        rows.append(row)
    return rows


CLOUD = [
    "................................",
    "...........3333.................",
    ".........33333333.....333.......",
    "........3333333333..3333333.....",
    ".....33333333333333333333333....",
    "...3333333333333333333333333....",
    "..333333333333333333333333333...",
    ".33333333333333333333333333333..",
    ".333333333333333333333333333333.",
    "3333333333333333333333333333333.",
    "3333322333333333333333333322333.",
    ".33332223333332233333333322233..",
    "..3332222233322222333332222233..",
    "...2222.222222..2222222222222...",
    "................................",
    "................................",
]

BUSH = [
    "................", "......2222......", "....22222222....", "...2223222222...",
    "..222322222222..", "..223222222222..", ".2222222222322..", ".2232222223222..",
    "222222222222222.", "2222222222222222", "2212222222212222", "2211222221122222",
    ".11112222111111.", "..111111111111..", "................", "................",
]

TREE_TOP = [
    "................", ".....222222.....", "...2223222222...", "..223322222222..",
    ".22332222222222.", ".22322222222212.", "2223222222222122", "2222222222222122",
    "2222222222221122", "2222222222211222", "2122222222111222", ".21122221111122.",
    ".22111111111222.", "..222211112222..", "....22211222....", "......1111......",
]

TREE_TRUNK = [
    "......1231......", "......1231......", "......1221......", ".....11231......",
    "......12311.....", "......1231......", "......1221......", "......1231......",
    ".....12231......", "......1231......", "......1231......", "......12211.....",
    ".....112231.....", "....11122311....", "...1111223111...", "................",
]


def pipe(top):
    shade = "1233322222222211"
    rows = []
    for y in range(16):
        if top and y < 6:
            if y == 0 or y == 5:
                rows.append([0] * 16)
            else:
                rows.append([int(ch) for ch in "1123333222222111"])
        else:
            rows.append([0] + [int(ch) for ch in shade[1:15]] + [0])
    return rows


FENCE = [
    "................", "...3........3...", "..323......323..", "..323......323..",
    "3333333333333333", "2222222222222222", "..323......323..", "..323......323..",
    "..323......323..", "3333333333333333", "2222222222222222", "..323......323..",
    "..323......323..", "..323......323..", "..111......111..", "................",
]

FLOWER = [
    "................", "......333.......", ".....32223......", "....3212123.....",
    "....3221223.....", ".....32223......", "......333.......", ".......2........",
    ".....2.2........", "......22..2.....", ".......2.22.....", "..2....222......",
    "...2...2........", "....2..2..2.....", "....2222222.....", "1111111111111111",
]


def hill(part):
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            if part == 'left':
                inside = x + y >= 15
                edge = x + y in (15, 16)
            elif part == 'right':
                inside = x <= y
                edge = x in (y, y - 1)
            else:
                inside, edge = True, False
            if not inside:
                row.append(0)
            elif edge:
                row.append(3)
            else:
                row.append(1 if (x // 2 + y // 2) % 5 == 0 else 2)
        rows.append(row)
    return rows


def sand():
    rng = Rng(21)
    return [[3 if rng.next(11) == 0 else (1 if rng.next(7) == 0 else 2) for _ in range(16)]
            for _ in range(16)]


COIN = [
    "................", "................", "......3333......", ".....322223.....",
    "....32233223....", "....32322123....", "....32322123....", "....32322123....",
    "....32322123....", "....32322123....", "....32211123....", ".....322223.....",
    "......1111......", "................", "................", "................",
]

# Castle pictures, kept in pattern table 1.


def castle_wall():
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            offset = 0 if (y // 8) % 2 == 0 else 8
            if y % 8 == 7 or (x + offset) % 16 == 15:
                row.append(0)
            elif y % 8 == 0 or (x + offset) % 16 == 0:
                row.append(2)
            else:
                row.append(1 if (x * 7 + y * 3) % 11 else 2)
        rows.append(row)
    return rows


WINDOW = [
    "1111111111111111", "1111110000111111", "1111000000001111", "1110000000000111",
    "1100000000000011", "1100000000000011", "1000000000000001", "1000000000000001",
    "1000000330000001", "1000003333000001", "1000000330000001", "1000000000000001",
    "1000000000000001", "1000000000000001", "2222222222222222", "3333333333333333",
]

DOOR_TOP = [
    "1111112222111111", "1111222222221111", "1112222112222111", "1122211111122211",
    "1122111111112211", "1221111111111221", "1221111111111221", "1221111111111221",
    "1221111221111221", "1221111221111221", "1221111221111221", "1221111221111221",
    "1221111221111221", "1221111221111221", "1221111221111221", "1221111221111221",
]

DOOR_BOTTOM = [
    "1221111221111221", "1221111221111221", "1221111221111221", "1221113223111221",
    "1221113223111221", "1221111221111221", "1221111221111221", "1221111221111221",
    "1221111221111221", "1221111221111221", "1221111221111221", "1221111221111221",
    "1221111221111221", "1221111221111221", "1222222222222221", "3333333333333333",
]


def lava(surface):
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            if surface and y < 3:
                crest = (x // 2) % 4
                row.append(0 if y < 2 - (crest == 1) else 3)
            else:
                bubble = (x * 5 + y * 9) % 23 == 0 or (x * 3 + y * 7) % 29 == 0
                row.append(3 if bubble else (2 if (x + y // 3) % 6 < 3 else 1))
        rows.append(row)
    return rows


CHAIN = [
    "......3333......", ".....3....3.....", ".....3....3.....", ".....3....3.....",
    "......3333......", ".......22.......", ".......22.......", "......2..2......",
    "......2..2......", "......2..2......", ".......22.......", ".......22.......",
    "......3333......", ".....3....3.....", ".....3....3.....", "......3333......",
]

TORCH = [
    ".......3........", "......33........", "......323.......", ".....3223.......",
    ".....32223......", "....322223......", "....322123......", ".....32123......",
    "......3213......", "......1111......", ".....222222.....", "......1221......",
    "......1221......", "......1221......", "......1221......", ".....111111.....",
]

PILLAR = [
    "1222222222222221", "1333333333333331", ".122222222222221", "..1233222222221.",
    "..1232222222121.", "..1232222222121.", "..1232222222121.", "..1232222222121.",
    "..1232222222121.", "..1232222222121.", "..1232222222121.", "..1232222222121.",
    "..1233222222221.", ".122222222222221", "1333333333333331", "1222222222222221",
]

SPIKES = [
    "................", "...3.......3....", "...3.......3....", "..323.....323...",
    "..323.....323...", ".32223...32223..", ".32223...32223..", "3222223.3222223.",
    "3222223.3222223.", "1111111111111111", "2222222222222222", "1212121212121212",
    "2121212121212121", "1111111111111111", "................", "................",
]

BARS = [
    "3333333333333333", "2222222222222222", ".32...32...32...", ".32...32...32...",
    ".32...32...32...", ".32...32...32...", ".32...32...32...", ".32...32...32...",
    ".32...32...32...", ".32...32...32...", ".32...32...32...", ".32...32...32...",
    ".32...32...32...", ".32...32...32...", "3333333333333333", "2222222222222222",
]


def battlement():
    rows = castle_wall()
    for y in range(6):
        for x in range(16):
            if 4 <= x < 12:
                rows[y][x] = 0
    return rows


def floor_tiles():
    return [[3 if (x % 8 == 0 or y % 8 == 0) else (2 if (x // 8 + y // 8) % 2 else 1)
             for x in range(16)] for y in range(16)]


# ---------------------------------------------------------------------------
# Pattern tables


class PatternTable:
    def __init__(self):
        self.tiles = [blank() for _ in range(256)]
        self.next = 0
        self.names = {}

    def put(self, name, tile, at=None):
        index = self.next if at is None else at
        assert 0 <= index < 256, name
        self.tiles[index] = tile
        self.names[name] = index
        self.next = index + 1
        return index

    def put16(self, name, picture, at=None):
        first = None
        for i, tile in enumerate(split16(picture)):
            index = self.put(f"{name}.{i}", tile, at if i == 0 else None)
            first = index if first is None else first
        self.names[name] = first
        return first

    def block(self, name):
        """The 2x2 block that shows a 16x16 picture: top left, top right, bottom left, bottom right."""
        first = self.names[name]
        return [first, first + 1, first + 2, first + 3]

    def encode(self):
        return b"".join(encode(t) for t in self.tiles)


def cloud_halves():
    grid = parse(CLOUD)
    return [row[:16] for row in grid], [row[16:] for row in grid]


def build_table0():
    """Tiles $00-$7F: frame, font and fills that every level shares; $80-$FF: the open air."""
    t = PatternTable()
    t.put("blank", blank())
    frame = frame_tiles()
    for part in ("tl", "top", "tr", "left", "right", "bl", "bottom", "br"):
        t.put("frame." + part, frame[part])
    for i, tile in enumerate(fills()):
        t.put(f"fill{i}", tile)
    t.next = 0x10
    for ch in FONT_ORDER:                                   # $10 '0' .. $39 'Z' .. $3D '*'
        t.put("font." + ch, glyph(ch))
    t.next = 0x40
    for ch in FONT_ORDER:                                   # the same font in the middle shade
        t.put("font2." + ch, glyph(ch, ink=2, shadow=1))
    t.next = 0x70
    for level in range(8):
        t.put(f"gradient{level}", gradient(level + 1))

    t.next = 0x80
    left, right = cloud_halves()
    pictures = [
        ("bricks", bricks()), ("stone", stone()), ("question", question()),
        ("ground", ground()), ("grass", grass()), ("water.top", water(True)),
        ("water", water(False)), ("cloud.left", left), ("cloud.right", right),
        ("bush", BUSH), ("tree.top", TREE_TOP), ("tree.trunk", TREE_TRUNK),
        ("pipe.top", pipe(True)), ("pipe", pipe(False)), ("fence", FENCE),
        ("flower", FLOWER), ("hill.left", hill('left')), ("hill.right", hill('right')),
        ("hill", hill('middle')), ("sand", sand()), ("coin", COIN),
    ]
    for name, picture in pictures:
        t.put16(name, picture)
    # The rest of the open-air set: mirrored and re-shaded variants, as games
    # keep them for facing directions and lighting.
    variants = ["bricks", "stone", "ground", "grass", "bush", "tree.top", "flower", "coin"]
    for name in variants:
        first = t.names[name]
        quad = [t.tiles[first + i] for i in (1, 0, 3, 2)]
        for i, tile in enumerate(quad):
            t.put(f"{name}.mirrored.{i}", mirror(tile))
        t.names[name + ".mirrored"] = t.names[f"{name}.mirrored.0"]
    while t.next < 256:
        source = t.tiles[0x80 + (t.next - 0x80) % 84]
        t.put(f"shade{t.next}", recolour(source, {0: 0, 1: 2, 2: 1, 3: 3}))
    return t


def build_table1(table0):
    """Tiles $00-$7F: the castle; $80-$FF: the open-air tiles at night."""
    t = PatternTable()
    pictures = [
        ("wall", castle_wall()), ("window", WINDOW), ("door.top", DOOR_TOP),
        ("door.bottom", DOOR_BOTTOM), ("lava.top", lava(True)), ("lava", lava(False)),
        ("chain", CHAIN), ("torch", TORCH), ("pillar", PILLAR), ("spikes", SPIKES),
        ("bars", BARS), ("battlement", battlement()), ("floor", floor_tiles()),
    ]
    t.put("void", blank())
    t.next = 4
    for name, picture in pictures:
        t.put16(name, picture)
    while t.next < 0x80:
        source = t.tiles[4 + (t.next - 4) % (4 * len(pictures))]
        t.put(f"dim{t.next}", recolour(source, {0: 0, 1: 1, 2: 1, 3: 2}))
    for i in range(0x80):
        t.put(f"night{i}", recolour(table0.tiles[0x80 + i], {0: 0, 1: 1, 2: 1, 3: 2}))
    return t


# ---------------------------------------------------------------------------
# Block tables


def text_block(t, text):
    """Four characters into a 2x2 block, row by row; a space is the blank tile."""
    return [t.names["blank"] if ch == ' ' else t.names["font." + ch] for ch in text]


def main_blocks(t):
    f = lambda part: t.names["frame." + part]
    b = t.names["blank"]
    blocks = [[b, b, b, b]]
    for name in ("bricks", "stone", "question", "ground", "grass", "water.top", "water",
                 "cloud.left", "cloud.right", "bush", "tree.top", "tree.trunk", "pipe.top",
                 "pipe", "fence", "flower", "hill.left", "hill.right", "hill", "sand", "coin"):
        blocks.append(t.block(name))
    blocks += [
        [f("tl"), f("top"), f("left"), b], [f("top"), f("top"), b, b],
        [f("top"), f("tr"), b, f("right")], [f("left"), b, f("left"), b],
        [b, f("right"), b, f("right")], [f("left"), b, f("bl"), f("bottom")],
        [b, b, f("bottom"), f("bottom")], [b, f("right"), f("bottom"), f("br")],
    ]
    for text in ("QUEL", "MO  ", "NES ", "TSA!", "1234", "5678", "90-?", "GAME",
                 "OVER", "HI: ", "TIME", "*3  ", "TILE", "DATA", "2X2 "):
        blocks.append(text_block(t, text))
    for name in ("bricks", "stone", "ground", "grass", "bush", "tree.top", "flower", "coin"):
        blocks.append(t.block(name + ".mirrored"))
    blocks.append([t.names["bricks"] + 2, t.names["bricks"] + 3, t.names["ground"],
                   t.names["ground"] + 1])                          # bricks on earth
    blocks.append([b, b, t.names["grass"], t.names["grass"] + 1])   # half-height grass
    for i in range(7):
        blocks.append([t.names[f"fill{i}"]] * 4)
    blocks.append([t.names["gradient0"], t.names["gradient1"], t.names["gradient2"],
                   t.names["gradient3"]])
    blocks.append([t.names["gradient4"], t.names["gradient5"], t.names["gradient6"],
                   t.names["gradient7"]])
    assert len(blocks) == 64, len(blocks)
    return blocks


def castle_blocks(t0, t1):
    """Castle blocks in the slot numbers of its level: slots $00-$7F hold tiles $00-$7F of
    pattern table 0, slots $80-$FF tiles $00-$7F of pattern table 1."""
    castle = lambda name: [0x80 + i for i in t1.block(name)]
    blocks = [[t1.names["void"] + 0x80] * 4]
    for name in ("wall", "window", "door.top", "door.bottom", "lava.top", "lava", "chain",
                 "torch", "pillar", "spikes", "bars", "battlement", "floor"):
        blocks.append(castle(name))
    blocks.append(text_block(t0, "EXIT"))
    blocks.append(text_block(t0, "KEY "))
    assert len(blocks) == 16, len(blocks)
    return blocks


# Where each castle block lies: records of 8 bytes (4 tile numbers, then 4
# bytes the editor leaves alone) in an order of the game's own.
CASTLE_ORDER = [9, 2, 14, 0, 11, 5, 7, 12, 1, 15, 4, 10, 3, 8, 13, 6]


def castle_block_position(block):
    return CASTLE_AREA_FILE + 8 * CASTLE_ORDER[block]


# ---------------------------------------------------------------------------
# The ROM


def build_rom(t0, t1):
    header = b"NES\x1a" + bytes([1, 1, 0, 0]) + bytes(8)    # 1 x 16 KiB PRG, 1 x 8 KiB CHR, mapper 0
    prg = bytearray(PRG_SIZE)
    # A program that does nothing at $C000: SEI, CLD, then JMP to itself; RTI at $C005.
    prg[0:6] = bytes([0x78, 0xD8, 0x4C, 0x02, 0xC0, 0x40])
    signature = b"QUELMO SAMPLE ROM - ALL GRAPHICS DRAWN BY make_samples.py"
    prg[0x10:0x10 + len(signature)] = signature

    at = MAIN_TABLE_FILE - PRG_FILE
    for block in main_blocks(t0):
        prg[at:at + 4] = bytes(block)
        at += 4

    for record in range(16):
        start = CASTLE_AREA_FILE - PRG_FILE + 8 * record
        prg[start + 4:start + 8] = bytes([0x55, 0xAA, 0x00, record])
    for block, tiles in enumerate(castle_blocks(t0, t1)):
        start = castle_block_position(block) - PRG_FILE
        prg[start:start + 4] = bytes(tiles)

    # NMI, reset and IRQ vectors at $FFFA, the end of the mirrored 16 KiB bank.
    prg[0x3FFA:0x4000] = bytes([0x05, 0xC0, 0x00, 0xC0, 0x05, 0xC0])

    chr_data = t0.encode() + t1.encode()
    assert len(chr_data) == CHR_SIZE
    rom = header + bytes(prg) + chr_data
    assert rom[CHR_FILE:CHR_FILE + 16] == encode(t0.tiles[0])
    return rom


# ---------------------------------------------------------------------------
# Definitions. Lines end in CR LF, as the editor writes them back.

SAMPLE_INI = """\
; Quelmo sample definition for sample.nes (made by make_samples.py).
;
; GameName                 the name shown above the editor.
; TSADataHeight/Width      tiles per block, down and across.
; TSABlockSizeMultiplier   zoom of the block view.
; PaletteByte1..4          NES colour numbers for pixel values 0..3, in hex.
; NumberOfBlocksToLoad     how many blocks the table holds, in decimal.
; TSADataLocation          file position of block 0, in hex; the 16-byte
;                          iNES header counts, so PRG byte 0 is at 10.
; PatternTableLocation     file position of the first of 256 tiles, in hex.
;
; Saving the palette from the editor changes only the palette values you
; changed; these comments and every other line stay.
[General]
GameName=Quelmo Sample
TSADataHeight=2
TSADataWidth=2
TSABlockSizeMultiplier=4
PaletteByte1=0F
PaletteByte2=16
PaletteByte3=27
PaletteByte4=30
NumberOfBlocksToLoad=64
TSADataLocation={main:X}
PatternTableLocation={chr0:X}
"""

LEVELS_INI_HEAD = """\
; Quelmo sample definition with two levels for sample.nes (made by
; make_samples.py). Page Up and Page Down switch between them.
;
; [General] holds what every level shares: block shape, zoom and palette
; (colour numbers in hex). NumberOfLevels turns the [LevelN] sections on.
;
; Level0 is the open air: one 256-tile pattern table and 64 blocks in a row.
; Level1 is the castle: its 256 tiles come from two pieces of 128 tiles
; (NumberOfPatternTableLocations and the locations are hex, the tile counts
; decimal), and its 16 blocks lie scattered in the ROM, so each block's file
; position is listed (ManualBlockN, decimal or with a 0x prefix).
[General]
GameName=Quelmo Sample
TSADataHeight=2
TSADataWidth=2
TSABlockSizeMultiplier=4
PaletteByte1=0F
PaletteByte2=00
PaletteByte3=10
PaletteByte4=30
NumberOfLevels=2

[Level0]
LevelName=Open Air
PatternTableLocation={chr0:X}
TSADataLocation={main:X}
NumberOfBlocksToLoad=64

[Level1]
LevelName=Castle
NumberOfPatternTableLocations=2
PatternTableLocation1={chr0:X}
PatternTableNumberOfTiles1=128
PatternTableLocation2={chr1:X}
PatternTableNumberOfTiles2=128
NumberOfBlocksToLoad=16
ManuallySpecifyBlockLocations=1
"""


def crlf(text):
    return text.replace("\n", "\r\n").encode("ascii")


# ---------------------------------------------------------------------------
# One example ROM per block-table layout. Each is a small iNES image of its
# own with the same CHR art, a block table stored the way its layout says and
# a commented definition. Cells are placed with each layout's closed formula;
# check_examples() later reads the written files back and walks them the way
# the editor does, so the two have to agree.

TRAINER_SIZE = 0x200


class Layout:
    """Where the cells of one table lie, in the terms of a definition file."""

    def __init__(self, start=0, height=2, width=2, before=0, after=0, step=1, columns=False,
                 manual=None):
        self.start, self.height, self.width = start, height, width
        self.before, self.after, self.step = before, after, step
        self.columns = columns          # CellOrder=Columns
        self.manual = manual            # ManualBlockN values, or None

    def cell_index(self, r, c):
        return c * self.height + r if self.columns else r * self.width + c

    def position(self, b, r, c):
        """File position of cell (r, c) of block b."""
        inside = self.before + self.cell_index(r, c) * self.step
        if self.manual is not None:
            return self.manual[b] + inside
        per_block = self.height * self.width * self.step + self.before + self.after
        return self.start + b * per_block + inside


class ExampleRom:
    """An iNES image being built: header, optional trainer, PRG banks, one CHR bank."""

    def __init__(self, prg_banks, trainer=False):
        self.prg_banks = prg_banks
        self.trainer = trainer
        self.prg_file = HEADER_SIZE + (TRAINER_SIZE if trainer else 0)
        self.chr_file = self.prg_file + PRG_SIZE * prg_banks
        # One 16 KiB bank shows at $C000 (and, mirrored, at $8000); two fill $8000-$FFFF.
        self.cpu_base = 0xC000 if prg_banks == 1 else 0x8000
        self.prg = bytearray(PRG_SIZE * prg_banks)
        self.owner = {}                 # file position -> what was put there

    def cpu_to_file(self, address):
        return self.prg_file + address - self.cpu_base

    def put(self, position, data, what):
        for i, value in enumerate(data):
            p = position + i
            assert self.prg_file <= p < self.chr_file, f"{what} at ${p:X} is outside PRG"
            assert p not in self.owner, f"{what} at ${p:X} overlaps {self.owner[p]}"
            self.owner[p] = what
            self.prg[p - self.prg_file] = value

    def place(self, layout, blocks, what):
        for b, grid in enumerate(blocks):
            for r, row in enumerate(grid):
                for c, tile in enumerate(row):
                    self.put(layout.position(b, r, c), [tile], f"{what} block {b}")

    def image(self, chr_data, name):
        base = self.cpu_base
        # SEI, CLD, a JMP to itself, and an RTI for the interrupts.
        self.put(self.prg_file, [0x78, 0xD8, 0x4C, (base + 2) & 0xFF, (base + 2) >> 8, 0x40],
                 "program")
        self.put(self.prg_file + 0x10, f"QUELMO EXAMPLE: {name}".encode("ascii"), "signature")
        nmi, reset = base + 5, base
        self.put(self.chr_file - 6, [nmi & 0xFF, nmi >> 8, reset & 0xFF, reset >> 8,
                                     nmi & 0xFF, nmi >> 8], "vectors")
        flags6 = 0x01 | (0x04 if self.trainer else 0)         # vertical mirroring, trainer
        header = b"NES\x1a" + bytes([self.prg_banks, 1, flags6, 0]) + bytes(8)
        trainer = (b"TRAINER " * (TRAINER_SIZE // 8)) if self.trainer else b""
        assert len(chr_data) == CHR_SIZE
        return header + trainer + bytes(self.prg) + chr_data


def grid_of(flat, height=2, width=2):
    return [list(flat[r * width:(r + 1) * width]) for r in range(height)]


def slots_from(pieces):
    """The 256 tiles a pattern table shows, from pieces of (pattern table, first tile, count)."""
    slots = []
    for table, first, count in pieces:
        slots += [table.tiles[first + i] for i in range(count)]
    assert len(slots) == 256
    return slots


class Table:
    def __init__(self, level, name, layout, blocks, pieces):
        self.level, self.name, self.layout, self.blocks = level, name, layout, blocks
        self.pieces = pieces            # [(file position, tile count)]


class Example:
    def __init__(self, name, layout_title, rom, tables, ini, slots):
        self.name, self.layout_title, self.rom, self.tables = name, layout_title, rom, tables
        self.ini, self.slots = ini, slots     # slots: per table, the 256 tiles it must show
        self.attributes = None                # [(file position, byte)] of each block
        self.colours = None                   # (file position, the 16 colour numbers)
        self.rooms = None                     # (Rooms, the cells of each room)


def general_head(title, palette, height=2, width=2):
    lines = [f"GameName=Quelmo Examples - {title}", f"TSADataHeight={height}",
             f"TSADataWidth={width}", "TSABlockSizeMultiplier=4"]
    lines += [f"PaletteByte{i + 1}={p:02X}" for i, p in enumerate(palette)]
    return "[General]\n" + "\n".join(lines) + "\n"


def example_interleaved(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xD400))
    blocks = [grid_of(b) for b in main_blocks(t0)]
    rom.place(layout, blocks, "table")
    ini = f"""\
; Quelmo example (made by make_samples.py): interleaved 2x2 blocks of 4 bytes.
;
; The plainest table: each block is four tile numbers one after another,
; top left, top right, bottom left, bottom right, and the next block follows
; at once. No skip key is needed; block b starts at ${layout.start:X} + 4 * b.
;
;   ${layout.start:X}: TL TR BL BR | TL TR BL BR | ...
;           block 0       block 1
;
; interleaved.nes: 16-byte iNES header, one 16 KiB PRG bank, one 8 KiB CHR
; bank. The table is at CPU $D400; one PRG bank shows at $C000, so its file
; position is $D400 - $C000 + $10 (the header) = ${layout.start:X}. Locations are
; hexadecimal without a prefix; NumberOfBlocksToLoad is decimal.
{general_head("Interleaved 2x2", (0x0F, 0x16, 0x27, 0x30))}NumberOfBlocksToLoad=64
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    return Example("interleaved", "interleaved 2x2 blocks of 4 bytes",
                   rom.image(chr_data, "INTERLEAVED"), tables, ini, [t0.tiles])


# The game's own attribute byte for each kind of block: palette in bits 0-1,
# bit 7 set for solid ground.
SOLID = {"bricks", "stone", "question", "ground", "grass", "pipe.top", "pipe", "sand"}
PALETTE_OF = {"bricks": 1, "stone": 1, "question": 1, "coin": 1, "water.top": 3, "water": 3,
              "cloud.left": 3, "cloud.right": 3}


def attribute_bytes(t0):
    names = {tuple(t0.block(n)): n for n in PALETTE_OF.keys() | SOLID | {
        "ground", "grass", "bush", "tree.top", "tree.trunk", "fence", "flower", "hill.left",
        "hill.right", "hill"}}
    result = []
    for block in main_blocks(t0):
        name = names.get(tuple(block), "")
        result.append(PALETTE_OF.get(name, 2 if name else 0) | (0x80 if name in SOLID else 0))
    return result


def example_attributes(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xC800), after=1)
    blocks = [grid_of(b) for b in main_blocks(t0)]
    rom.place(layout, blocks, "table")
    for b, attribute in enumerate(attribute_bytes(t0)):
        rom.put(layout.start + 5 * b + 4, [attribute], f"attribute of block {b}")
    ini = f"""\
; Quelmo example (made by make_samples.py): 5-byte blocks that carry an
; attribute byte.
;
; Each block is four tile numbers (top left, top right, bottom left, bottom
; right) followed by one byte the game keeps for the block: its palette in
; bits 0-1 and bit 7 for solid ground. Quelmo edits tile numbers only, so
; SkipBytesAfterTSA=1 passes over that byte after every block; it is never
; read or written. Block b starts at ${layout.start:X} + 5 * b.
;
;   ${layout.start:X}: TL TR BL BR AT | TL TR BL BR AT | ...
;
; attributes.nes: header, one 16 KiB PRG bank, one CHR bank. The table is at
; CPU $C800, file position $C800 - $C000 + $10 = ${layout.start:X}.
{general_head("Attribute Bytes", (0x22, 0x07, 0x17, 0x37))}SkipBytesAfterTSA=1
NumberOfBlocksToLoad=64
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    return Example("attributes", "5-byte blocks with an attribute byte (after-skip 1)",
                   rom.image(chr_data, "ATTRIBUTES"), tables, ini, [t0.tiles])


def example_corner_arrays(t0, t1, chr_data):
    count = 40
    rom = ExampleRom(2)
    layout = Layout(start=rom.cpu_to_file(0xC200), step=count, after=1 - 4 * count)
    blocks = [grid_of(b) for b in main_blocks(t0)[:count]]
    rom.place(layout, blocks, "table")
    s = layout.start
    ini = f"""\
; Quelmo example (made by make_samples.py): four per-corner arrays.
;
; The game keeps its {count} blocks as four arrays of {count} bytes: all the top-left
; tiles, then all the top-right ones, then bottom left, then bottom right.
;
;   ${s:X}: TL0 TL1 ... TL39 | ${s + count:X}: TR0 ... TR39 | ${s + 2 * count:X}: BL0 ... | ${s + 3 * count:X}: BR0 ...
;
; The cells of one block lie {count} bytes apart, so the step from one cell to
; the next, SkipBytesBetweenEachTSAByte, is {count} (the step, not the gap: {count},
; not {count - 1}). The step is added after every cell, the last one too, so after
; block 0 the walk stands at ${s:X} + 4 * {count}; SkipBytesAfterTSA = 1 - 4 * {count} = {1 - 4 * count}
; brings it back to ${s + 1:X}, the top-left tile of block 1. Cell k (k = row * 2
; + column) of block b is at ${s:X} + b + k * {count}. Both skips are decimal here.
;
; corner-arrays.nes has two 16 KiB PRG banks, seen by the CPU at $8000-$FFFF,
; so CPU $C200 is PRG byte $4200 and file position $4200 + $10 = ${s:X}. The
; CHR bank follows both PRG banks: $10 + 2 * $4000 = ${rom.chr_file:X}.
{general_head("Per-Corner Arrays", (0x0F, 0x09, 0x1A, 0x30))}SkipBytesBetweenEachTSAByte={count}
SkipBytesAfterTSA={1 - 4 * count}
NumberOfBlocksToLoad={count}
TSADataLocation={s:X}
PatternTableLocation={rom.chr_file:X}
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    return Example("corner-arrays", "four per-corner arrays (step N, after-skip 1 - 4N)",
                   rom.image(chr_data, "CORNER ARRAYS"), tables, ini, [t0.tiles])


def wide_blocks(t0):
    """4x2 blocks: two 16x16 pictures side by side, or two rows of four letters."""
    b = t0.names["blank"]
    f = lambda part: t0.names["frame." + part]

    def pair(left, right):
        l, r = t0.block(left), t0.block(right)
        return [[l[0], l[1], r[0], r[1]], [l[2], l[3], r[2], r[3]]]

    def text(top, bottom):
        return [text_block(t0, top), text_block(t0, bottom)]

    blocks = [[[b] * 4, [b] * 4]]
    for left, right in (("cloud.left", "cloud.right"), ("hill.left", "hill.right"),
                        ("bricks", "bricks"), ("question", "bricks"), ("stone", "stone"),
                        ("ground", "ground"), ("grass", "grass"), ("water.top", "water.top"),
                        ("water", "water"), ("bush", "flower"), ("tree.top", "bush"),
                        ("tree.trunk", "fence"), ("pipe.top", "sand"), ("pipe", "sand"),
                        ("coin", "coin"), ("grass", "hill")):
        blocks.append(pair(left, right))
    blocks.append([[f("tl"), f("top"), f("top"), f("tr")], [f("left"), b, b, f("right")]])
    blocks.append([[f("left"), b, b, f("right")], [f("bl"), f("bottom"), f("bottom"), f("br")]])
    for top, bottom in (("GAME", "OVER"), ("TIME", "1234"), ("HI: ", "5678"),
                        ("TILE", "DATA"), ("QUEL", "MO *")):
        blocks.append(text(top, bottom))
    assert len(blocks) == 24, len(blocks)
    return blocks


def example_wide_arrays(t0, t1, chr_data):
    blocks = wide_blocks(t0)
    count = len(blocks)
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xCC00), width=4, step=count, after=1 - 8 * count)
    rom.place(layout, blocks, "table")
    s = layout.start
    ini = f"""\
; Quelmo example (made by make_samples.py): 4x2 blocks stored as eight arrays.
;
; Each block is four tiles across and two down. The game keeps one array of
; {count} bytes per cell, in row order: cells 0-3 are the top row from left to
; right, cells 4-7 the bottom row.
;
;   ${s:X}: cell 0 of blocks 0..{count - 1}, ${s + count:X}: cell 1, ..., ${s + 7 * count:X}: cell 7
;
; The step from one cell of a block to the next is {count}; after the eighth cell
; the walk stands 8 * {count} bytes past the block's first cell, and
; SkipBytesAfterTSA = 1 - 8 * {count} = {1 - 8 * count} brings it to the next block's first
; cell. Cell (row r, column c) of block b is at ${s:X} + b + (4 * r + c) * {count}.
;
; wide-arrays.nes: header, one PRG bank, one CHR bank. The arrays start at CPU
; $CC00, file position $CC00 - $C000 + $10 = ${s:X}.
{general_head("4x2 Arrays", (0x21, 0x0C, 0x1C, 0x30), width=4)}SkipBytesBetweenEachTSAByte={count}
SkipBytesAfterTSA={1 - 8 * count}
NumberOfBlocksToLoad={count}
TSADataLocation={s:X}
PatternTableLocation={rom.chr_file:X}
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    return Example("wide-arrays", "4x2 blocks stored as eight arrays (step N, after-skip 1 - 8N)",
                   rom.image(chr_data, "WIDE ARRAYS"), tables, ini, [t0.tiles])


def example_columns(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xD000), columns=True)
    blocks = [grid_of(b) for b in main_blocks(t0)]
    rom.place(layout, blocks, "table")
    ini = f"""\
; Quelmo example (made by make_samples.py): column-ordered 2x2 blocks.
;
; Each block is four bytes, stored column by column: top left, bottom left,
; then top right, bottom right. CellOrder=Columns walks the cells of a block
; in that order; the default, Rows, goes across each row first. Older
; definitions may carry LoadColumnsFirst: nothing reads it.
;
;   ${layout.start:X}: TL BL TR BR | TL BL TR BR | ...
;
; columns.nes: header, one PRG bank, one CHR bank. The table is at CPU $D000,
; file position $D000 - $C000 + $10 = ${layout.start:X}.
{general_head("Column Order", (0x0F, 0x06, 0x16, 0x36))}CellOrder=Columns
NumberOfBlocksToLoad=64
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    return Example("columns", "column-ordered 2x2 blocks (CellOrder=Columns)",
                   rom.image(chr_data, "COLUMNS"), tables, ini, [t0.tiles])


def manual_blocks(t0, t1):
    """The castle in the tile numbers of pattern table 1 alone: castle tiles $00-$7F and,
    at $80-$FF, the open-air tiles at night, at the same numbers as in pattern table 0."""
    blocks = [[t1.names["void"]] * 4]
    for name in ("wall", "window", "door.top", "door.bottom", "lava.top", "lava", "chain",
                 "torch", "pillar", "spikes", "bars", "battlement", "floor"):
        blocks.append(t1.block(name))
    blocks.append(t0.block("bricks"))
    blocks.append(t0.block("tree.top"))
    assert len(blocks) == 16
    return [grid_of(b) for b in blocks]


# Record numbers of the castle blocks: record k of the area holds block MANUAL_ORDER.index(k).
MANUAL_ORDER = [6, 13, 2, 9, 0, 15, 11, 4, 8, 1, 14, 7, 3, 10, 5, 12]


def example_manual(t0, t1, chr_data):
    rom = ExampleRom(1, trainer=True)
    area = rom.cpu_to_file(0xC600)
    record = 6                                  # a kind byte, four tiles, a spare byte
    records = [area + record * MANUAL_ORDER[b] for b in range(16)]
    layout = Layout(before=1, manual=records)
    blocks = manual_blocks(t0, t1)
    rom.place(layout, blocks, "castle")
    for b, at in enumerate(records):
        rom.put(at, [0x40 + b], f"kind byte of block {b}")
        rom.put(at + 5, [0xFF], f"spare byte of block {b}")
    chr1 = rom.chr_file + 0x1000
    lines = "".join(f"ManualBlock{b}=0x{at:X}\n" for b, at in enumerate(records))
    ini = f"""\
; Quelmo example (made by make_samples.py): manual locations.
;
; The castle's 16 blocks lie in 6-byte records, in an order of the game's own:
; a kind byte, the four tile numbers (top left, top right, bottom left, bottom
; right) and a spare byte. ManuallySpecifyBlockLocations=1 makes the editor
; take each block's position from ManualBlockN (N from 0, decimal or with a 0x
; prefix) instead of walking on from the block before. SkipBytesBeforeTSA=1
; passes over the kind byte: the before-skip is added before every block, listed
; ones included. The after-skip plays no part with listed blocks.
;
;   record:  KIND TL TR BL BR SPARE      ManualBlockN names the KIND byte
;
; manual.nes has a 512-byte trainer between the header and the PRG bank, so
; PRG byte 0 is at file position $10 + $200 = ${rom.prg_file:X}, and the records at CPU
; $C600 are at ${area:X}. CHR starts at ${rom.chr_file:X}; this level uses its second pattern
; table (castle tiles, then the open air at night) at ${chr1:X}.
{general_head("Manual Locations", (0x0F, 0x00, 0x10, 0x30))}SkipBytesBeforeTSA=1
NumberOfBlocksToLoad=16
PatternTableLocation={chr1:X}
ManuallySpecifyBlockLocations=1
{lines}"""
    tables = [Table(None, None, layout, blocks, [(chr1, 256)])]
    return Example("manual", "manual locations (ManualBlockN, before-skip 1)",
                   rom.image(chr_data, "MANUAL"), tables, ini, [t1.tiles])


def example_two_levels(t0, t1, chr_data):
    rom = ExampleRom(1)
    shared, day, castle = rom.chr_file, rom.chr_file + 0x800, rom.chr_file + 0x1000
    # Both levels put the shared frame and font (pattern table 0, tiles $00-$7F)
    # in slots $80-$FF; slots $00-$7F hold the level's own tiles.
    day_layout = Layout(start=rom.cpu_to_file(0xC400))
    day_blocks = [grid_of([(t + 0x80) & 0xFF for t in b]) for b in main_blocks(t0)]
    castle_layout = Layout(start=rom.cpu_to_file(0xC600))
    castle_blocks_ = manual_blocks(t0, t1)[:14]
    castle_blocks_ += [grid_of([0x80 + t for t in text_block(t0, text)])
                       for text in ("EXIT", "KEY ")]
    rom.place(day_layout, day_blocks, "day table")
    rom.place(castle_layout, castle_blocks_, "castle table")
    ini = f"""\
; Quelmo example (made by make_samples.py): two levels whose pattern tables
; are assembled from two pieces each. Page Up and Page Down switch levels.
;
; [General] holds what both levels share: block shape, zoom and palette.
; NumberOfLevels=2 turns on the sections [Level0] and [Level1]; each says
; where its own pattern table and block table are.
;
; A level's 256 tile slots are filled piece by piece: piece 1 gives slots $00
; onwards, piece 2 carries on where piece 1 stopped. Here both levels take 128
; tiles of their own into slots $00-$7F and the shared frame and font (CHR
; $0000-$07FF, file ${shared:X}) into slots $80-$FF:
;
;   Level0 Day:     slots $00-$7F <- file ${day:X} (open air), $80-$FF <- ${shared:X}
;   Level1 Castle:  slots $00-$7F <- file ${castle:X} (castle),   $80-$FF <- ${shared:X}
;
; NumberOfPatternTableLocations and the locations are hexadecimal; piece keys
; are numbered from 1 in decimal; in a level section the tile counts are
; decimal integers (128), whereas in [General] they would be hexadecimal (80).
;
; two-levels.nes: header, one PRG bank, one CHR bank (file ${rom.chr_file:X}). The day
; table is at CPU $C400 (file ${day_layout.start:X}), the castle table at CPU $C600 (file
; ${castle_layout.start:X}), each in interleaved 2x2 blocks of 4 bytes.
{general_head("Two Levels", (0x0F, 0x17, 0x27, 0x37))}NumberOfLevels=2

[Level0]
LevelName=Day
NumberOfPatternTableLocations=2
PatternTableLocation1={day:X}
PatternTableNumberOfTiles1=128
PatternTableLocation2={shared:X}
PatternTableNumberOfTiles2=128
TSADataLocation={day_layout.start:X}
NumberOfBlocksToLoad={len(day_blocks)}

[Level1]
LevelName=Castle
NumberOfPatternTableLocations=2
PatternTableLocation1={castle:X}
PatternTableNumberOfTiles1=128
PatternTableLocation2={shared:X}
PatternTableNumberOfTiles2=128
TSADataLocation={castle_layout.start:X}
NumberOfBlocksToLoad={len(castle_blocks_)}
"""
    tables = [Table(0, "Day", day_layout, day_blocks, [(day, 128), (shared, 128)]),
              Table(1, "Castle", castle_layout, castle_blocks_, [(castle, 128), (shared, 128)])]
    slots = [slots_from([(t0, 0x80, 128), (t0, 0, 128)]),
             slots_from([(t1, 0, 128), (t0, 0, 128)])]
    return Example("two-levels", "two levels, each pattern table from two pieces",
                   rom.image(chr_data, "TWO LEVELS"), tables, ini, slots)


# The game's four background palettes for the open-air blocks: greens, bricks,
# earth, sky and water. Palette 0's first colour is the backdrop behind every
# pixel of value 0.
GAME_PALETTES = [0x22, 0x29, 0x1A, 0x0F,
                 0x22, 0x36, 0x17, 0x0F,
                 0x22, 0x27, 0x17, 0x0F,
                 0x22, 0x30, 0x21, 0x0F]


def example_game_palettes(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xC800), after=1)
    blocks = [grid_of(b) for b in main_blocks(t0)]
    rom.place(layout, blocks, "table")
    attributes = attribute_bytes(t0)
    for b, attribute in enumerate(attributes):
        rom.put(layout.start + 5 * b + 4, [attribute], f"attribute of block {b}")
    colours = rom.cpu_to_file(0xC780)
    rom.put(colours, GAME_PALETTES, "background palettes")
    ini = f"""\
; Quelmo example (made by make_samples.py): 5-byte blocks whose fifth byte
; gives the block's palette, drawn in the game's own colours.
;
; Each block is four tile numbers (top left, top right, bottom left, bottom
; right) and an attribute byte: the palette in bits 1-0, bit 7 for solid
; ground. SkipBytesAfterTSA=1 walks past that byte; AttributeLocation names
; block 0's attribute byte and AttributeStep=5 the distance to the next.
; AttributeFormat=Palette: bits 1-0 are the whole block's palette, and setting
; a block's palette in the editor keeps bits 7-2 as they are.
;
;   ${layout.start:X}: TL TR BL BR AT | TL TR BL BR AT | ...
;
; The game's 16 background colours are at CPU $C780 (file ${colours:X}): palette 0,
; then 1, 2 and 3, four colour numbers each. With BackgroundPaletteLocation,
; the PaletteByte lines below only matter to Save Current Palette Config.
{general_head("Game Palettes", (0x22, 0x07, 0x17, 0x37))}SkipBytesAfterTSA=1
NumberOfBlocksToLoad=64
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
BackgroundPaletteLocation={colours:X}
AttributeLocation={layout.start + 4:X}
AttributeStep=5
AttributeFormat=Palette
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    example = Example("game-palettes", "5-byte blocks with a palette attribute byte",
                      rom.image(chr_data, "GAME PALETTES"), tables, ini, [t0.tiles])
    example.attributes = [(layout.start + 4 + 5 * b, a) for b, a in enumerate(attributes)]
    example.colours = (colours, GAME_PALETTES)
    return example


def example_quadrants(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xC400), height=4, width=4)
    small = main_blocks(t0)
    palettes = [a & 3 for a in attribute_bytes(t0)]
    blocks, attributes = [], []
    # Each 4x4 block is four 2x2 blocks of the open air: top left, top right,
    # bottom left, bottom right; its attribute byte gives each quarter its own
    # palette, as the NES attribute table does for a 32x32-pixel area.
    for q in range(16):
        quarters = [4 * q + i for i in range(4)]
        grid = [[0] * 4 for _ in range(4)]
        for i, k in enumerate(quarters):
            top, left = 2 * (i // 2), 2 * (i % 2)
            for j, tile in enumerate(small[k]):
                grid[top + j // 2][left + j % 2] = tile
        blocks.append(grid)
        attributes.append(sum(palettes[k] << (2 * i) for i, k in enumerate(quarters)))
    rom.place(layout, blocks, "table")
    attribute_file = rom.cpu_to_file(0xC600)
    rom.put(attribute_file, attributes, "attribute array")
    colours = rom.cpu_to_file(0xC680)
    rom.put(colours, GAME_PALETTES, "background palettes")
    ini = f"""\
; Quelmo example (made by make_samples.py): 4x4 blocks with NES attribute
; bytes in an array of their own.
;
; Each block is 16 tile numbers, row by row, and covers 32x32 pixels: one
; byte of the NES attribute table. The attribute bytes lie in their own array
; at CPU $C600 (file ${attribute_file:X}), one per block (AttributeStep=1).
; AttributeFormat=Quadrants reads them as the NES does, two bits per 2x2
; quarter:
;
;   bits 1-0: rows 0-1, columns 0-1     bits 3-2: rows 0-1, columns 2-3
;   bits 5-4: rows 2-3, columns 0-1     bits 7-6: rows 2-3, columns 2-3
;
; The game's 16 background colours are at CPU $C680 (file ${colours:X}).
{general_head("Quadrants", (0x22, 0x07, 0x17, 0x37), 4, 4)}NumberOfBlocksToLoad=16
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
BackgroundPaletteLocation={colours:X}
AttributeLocation={attribute_file:X}
AttributeFormat=Quadrants
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    example = Example("quadrants", "4x4 blocks with NES attribute bytes in an array",
                      rom.image(chr_data, "QUADRANTS"), tables, ini, [t0.tiles])
    example.attributes = [(attribute_file + b, a) for b, a in enumerate(attributes)]
    example.colours = (colours, GAME_PALETTES)
    return example


# ---------------------------------------------------------------------------
# Rooms: screens built from the open-air blocks, one block number per cell.

# Which open-air block (its number in main_blocks) each letter of a room map
# stands for.
ROOM_LEGEND = {
    ".": 0, "B": 1, "S": 2, "?": 3, "G": 4, "g": 5, "~": 6, "w": 7, "<": 8, ">": 9,
    "b": 10, "T": 11, "|": 12, "P": 13, "p": 14, "f": 15, "*": 16, "/": 17, "\\": 18,
    "h": 19, "s": 20, "o": 21,
}

# Four screens of 16 x 15 blocks: a hill, a lake, a fortress and the end.
ROOM_MAPS = [
    ["................",
     ".<>.........<>..",
     ".......<>.......",
     "................",
     "....o.o.........",
     "................",
     ".....?B?B?......",
     "................",
     "..............P.",
     ".........T....p.",
     ".../\\....|..*.p.",
     "../hh\\.b.|f*ffp.",
     "gggggggggggggggg",
     "GGGGGGGGGGGGGGGG",
     "GGGGGGGGGGGGGGGG"],
    ["................",
     "...<>......<>...",
     "................",
     "........ooo.....",
     "................",
     ".......BBBBB....",
     "................",
     "................",
     "..T..........T..",
     "..|..b....*..|..",
     "ggggg~~~~~~ggggg",
     "GGGGGwwwwwwGGGGG",
     "GGGGGwwwwwwGGGGG",
     "ssssswwwwwwsssss",
     "ssssssssssssssss"],
    ["................",
     ".<>.............",
     "..........SSSS..",
     "..........S..S..",
     "....o.o...S..S..",
     "..........SSSS..",
     "...BBBBB..S..S..",
     "..........S..S..",
     "..P.......S..S..",
     "..p...?...S..S..",
     "..p.......S..S..",
     "..p..*.*..S..S..",
     "gggggggggggggggg",
     "GGGGGGGGGGGGGGGG",
     "GGGGGGGGGGGGGGGG"],
    ["................",
     "................",
     "................",
     "......?B?.......",
     "................",
     "....o.o.o.o.....",
     "................",
     "................",
     "................",
     "................",
     "..../\\..../\\....",
     ".../hh\\../hh\\...",
     "gggggggggggggggg",
     "GGGGGGGGGGGGGGGG",
     "GGGGGGGGGGGGGGGG"],
]


def room_cells(lines):
    assert all(len(line) == len(lines[0]) for line in lines), lines
    return [[ROOM_LEGEND[ch] for ch in line] for line in lines]


class Rooms:
    """Where the cells of a table's rooms lie, in the terms of a definition file."""

    def __init__(self, start, width, height, count, step=None, columns=False, line_step=None):
        self.start, self.width, self.height, self.count = start, width, height, count
        self.columns = columns          # RoomCellOrder=Columns
        # RoomLineStep: bytes from one stored row (column) to the next.
        self.line = line_step or (height if columns else width)
        self.step = (width if columns else height) * self.line if step is None else step

    def position(self, room, r, c):
        inside = c * self.line + r if self.columns else r * self.line + c
        return self.start + room * self.step + inside

    def place(self, rom, rooms):
        for n, grid in enumerate(rooms):
            for r, row in enumerate(grid):
                for c, block in enumerate(row):
                    rom.put(self.position(n, r, c), [block], f"room {n}")


def example_rooms(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xC800), after=1)
    blocks = [grid_of(b) for b in main_blocks(t0)]
    rom.place(layout, blocks, "table")
    for b, attribute in enumerate(attribute_bytes(t0)):
        rom.put(layout.start + 5 * b + 4, [attribute], f"attribute of block {b}")
    colours = rom.cpu_to_file(0xC780)
    rom.put(colours, GAME_PALETTES, "background palettes")
    rooms = Rooms(rom.cpu_to_file(0xD000), 16, 15, len(ROOM_MAPS))
    cells = [room_cells(m) for m in ROOM_MAPS]
    rooms.place(rom, cells)
    ini = f"""\
; Quelmo example (made by make_samples.py): four screens built from the
; blocks of game-palettes, stored row by row.
;
; Each room is 16 x 15 cells, one byte each: the number of the block shown
; there. Room 0 starts at CPU $D000 (file ${rooms.start:X}); its cells go row
; by row, each row from left to right, and the next room follows at once, so
; cell (r, c) of room n is at ${rooms.start:X} + 240 * n + 16 * r + c. Those
; are the defaults of RoomStep (width x height) and RoomCellOrder (Rows).
;
; The blocks are those of game-palettes.ini: 5-byte blocks whose fifth byte
; gives the block's palette, and the game's 16 colours at file ${colours:X}.
{general_head("Rooms", (0x22, 0x07, 0x17, 0x37))}SkipBytesAfterTSA=1
NumberOfBlocksToLoad=64
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
BackgroundPaletteLocation={colours:X}
AttributeLocation={layout.start + 4:X}
AttributeStep=5
AttributeFormat=Palette
RoomLocation={rooms.start:X}
RoomWidth=16
RoomHeight=15
NumberOfRooms={rooms.count}
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    example = Example("rooms", "four 16x15 rooms stored row by row, in the game's colours",
                      rom.image(chr_data, "ROOMS"), tables, ini, [t0.tiles])
    example.attributes = [(layout.start + 4 + 5 * b, a) for b, a in enumerate(attribute_bytes(t0))]
    example.colours = (colours, GAME_PALETTES)
    example.rooms = (rooms, cells)
    return example


def example_room_columns(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xD400))
    blocks = [grid_of(b) for b in main_blocks(t0)]
    rom.place(layout, blocks, "table")
    # Three screens of 16 x 12: the lower twelve rows of the first three maps.
    cells = [room_cells(m[3:]) for m in ROOM_MAPS[:3]]
    rooms = Rooms(rom.cpu_to_file(0xE000), 16, 12, len(cells), step=256, columns=True)
    rooms.place(rom, cells)
    for n in range(rooms.count):
        # The game keeps each room's objects after its cells: the editor leaves them alone.
        rom.put(rooms.start + n * 256 + 192, [0xFF] * 64, f"objects of room {n}")
    ini = f"""\
; Quelmo example (made by make_samples.py): rooms stored column by column,
; one every 256 bytes.
;
; Each room is 16 x 12 cells, one byte each: the number of the block shown
; there. The game draws its screens a column at a time as they scroll in, so
; it keeps each room column by column, each column from top to bottom
; (RoomCellOrder=Columns): cell (r, c) of room n is at
; ${rooms.start:X} + 256 * n + 12 * c + r. Each room takes 192 bytes, and the
; 64 bytes after it hold the room's objects, which Quelmo leaves alone:
; RoomStep=256 goes from one room's first cell to the next room's.
;
; The blocks are those of interleaved.ini, at CPU $D400 (file ${layout.start:X}).
{general_head("Room Columns", (0x0F, 0x16, 0x27, 0x30))}NumberOfBlocksToLoad=64
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
RoomLocation={rooms.start:X}
RoomWidth=16
RoomHeight=12
NumberOfRooms={rooms.count}
RoomStep=256
RoomCellOrder=Columns
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    example = Example("room-columns", "three 16x12 rooms stored column by column, 256 bytes apart",
                      rom.image(chr_data, "ROOM COLUMNS"), tables, ini, [t0.tiles])
    example.rooms = (rooms, cells)
    return example


def example_room_lines(t0, t1, chr_data):
    rom = ExampleRom(1)
    layout = Layout(start=rom.cpu_to_file(0xD400))
    blocks = [grid_of(b) for b in main_blocks(t0)]
    rom.place(layout, blocks, "table")
    cells = [room_cells(m[3:]) for m in ROOM_MAPS[:3]]
    rooms = Rooms(rom.cpu_to_file(0xE000), 16, 12, len(cells), columns=True, line_step=16)
    rooms.place(rom, cells)
    for n in range(rooms.count):
        for c in range(16):
            # Each stored column has 16 bytes; the screen shows 12 of them.
            rom.put(rooms.start + n * 256 + 16 * c + 12, [0xFF] * 4, f"room {n} column {c} rest")
    ini = f"""\
; Quelmo example (made by make_samples.py): rooms stored column by column,
; each column 16 bytes of which the screen shows 12.
;
; Each room is 16 x 12 cells, one byte each: the number of the block shown
; there. The game keeps each map column as 16 bytes but draws 12 rows, so
; RoomCellOrder=Columns and RoomLineStep=16: cell (r, c) of room n is at
; ${rooms.start:X} + 256 * n + 16 * c + r. The last 4 bytes of each column,
; which Quelmo leaves alone, are not cells. Without RoomStep, the next room
; follows the last column: 16 columns x 16 bytes = 256.
;
; The blocks are those of interleaved.ini, at CPU $D400 (file ${layout.start:X}).
{general_head("Room Lines", (0x0F, 0x16, 0x27, 0x30))}NumberOfBlocksToLoad=64
TSADataLocation={layout.start:X}
PatternTableLocation={rom.chr_file:X}
RoomLocation={rooms.start:X}
RoomWidth=16
RoomHeight=12
NumberOfRooms={rooms.count}
RoomCellOrder=Columns
RoomLineStep=16
"""
    tables = [Table(None, None, layout, blocks, [(rom.chr_file, 256)])]
    example = Example("room-lines", "three 16x12 rooms in 16-byte columns, 12 of them drawn",
                      rom.image(chr_data, "ROOM LINES"), tables, ini, [t0.tiles])
    example.rooms = (rooms, cells)
    return example


EXAMPLE_BUILDERS = [example_interleaved, example_attributes, example_corner_arrays,
                    example_wide_arrays, example_columns, example_manual, example_two_levels,
                    example_game_palettes, example_quadrants, example_rooms,
                    example_room_columns, example_room_lines]


# ---------------------------------------------------------------------------
# Reading the examples back, as the editor reads them. This part knows
# nothing of how the examples were built: it parses the written definition
# text and walks the written ROM.


def read_ini(data):
    """Sections of an INI text: {lower-case name: {lower-case key: value}}. Names and keys
    ignore case; a later section of the same name replaces an earlier one, and a later
    key replaces an earlier one."""
    sections, current = {}, None
    for raw in data.decode("latin-1").replace("\r\n", "\n").replace("\r", "\n").split("\n"):
        line = raw.strip(" \t")
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = {}
            sections[line[1:-1].strip().lower()] = current
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current[key.strip().lower()] = value.strip()
    return sections


def hex_value(section, key, default):
    text = section.get(key.lower(), default)
    assert text and all(ch in "0123456789abcdefABCDEF" for ch in text), (key, text)
    return int(text, 16)


def int_value(section, key, default):
    text = section.get(key.lower())
    if text is None:
        return default
    for prefix in ("$", "0x", "0X", "x", "X"):
        if text.startswith(prefix):
            return int(text[len(prefix):], 16)
    return int(text, 10)


def walk(general, level_or_general):
    """Yields (block, row, column, position) the way the editor walks a table."""
    height, width = int_value(general, "TSADataHeight", 1), int_value(general, "TSADataWidth", 1)
    before = int_value(general, "SkipBytesBeforeTSA", 0)
    after = int_value(general, "SkipBytesAfterTSA", 0)
    step = max(int_value(general, "SkipBytesBetweenEachTSAByte", 0), 1)
    order = general.get("cellorder", "Rows").lower()
    assert order in ("rows", "columns"), order
    cells = ([(r, c) for r in range(height) for c in range(width)] if order == "rows" else
             [(r, c) for c in range(width) for r in range(height)])
    count = int_value(level_or_general, "NumberOfBlocksToLoad", 1)
    manual = int_value(level_or_general, "ManuallySpecifyBlockLocations", 0) != 0
    pos = hex_value(level_or_general, "TSADataLocation", "0")
    for b in range(count):
        if manual:
            pos = int_value(level_or_general, f"ManualBlock{b}", 0)
        pos += before
        for r, c in cells:
            yield b, r, c, pos
            pos += step
        pos += after


def tile_positions(section, in_level):
    """File positions of the 16 bytes of each of the 256 tile slots."""
    pieces = hex_value(section, "NumberOfPatternTableLocations", "0")
    if pieces == 0:
        first = hex_value(section, "PatternTableLocation", "0")
        if first == 0:
            first = hex_value(section, "PatternTableLocation1", "0")
        return [first + 16 * s for s in range(256)]
    slots = []
    for n in range(1, pieces + 1):
        location = hex_value(section, f"PatternTableLocation{n}", "0")
        count = (int_value(section, f"PatternTableNumberOfTiles{n}", 255) if in_level else
                 hex_value(section, f"PatternTableNumberOfTiles{n}", "0"))
        slots += [location + 16 * k for k in range(count)]
    return slots[:256]


def check_header(rom):
    assert rom[:4] == b"NES\x1a"
    trainer = TRAINER_SIZE if rom[6] & 0x04 else 0
    prg = rom[4] * PRG_SIZE
    chr_size = rom[5] * CHR_SIZE
    assert HEADER_SIZE + trainer + prg + chr_size == len(rom), "header sizes"
    prg_start = HEADER_SIZE + trainer
    return (prg_start, prg_start + prg), (prg_start + prg, len(rom))


def check_example(out_dir, example):
    """Reads an example's files back and compares every cell and every tile slot with
    what was meant to be there. Returns the manifest entry."""
    with open(os.path.join(out_dir, example.name + ".ini"), "rb") as f:
        ini = read_ini(f.read())
    with open(os.path.join(out_dir, example.name + ".nes"), "rb") as f:
        rom = f.read()
    prg, chr_area = check_header(rom)
    general = ini["general"]
    levels = int_value(general, "NumberOfLevels", 0)
    assert levels == (len(example.tables) if example.tables[0].level is not None else 0)
    tables = []
    for table, slots in zip(example.tables, example.slots):
        section = general if table.level is None else ini[f"level{table.level}"]
        assert section.get("levelname", None) == table.name
        where = f"{example.name} level {table.level}"
        seen = {}
        positions = [[[None] * len(table.blocks[0][0]) for _ in table.blocks[0]]
                     for _ in table.blocks]
        for b, r, c, pos in walk(general, section):
            assert b < len(table.blocks), f"{where}: more blocks than placed"
            assert prg[0] <= pos < prg[1], f"{where}: block {b} cell at ${pos:X} is not in PRG"
            assert pos not in seen, f"{where}: blocks {seen[pos]} and {b} share ${pos:X}"
            seen[pos] = b
            assert rom[pos] == table.blocks[b][r][c], f"{where}: block {b} cell ({r}, {c})"
            positions[b][r][c] = pos
        assert len(seen) == sum(len(g) * len(g[0]) for g in table.blocks), f"{where}: count"
        for s, pos in enumerate(tile_positions(section, table.level is not None)):
            assert chr_area[0] <= pos and pos + 16 <= chr_area[1], f"{where}: slot {s} not in CHR"
            assert rom[pos:pos + 16] == encode(slots[s]), f"{where}: tile slot {s}"
        last = len(table.blocks) - 1
        tables.append({
            "level": table.level,
            "level_name": table.name,
            "block_count": len(table.blocks),
            "first_block": {"number": 0, "cells": table.blocks[0], "positions": positions[0]},
            "last_block": {"number": last, "cells": table.blocks[last],
                           "positions": positions[last]},
        })
    if example.attributes is not None:
        location = hex_value(general, "AttributeLocation", "0")
        step = int_value(general, "AttributeStep", 1)
        for b, (pos, value) in enumerate(example.attributes):
            assert pos == location + b * step, f"{example.name}: attribute of block {b} position"
            assert rom[pos] == value, f"{example.name}: attribute of block {b}"
        colours, values = example.colours
        assert hex_value(general, "BackgroundPaletteLocation", "0") == colours
        assert list(rom[colours:colours + 16]) == values, f"{example.name}: colours"
    entry = {"name": example.name, "layout": example.layout_title,
             "definition": example.name + ".ini", "rom": example.name + ".nes",
             "rom_bytes": len(rom), "tables": tables}
    if example.rooms is not None:
        entry["rooms"] = check_rooms(example, general, rom, prg)
    return entry


def walk_rooms(general):
    """Yields (room, row, column, position) the way the editor walks the rooms."""
    location = hex_value(general, "RoomLocation", "0")
    width, height = int_value(general, "RoomWidth", 16), int_value(general, "RoomHeight", 15)
    count = int_value(general, "NumberOfRooms", 1)
    order = general.get("roomcellorder", "Rows").lower()
    assert order in ("rows", "columns"), order
    line = int_value(general, "RoomLineStep", height if order == "columns" else width)
    step = int_value(general, "RoomStep", (width if order == "columns" else height) * line)
    for n in range(count):
        for r in range(height):
            for c in range(width):
                inside = c * line + r if order == "columns" else r * line + c
                yield n, r, c, location + n * step + inside


def check_rooms(example, general, rom, prg):
    """Reads the rooms back from the written files; returns their manifest entry."""
    placed, cells = example.rooms
    count = int_value(general, "NumberOfRooms", 1)
    assert count == len(cells), f"{example.name}: room count"
    blocks = int_value(general, "NumberOfBlocksToLoad", 1)
    positions = [[[None] * len(g[0]) for _ in g] for g in cells]
    seen = set()
    for n, r, c, pos in walk_rooms(general):
        where = f"{example.name} room {n} cell ({r}, {c})"
        assert prg[0] <= pos < prg[1], f"{where} at ${pos:X} is not in PRG"
        assert pos not in seen, f"{where} shares ${pos:X}"
        seen.add(pos)
        assert rom[pos] == cells[n][r][c] < blocks, where
        assert pos == placed.position(n, r, c), where
        positions[n][r][c] = pos
    last = count - 1
    return {
        "count": count,
        "width": len(cells[0][0]),
        "height": len(cells[0]),
        "first_room": {"number": 0, "cells": cells[0], "positions": positions[0]},
        "last_room": {"number": last, "cells": cells[last], "positions": positions[last]},
    }


# Where the rooms example keeps its tables, as its program's labels would name
# them: ld65 -Ln output, with cc65's "_" before a C array's name.
ROOMS_LABELS = [(0xC780, "game_palettes"), (0xC800, "_metatiles"), (0xD000, "room_maps")]


def rooms_by_name(example):
    """The rooms example written with labels and with CPU addresses: rooms.nes
    read through rooms-labels.ini (and rooms.labels.txt) or rooms-cpu.ini gives
    the same blocks, palettes, attributes and rooms as rooms.ini."""
    labels = "".join(f"al 00{address:04X} .{name}\n" for address, name in ROOMS_LABELS)
    by_label = {
        "TSADataLocation": "label:metatiles",
        "BackgroundPaletteLocation": "label:game_palettes",
        "AttributeLocation": "label:metatiles+4",
        "RoomLocation": "label:room_maps",
    }
    by_cpu = {key: f"cpu:{address:X}" for key, address in
              [("TSADataLocation", 0xC800), ("BackgroundPaletteLocation", 0xC780),
               ("AttributeLocation", 0xC804), ("RoomLocation", 0xD000)]}

    def rewrite(values, head, extra):
        lines = []
        for line in example.ini.splitlines():
            if line.startswith(";"):
                continue
            key = line.split("=", 1)[0]
            if key in values:
                line = f"{key}={values[key]}"
            lines.append(line)
            if line == "[General]":
                lines.extend(extra)
        return head + "\n".join(lines) + "\n"

    head = ("; Quelmo example (made by make_samples.py): rooms.ini with its positions\n"
            "; written as {}.\n"
            "; It opens rooms.nes and shows the same blocks, colours and rooms. The\n"
            "; pattern table is in CHR ROM, which the CPU does not see: it stays a\n"
            "; file position.\n")
    return {
        "rooms.labels.txt": labels.encode("ascii"),
        "rooms-labels.ini": crlf(rewrite(by_label, head.format(
            "labels of the game's build\n; (rooms.labels.txt, as ld65 -Ln writes it)"),
            ["Labels=rooms.labels.txt"])),
        "rooms-cpu.ini": crlf(rewrite(by_cpu, head.format(
            "CPU addresses: its one 16 KiB PRG bank shows at $C000\n; (and at $8000)"), [])),
    }


def manifest_text(entries):
    """layouts.json, with each row of cells or positions on one line."""
    text = json.dumps({"examples": entries}, indent=2)
    one_line = lambda m: "[" + ", ".join(m.group(1).replace(",", " ").split()) + "]"
    return re.sub(r"\[\s+([-\d,\s]+?)\s+\]", one_line, text) + "\n"


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    t0 = build_table0()
    t1 = build_table1(t0)
    rom = build_rom(t0, t1)
    values = {"main": MAIN_TABLE_FILE, "chr0": CHR_FILE, "chr1": CHR1_FILE}
    levels = LEVELS_INI_HEAD.format(**values) + "".join(
        f"ManualBlock{b}=0x{castle_block_position(b):X}\n" for b in range(16))
    outputs = {
        "sample.nes": rom,
        "sample.ini": crlf(SAMPLE_INI.format(**values)),
        "levels.ini": crlf(levels),
    }
    chr_data = t0.encode() + t1.encode()
    examples = [build(t0, t1, chr_data) for build in EXAMPLE_BUILDERS]
    for example in examples:
        outputs[example.name + ".nes"] = example.rom
        outputs[example.name + ".ini"] = crlf(example.ini)
    outputs.update(rooms_by_name(next(e for e in examples if e.name == "rooms")))
    for name, data in outputs.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")

    manifest = manifest_text([check_example(out_dir, example) for example in examples])
    with open(os.path.join(out_dir, "layouts.json"), "w", encoding="ascii", newline="\n") as f:
        f.write(manifest)
    print(f"layouts.json: {len(examples)} examples read back and checked")


if __name__ == "__main__":
    main()
