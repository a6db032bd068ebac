// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "Games.h"

namespace quelmo::bench {

// Definitions of 16 MiB or just under that are the hardest of their kind to
// open and check, each with a small ROM.
enum class WorstCase {
    EmptyEntries,  // "=" lines
    EmptySections, // "[]" lines
    NamedSections, // [S0], [S1], ...
    DistinctKeys,  // K0=, K1=, ...
    ManualBlocks,  // ManualBlock0=10, ... all read
    LevelSections, // [Level0], [Level1], ... all read
    LongGameName,  // one GameName of 16 MiB
    LevelTables,   // [Level0] TSADataLocation=0, [Level1] ..., each its own table
};
inline constexpr int kWorstCases = 8;

const char* WorstCaseName(WorstCase c);

// The case's files, written once per run and kept; the text is written as it
// is made, so the caller stays small.
const Game& WorstCaseGame(WorstCase c);

} // namespace quelmo::bench
