// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "definitions/Definition.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/IniFile.h"
#include "nes/Bitmap32.h"
#include "rom/RomImage.h"

namespace quelmo {

// How a game lays out its block table; each fills the spacing keys.
enum class BlockLayout {
    Interleaved,  // a block's cells one after another, the next block at once
    PaletteByte,  // each block's cells, then one byte for its palette
    CornerArrays, // one array per cell: every block's cell 0, then every cell 1...
    ColumnOrder,  // as Interleaved, but each block's cells column by column
};

// What the New Definition dialog asks for. Positions are kept as typed, in
// any notation the reader takes (hex file position, cpu:, label:); an empty
// optional one is left out.
struct NewDefinitionFields {
    std::string gameName;
    std::string labels;      // Labels: the labels files, for label: positions
    std::string prgBankSize; // PrgBankSize, as typed; empty: the mapper's
    int width = 2;           // tiles across a block
    int height = 2;          // tiles down a block
    BlockLayout layout = BlockLayout::Interleaved;
    int blocks = 64;
    std::string tableLocation;
    std::string patternTableLocation;
    std::string paletteLocation;   // BackgroundPaletteLocation
    std::string attributeLocation; // AttributeLocation
    std::string roomLocation;      // RoomLocation; the room keys go with it
    int roomWidth = 16;
    int roomHeight = 15;
    int rooms = 1;
};

// The definition's [General] keys and values, in the order they are written.
[[nodiscard]] std::vector<std::pair<const DefinitionKey*, std::string>>
NewDefinitionKeys(const NewDefinitionFields& fields);

// The definition file: [General] with each key's meaning on a comment line
// above it.
[[nodiscard]] std::string NewDefinitionText(const NewDefinitionFields& fields);

// The section of `ini` that a key of the fields is read from and written
// to. Without `level`: [General]. With it (a definition with levels), for
// level `level`: a key of the level's own table (the positions of the table
// and pattern table, the block count) is its section's; a palette,
// attribute or room key its section's where the section gives it, else
// [General]'s where [General] gives it (it holds for every level there),
// else the section's; any other key [General]'s.
[[nodiscard]] std::string SectionOfKey(const MemIniFile& ini, const DefinitionKey& key,
                                       std::optional<std::int32_t> level);

// The fields an existing definition gives, for editing it again, each key
// read from SectionOfKey: the layout is the one its spacing keys match best
// (Interleaved when none does).
[[nodiscard]] NewDefinitionFields
FieldsOfDefinition(const MemIniFile& ini, std::optional<std::int32_t> level = std::nullopt);

// Writes into `ini` only the keys whose values differ between `before` and
// `after` (as NewDefinitionKeys gives them), each in its SectionOfKey, as
// the palette save does: every other line and comment stays. A key `after`
// no longer has is left as it is.
void WriteChangedKeys(MemIniFile& ini, const NewDefinitionFields& before,
                      const NewDefinitionFields& after,
                      std::optional<std::int32_t> level = std::nullopt);

// The definition read from the fields' text against `rom`, its labels files
// in `directory`, and the block sheet and first room it gives; `error` says why the load or
// the drawing stopped (then there is no sheet, and `loaded` says whether the
// definition itself loaded).
struct NewDefinitionPreview {
    MemIniFile ini;
    TSADataFileStr definition;
    bool loaded = false;
    std::optional<Bitmap32> sheet;
    std::optional<Bitmap32> firstRoom; // with RoomLocation
    std::string error;
};
[[nodiscard]] NewDefinitionPreview PreviewNewDefinition(const NewDefinitionFields& fields,
                                                        const RomImage& rom,
                                                        const QString& directory);

} // namespace quelmo
