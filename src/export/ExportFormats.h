// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/TableExport.h"
#include "export/TiledMap.h"

namespace quelmo {

// What a format of export writes.
enum class ExportSubject {
    BlocksOrRooms, // the block table; with --rooms, the rooms
    Nametable,     // the blocks, or with --room N one room, as a nametable
    Palettes,      // the game's four background palettes
    RoomMap,       // the level's rooms as one map of Tiled; only with --rooms
    Tiles,         // the tiles of the pattern table; only with --tiles
};

// One format of export. The export's parsing, its dispatch, quelmo-cli's
// help and the reading of map files all take the formats from here, and a
// test holds quelmo-cli(1) and the help to it.
struct ExportFormatRow {
    std::string_view name;   // as --format takes it, in any letter case
    std::string_view suffix; // of the file it is written to
    ExportSubject subject;
    std::string_view help; // what it holds, for the help; may be empty
    std::optional<TableFormat> table{};
    std::optional<MapFormat> map{};
};

inline constexpr ExportFormatRow kExportFormats[] = {
    {"json", ".json", ExportSubject::BlocksOrRooms, "cells and ROM positions", TableFormat::Json},
    {"asm", ".asm", ExportSubject::BlocksOrRooms, ".byte lines", TableFormat::Asm},
    {"c", ".c", ExportSubject::BlocksOrRooms, "an array", TableFormat::C},
    {"bin", ".bin", ExportSubject::BlocksOrRooms, "the bytes alone", TableFormat::Bin},
    {"nam", ".nam", ExportSubject::Nametable,
     "a 1,024-byte nametable holding the blocks left to right, 16 places of 2x2 tiles to a row, "
     "their palettes in the attribute bytes"},
    {"pal", ".pal", ExportSubject::Palettes, "the game's four background palettes, 16 bytes"},
    {"tmx", ".tmx", ExportSubject::RoomMap, "a Tiled map, which needs -o", std::nullopt,
     MapFormat::Tmx},
    {"csv", ".csv", ExportSubject::RoomMap, "", std::nullopt, MapFormat::Csv},
    {"chr", ".chr", ExportSubject::Tiles, "16 bytes a tile, as CHR editors read them"},
    {"png", ".png", ExportSubject::Tiles,
     "the pattern table 128 pixels wide in the current palette"},
};

// The format called `name`, in any letter case, or nothing.
[[nodiscard]] const ExportFormatRow* ExportFormatNamed(std::string_view name);

// The names of the formats that write `subject`, joined: "json|asm|c|bin"
// with "|", "json, asm, c and bin" with ", " and " and ".
[[nodiscard]] std::string ExportFormatNames(ExportSubject subject, std::string_view separator,
                                            std::string_view last);

// "json, asm, c, bin, nam or pal (with --rooms also tmx or csv; with
// --tiles chr or png)": every format, as a usage error lists them.
[[nodiscard]] std::string ExportFormatChoices();

// What --format FORMAT is, as the help gives it: "json (cells and ROM
// positions), ... or pal (...); with --rooms also tmx (...) or csv; with
// --tiles chr (...) or png (...)".
[[nodiscard]] std::string ExportFormatHelp();

} // namespace quelmo
