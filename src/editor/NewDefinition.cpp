// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/NewDefinition.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "definitions/Positions.h"
#include "nes/NesPalette.h"
#include "nes/PatternStrip.h"
#include "render/BlockImage.h"
#include "render/BlockSheet.h"
#include "render/RoomImage.h"
#include "rom/BlockTable.h"
#include "rom/INesHeader.h"
#include "rom/Rooms.h"

namespace quelmo {

// Turns the New Definition dialog's fields into definition keys and reads them back from an
// existing definition. NewDefinitionKeys is where fields become keys: the text of a new definition
// and the update of an existing one both work from its list. SectionOfKey picks the section for
// reading and for writing alike, so a value goes back to where it was found. The preview loads the
// generated text with the strict reader and draws from the result, so the text itself is put to
// the test, not just the fields.
std::vector<std::pair<const DefinitionKey*, std::string>>
NewDefinitionKeys(const NewDefinitionFields& fields) {
    std::vector<std::pair<const DefinitionKey*, std::string>> keys;
    auto add = [&keys](const DefinitionKey& key, std::string value) {
        // Keeps the key's address, which WriteChangedKeys compares to match entries of two lists.
        // A key must therefore be passed as the one shared object, never as a copy.
        keys.emplace_back(&key, std::move(value));
    };
    auto addIfGiven = [&add](const DefinitionKey& key, const std::string& value) {
        if (!value.empty())
            add(key, value);
    };
    const int cells = fields.width * fields.height;
    if (!fields.gameName.empty())
        add(key::GameName, fields.gameName);
    addIfGiven(key::Labels, fields.labels);
    addIfGiven(key::PrgBankSize, fields.prgBankSize);
    add(key::TSADataHeight, std::to_string(fields.height));
    add(key::TSADataWidth, std::to_string(fields.width));
    add(key::TSABlockSizeMultiplier, "4");
    switch (fields.layout) {
    case BlockLayout::Interleaved:
        break;
    case BlockLayout::PaletteByte:
        add(key::SkipBytesAfterTSA, "1");
        break;
    case BlockLayout::CornerArrays:
        // After a block's last cell the walk stands cells arrays on: step
        // back to the next block's first cell.
        add(key::SkipBytesBetweenEachTSAByte, std::to_string(fields.blocks));
        // With 2x2 cells and 64 blocks the steps are 64 and 1 - 256 = -255: block 0 has its cells
        // at 0, 64, 128 and 192, the walk then stands at 256, and 256 - 255 = 1 is the first cell
        // of block 1.
        add(key::SkipBytesAfterTSA, std::to_string(1 - cells * fields.blocks));
        break;
    case BlockLayout::ColumnOrder:
        add(key::CellOrder, "Columns");
        break;
    }
    add(key::NumberOfBlocksToLoad, std::to_string(fields.blocks));
    // The two table positions are written even when left empty, as 0, while an empty optional
    // position gives no key at all.
    add(key::TSADataLocation, fields.tableLocation.empty() ? "0" : fields.tableLocation);
    add(key::PatternTableLocation,
        fields.patternTableLocation.empty() ? "0" : fields.patternTableLocation);
    addIfGiven(key::BackgroundPaletteLocation, fields.paletteLocation);
    if (!fields.attributeLocation.empty()) {
        // With a palette byte after each 2x2 block a record is 5 bytes long, so the attributes lie
        // 5 apart. The other layouts write no step.
        add(key::AttributeLocation, fields.attributeLocation);
        // The palette byte of each record is the block's attribute.
        if (fields.layout == BlockLayout::PaletteByte)
            add(key::AttributeStep, std::to_string(cells + 1));
    }
    // The room's size and count mean nothing without a position, so they are left out with it,
    // even if the dialog filled them in.
    if (!fields.roomLocation.empty()) {
        add(key::RoomLocation, fields.roomLocation);
        add(key::RoomWidth, std::to_string(fields.roomWidth));
        add(key::RoomHeight, std::to_string(fields.roomHeight));
        add(key::NumberOfRooms, std::to_string(fields.rooms));
    }
    return keys;
}

std::string NewDefinitionText(const NewDefinitionFields& fields) {
    std::string text = "; Written by Quelmo's New Definition dialog. Each key's meaning is on the\n"
                       "; line above it; see the definition format guide for the rest.\n"
                       "[General]\n";
    for (const auto& [key, value] : NewDefinitionKeys(fields)) {
        text += "; ";
        // The meaning gets a single comment mark, so it must not contain a line break: the rest
        // would be read as a line of its own.
        text += key->meaning;
        text += "\n";
        text += key->name;
        text += "=" + value + "\n";
    }
    return text;
}

std::string SectionOfKey(const MemIniFile& ini, const DefinitionKey& key,
                         std::optional<std::int32_t> level) {
    if (!level)
        return std::string(kGeneralSection);
    const std::string own = std::string(kLevelSectionPrefix) + std::to_string(*level);
    switch (key.sections) {
    case KeySections::GeneralAndLevel:
    case KeySections::Table:
    case KeySections::Level:
        return own;
    case KeySections::GeneralOverridable:
        // Reached only for a key the level may override. If neither section has it, the level's
        // own is returned, so a key written for the first time changes this level and no other.
        if (!ini.Value(own, key.name) && ini.Value(kGeneralSection, key.name))
            return std::string(kGeneralSection);
        return own;
    // These keys are not kept per level, so they leave the switch for [General] even when a level
    // is given.
    case KeySections::General:
    case KeySections::OneTable:
        break;
    }
    return std::string(kGeneralSection);
}

NewDefinitionFields FieldsOfDefinition(const MemIniFile& ini, std::optional<std::int32_t> level) {
    NewDefinitionFields fields;
    auto text = [&](const DefinitionKey& key) {
        // A missing key reads as empty text, which NewDefinitionKeys leaves out again for an
        // optional key. Reading and writing back therefore adds no empty keys.
        return ini.Value(SectionOfKey(ini, key, level), key.name).value_or(std::string());
    };
    auto number = [&](const DefinitionKey& key, int fallback) {
        return int(ini.ReadInteger(SectionOfKey(ini, key, level), key.name, fallback));
    };
    fields.gameName = text(key::GameName);
    fields.labels = text(key::Labels);
    fields.prgBankSize = text(key::PrgBankSize);
    // A missing size or block count reads as 1, not as the 2, 2 and 64 that the dialog starts
    // with.
    fields.width = number(key::TSADataWidth, 1);
    fields.height = number(key::TSADataHeight, 1);
    fields.blocks = number(key::NumberOfBlocksToLoad, 1);
    // The first match wins, so column order hides any spacing. After that, a spacing of 64 between
    // cells reads as CornerArrays whatever follows the block, and a spacing of 0 with 1 byte after
    // the block as PaletteByte.
    if (ChoiceIndex(key::CellOrder, text(key::CellOrder)) == 1)
        fields.layout = BlockLayout::ColumnOrder;
    else if (number(key::SkipBytesBetweenEachTSAByte, 0) > 1)
        fields.layout = BlockLayout::CornerArrays;
    else if (number(key::SkipBytesAfterTSA, 0) == 1)
        fields.layout = BlockLayout::PaletteByte;
    fields.tableLocation = text(key::TSADataLocation);
    fields.patternTableLocation = text(key::PatternTableLocation);
    fields.paletteLocation = text(key::BackgroundPaletteLocation);
    fields.attributeLocation = text(key::AttributeLocation);
    fields.roomLocation = text(key::RoomLocation);
    // Unlike the block sizes, missing room numbers keep the defaults of the struct.
    fields.roomWidth = number(key::RoomWidth, fields.roomWidth);
    fields.roomHeight = number(key::RoomHeight, fields.roomHeight);
    fields.rooms = number(key::NumberOfRooms, fields.rooms);
    return fields;
}

void WriteChangedKeys(MemIniFile& ini, const NewDefinitionFields& before,
                      const NewDefinitionFields& after, std::optional<std::int32_t> level) {
    // Keys are compared instead of fields, because one field can feed several keys. With
    // CornerArrays and 2x2 cells, going from 64 to 65 blocks changes the count, the spacing from
    // 64 to 65 and the step back from -255 to -259.
    const auto old = NewDefinitionKeys(before);
    for (const auto& entry : NewDefinitionKeys(after)) {
        // Named, not bound: a lambda may not capture a structured binding
        // before clang 16.
        const auto& key = entry.first;
        const auto& value = entry.second;
        const auto was = std::find_if(old.begin(), old.end(),
                                      [&](const auto& oldEntry) { return oldEntry.first == key; });
        if (was != old.end() && was->second == value)
            continue;
        // A value the dialog did not show as written (spacing no layout
        // gives) stays the file's own.
        const std::string section = SectionOfKey(ini, *key, level);
        const std::optional<std::string> written = ini.Value(section, key->name);
        // The check needs an old entry to compare with. A key that only the new list has, such as
        // a spacing key after a change of layout, is written even over a value already in the
        // file; a key the file lacks is added.
        if (was != old.end() && written && *written != was->second)
            continue;
        ini.WriteString(section, key->name, value);
    }
}

NewDefinitionPreview PreviewNewDefinition(const NewDefinitionFields& fields, const RomImage& rom,
                                          const QString& directory) {
    NewDefinitionPreview preview;
    try {
        preview.ini = MemIniFile::FromBytes(NewDefinitionText(fields));
        LoadDefinition(preview.ini, preview.definition, DefinitionReading::Strict,
                       PositionSource{true, PrgLayoutOf(rom), directory});
        // Set between loading and drawing, so that a later error can be told from a definition
        // that did not load.
        preview.loaded = true;
        BlockTable blocks;
        LoadTSABlocks(preview.definition, 0, rom, blocks);
        NESPaletteTable palette{};
        BuildNESPalette(palette);
        std::unique_ptr<Bitmap32> strip;
        BuildPatternStrip(strip, preview.definition, 0, rom, palette);
        // In the game's palettes and the blocks' attributes, where given.
        const GameStrips game = BuildGameStrips(preview.definition, 0, rom, palette);
        const PaletteStrips strips = StripsFor(game, strip.get());
        // Shared by the sheet and the room, so a block has the same colours in both.
        const auto palettesOf = [&](std::size_t block) {
            return BlockCellPalettes(preview.definition, 0, rom, std::int64_t(block));
        };
        preview.sheet = ComposeBlockSheet(blocks, strips, palettesOf, kDefaultSheetColumns);
        if (const auto rooms = RoomLayoutOf(CurrentRoomKeys(preview.definition, 0))) {
            // Checked before the room is read and composed, as its size comes straight from what
            // was typed.
            CheckRoomLayoutLimits(*rooms);
            const std::vector<int> cells = ReadRoom(rom, *rooms, 0);
            const RoomPainter painter{blocks, strips, palettesOf};
            preview.firstRoom = ComposeRoom(cells, rooms->Width, rooms->Height, painter);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the fields, so it goes on to the caller instead
        // of being shown as an error in the definition.
        throw;
    } catch (const std::exception& error) {
        preview.error = error.what();
    }
    return preview;
}

} // namespace quelmo
