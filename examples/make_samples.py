#!/usr/bin/env python3
"""Writes the sample ROM and its TSA definition files.

Everything is drawn here from small pixel-art strings, so the output is the
same on every run and owes nothing to any real game:

    python3 examples/make_samples.py            # writes next to this script
    python3 examples/make_samples.py OUT_DIR

Pixel-art strings use '.' for pixel value 0 and '1', '2', '3' for the others;
'#' is a font pixel. Values, not colours, are stored: the definition's four
palette bytes give them their colours.
"""

import os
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
; Saving the palette from the editor rewrites this file without comments.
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
    for name, data in outputs.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
