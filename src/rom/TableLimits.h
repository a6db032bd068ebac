// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quelmo {

// Bounds of the current block table. Far beyond any NES game, they keep a
// definition of a few bytes from making the editor allocate gigabytes.
inline constexpr std::int64_t kMaxTableBlocks = 1048576; // 2^20
inline constexpr std::int64_t kMaxTableCells = 16777216; // 2^24

// The text that refuses a table of `blocks` blocks of `height` × `width`
// cells, or nothing when the table is within both limits. The block limit is
// checked first; its text names NumberOfBlocksToLoad and its value in hex:
//   NumberOfBlocksToLoad is $FFFFFF; Quelmo handles at most 1048576 blocks.
//   NumberOfBlocksToLoad is $7530 with blocks of 255×255 cells; Quelmo
//   handles at most 16777216 cells.
// (block shape as height×width). A negative count is not this check's
// business: nothing.
[[nodiscard]] std::optional<std::string> TableLimitText(std::int64_t blocks, int height, int width);

// The same limits for `rooms` rooms of `height` x `width` cells, the text
// naming NumberOfRooms and rooms:
//   NumberOfRooms is $3E8 with rooms of 255×255 cells; Quelmo handles at
//   most 16777216 cells.
[[nodiscard]] std::optional<std::string> RoomLimitText(std::int64_t rooms, int height, int width);

// Raises TableLimitText's text as a QuelmoError when the table is over a
// limit; does nothing otherwise.
void CheckTableLimits(std::int64_t blocks, int height, int width);

// Raises RoomLimitText's text as a QuelmoError; does nothing within the limits.
void CheckRoomLimits(std::int64_t rooms, int height, int width);

} // namespace quelmo
