// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "rom/BlockTable.h"

namespace quelmo {

// The blocks of the table with at least one cell holding `tile`, in order:
// those a drawing on the tile changes.
[[nodiscard]] std::vector<std::int32_t> BlocksUsingTile(const BlockTable& blocks, int tile);
// The tiles no cell of the table holds: those marked unused.
[[nodiscard]] std::bitset<256> UnusedTiles(const BlockTable& blocks);

} // namespace quelmo
