// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "export/JsonTable.h"
#include "rom/Attributes.h"
#include "rom/BlockTable.h"

namespace quelmo {

// The largest table file read. Reading it takes about its size again beside
// the text, so the bound keeps a hostile file's cost within reach; only
// exports of the very largest tables (up to about 300 MiB) exceed it.
inline constexpr std::uint64_t kMaxTableFileBytes = 256 * 1024 * 1024;

// The bytes of a table file, read through ReadRegularFile: regular files of
// at most kMaxTableFileBytes only. Raises "Cannot open file <name>" when there
// is no such file, else what ReadRegularFile raises.
[[nodiscard]] std::string ReadTableFile(const QString& fileName);

// The readers below take the table's text checked once (TableJson), and
// refuse a wrong count before anything is decoded.

// Reads the "cells" of every entry of "blocks" in a JSON table as TableText
// writes it; every other member ("positions" included) is ignored, but a
// "height" or "width" that is present must match. The table must hold
// exactly `blockCount` blocks of `height` x `width` cells, each a whole
// number 0..255. Raises a QuelmoError that says what differs, for example
//   "The table holds 5 blocks; the definition's table has 16."
//   "Block $03 has 3 rows; the definition's blocks have 2."
//   "Block $03, row 1, column 0 is 300; a cell holds a number from 0 to 255."
// Nothing outside the result is changed.
[[nodiscard]] BlockTable ReadTableJson(const TableJson& table, int height, int width,
                                       std::int64_t blockCount);

// What a JSON table says of the game's palettes, as TableText writes it:
// the "attribute" of each entry of "blocks" (nothing where it is absent or
// null) and the top-level "backgroundPalettes" (nothing when absent or null;
// else four lists of four numbers). Each number must be 0..255, else a
// QuelmoError says which: "Block $03's attribute is 300; an attribute byte
// holds a number from 0 to 255." or "The table's "backgroundPalettes" must be
// four lists of four numbers from 0 to 255." Call after ReadTableJson, which
// checks the block count.
struct TableGamePalettes {
    std::vector<std::optional<std::uint8_t>> attributes; // by block
    std::optional<BackgroundPalettes> palettes;
};
[[nodiscard]] TableGamePalettes ReadTableGamePalettes(const TableJson& table);

// The "level" of a JSON table when it is a whole number in the 32-bit range,
// or nothing.
[[nodiscard]] std::optional<std::int32_t> TableJsonLevel(const TableJson& table);

} // namespace quelmo
