#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "rom/BlockTable.h"

namespace quelmo {

// The largest table file read. Its parsed form takes a few times its size,
// so the bound keeps a hostile file's cost within reach; only exports of the
// very largest tables (up to about 300 MiB) exceed it.
inline constexpr std::uint64_t kMaxTableFileBytes = 256 * 1024 * 1024;

// The bytes of a table file, read through ReadRegularFile: regular files of
// at most kMaxTableFileBytes only. Raises "Cannot open file <name>" when there
// is no such file, else what ReadRegularFile raises.
[[nodiscard]] std::string ReadTableFile(const QString& fileName);

// Reads the "cells" of every entry of "blocks" in a JSON table as TableText
// writes it; every other member ("positions" included) is ignored, but a
// "height" or "width" that is present must match. The table must hold
// exactly `blockCount` blocks of `height` x `width` cells, each a whole
// number 0..255. Raises a QuelmoError that says what differs, for example
//   "The table holds 5 blocks; the definition's table has 16."
//   "Block $03 has 3 rows; the definition's blocks have 2."
//   "Block $03, row 1, column 0 is 300; a cell holds a number from 0 to 255."
// Nothing outside the result is changed.
[[nodiscard]] BlockTable ReadTableJson(std::string_view bytes, int height, int width,
                                       std::int64_t blockCount);

// The "level" of a JSON table when it is a whole number in the 32-bit range,
// or nothing. Raises ReadTableJson's text for a text that is not JSON.
[[nodiscard]] std::optional<std::int32_t> TableJsonLevel(std::string_view bytes);

} // namespace quelmo
