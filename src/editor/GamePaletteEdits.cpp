// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/GamePaletteEdits.h"

#include <algorithm>

#include "editor/QuelmoDocument.h"
#include "editor/SetBlockAttributeCommand.h"
#include "editor/SetColourCommand.h"
#include "nes/PatternStrip.h"

namespace quelmo {

// Reads and changes the colours and block attributes being edited, which lie either in the ROM
// image or in the definition. Where BackgroundPalettePosition finds game palettes, a colour is a
// byte of the image, counted from that position as four palettes of four; otherwise it is one of
// the definition's four palette bytes. Changes to the image are pushed as commands on the
// document's undo stack, while definition bytes are set directly and cannot be undone. After a
// change of colours or palette the tiles are decoded first and the listeners told afterwards.
std::uint8_t DefinitionPaletteByte(const TSADataFileStr& definition, int box) {
    switch (box) {
    case 1:
        return definition.PaletteByte1;
    case 2:
        return definition.PaletteByte2;
    case 3:
        return definition.PaletteByte3;
    default:
        return definition.PaletteByte4;
    }
}

GamePaletteEdits::GamePaletteEdits(QuelmoDocument& document) : doc_(document) {}

std::uint8_t GamePaletteEdits::PaletteByte(int box) const {
    if (HasGamePalettes()) {
        // HasGamePalettes has just found this position, so the optional holds a value. Boxes count
        // from 1 and bytes from 0: palette 2, box 3 is first + 8 + 2. The box is not clamped here,
        // so it must be 1 to 4.
        const std::int64_t first = *BackgroundPalettePosition(doc_.definition_, doc_.currentLevel_);
        return ReadRomByte(doc_.RomData(), first + 4 * doc_.currentPalette_ + (box - 1));
    }
    return DefinitionPaletteByte(doc_.definition_, box);
}

bool GamePaletteEdits::HasGamePalettes() const {
    // False until editing has begun, whatever the definition gives. Callers rely on this to take
    // the definition's bytes instead.
    return doc_.editing_ &&
           BackgroundPalettePosition(doc_.definition_, doc_.currentLevel_).has_value();
}

bool GamePaletteEdits::HasAttributes() const {
    return doc_.editing_ &&
           CurrentGamePalettes(doc_.definition_, doc_.currentLevel_).AttributeLocation;
}

CellPalettes GamePaletteEdits::BlockPalettes(std::int32_t block) const {
    if (!doc_.editing_)
        return {};
    return BlockCellPalettes(doc_.definition_, doc_.currentLevel_, doc_.RomData(), block);
}

std::optional<std::int64_t> GamePaletteEdits::AttributePositionOf(std::int32_t block) const {
    if (!doc_.editing_)
        return std::nullopt;
    return AttributePosition(doc_.definition_, doc_.currentLevel_, block);
}

std::optional<std::int64_t> GamePaletteEdits::ColourPosition(int palette, int colour) const {
    if (!doc_.editing_)
        return std::nullopt;
    const auto first = BackgroundPalettePosition(doc_.definition_, doc_.currentLevel_);
    if (!first)
        return std::nullopt;
    // Neither number is checked, nor the result against the image's size. Palette 3, colour 1
    // gives first + 13.
    return *first + 4 * palette + colour;
}

void GamePaletteEdits::SetPaletteByte(int box, std::uint8_t colourNumber) {
    if (HasGamePalettes()) {
        // A box out of range goes to the nearest colour: 0 gives colour 0 and 9 gives colour 3.
        const int colour = std::clamp(box, 1, 4) - 1;
        const std::int64_t position =
            *BackgroundPalettePosition(doc_.definition_, doc_.currentLevel_) +
            4 * doc_.currentPalette_ + colour;
        // A table cell may lie on this byte with its edit not yet in the image. Storing comes
        // first, so that the old value handed to the command is the one undo has to bring back.
        doc_.table_.StoreBlocksBeforeRead(position);
        // Picking the colour already there pushes nothing, so undo gets no step without effect.
        if (!InImage(doc_.RomData(), position) ||
            doc_.RomData()[std::size_t(position)] == colourNumber)
            return;
        // The undo stack owns the command and runs its redo at once, so nothing is written or
        // redrawn here.
        doc_.undoStack_.push(new SetColourCommand(doc_, doc_.currentLevel_, doc_.currentPalette_,
                                                  colour, doc_.RomData()[std::size_t(position)],
                                                  colourNumber));
        return;
    }
    switch (box) {
    case 1:
        doc_.definition_.PaletteByte1 = colourNumber;
        break;
    case 2:
        doc_.definition_.PaletteByte2 = colourNumber;
        break;
    case 3:
        doc_.definition_.PaletteByte3 = colourNumber;
        break;
    default:
        doc_.definition_.PaletteByte4 = colourNumber;
        break;
    }
    // The strip holds finished colours, not colour numbers, so a changed byte shows only after a
    // rebuild. The game strips need none: this branch runs without game palettes.
    BuildPatternStrip(doc_.strip_, doc_.definition_, doc_.currentLevel_, doc_.RomData(),
                      doc_.palette_);
    doc_.TellColours();
}

void GamePaletteEdits::SetPalette(const std::array<std::uint8_t, 4>& colourNumbers) {
    // Index 0 is box 1. The bytes are taken even before editing starts; only the decoding and the
    // signal wait for it.
    doc_.definition_.PaletteByte1 = colourNumbers[0];
    doc_.definition_.PaletteByte2 = colourNumbers[1];
    doc_.definition_.PaletteByte3 = colourNumbers[2];
    doc_.definition_.PaletteByte4 = colourNumbers[3];
    if (!doc_.editing_)
        return; // editing decodes them when it starts
    DecodeTiles();
    doc_.TellColours();
}

void GamePaletteEdits::DecodeTiles() {
    const auto position = BackgroundPalettePosition(doc_.definition_, doc_.currentLevel_);
    if (!position) {
        // Drops strips left by a level that had game palettes. SwitchLevel calls here for this
        // case too, or the blocks would keep the old level's colours.
        gameStrips_ = {};
        BuildPatternStrip(doc_.strip_, doc_.definition_, doc_.currentLevel_, doc_.RomData(),
                          doc_.palette_);
        return;
    }
    // One strip per palette, for blocks whose cells use different palettes; the pattern table's
    // own strip below shows the current palette alone.
    gameStrips_ =
        BuildGameStrips(doc_.definition_, doc_.currentLevel_, doc_.RomData(), doc_.palette_);
    BuildPatternStrip(doc_.strip_, doc_.definition_, doc_.currentLevel_, doc_.RomData(),
                      GamePaletteColours(ReadBackgroundPalettes(doc_.RomData(), *position),
                                         doc_.currentPalette_, doc_.palette_));
}

void GamePaletteEdits::SetPaletteNow(int palette) {
    if (palette == doc_.currentPalette_)
        return;
    // Set before DecodeTiles, which reads it, and told last, when the strips already show the new
    // colours. The number is not checked here; SelectPalette does that for its callers.
    doc_.currentPalette_ = palette;
    DecodeTiles();
    doc_.TellColours();
    doc_.TellPalette(palette);
}

void GamePaletteEdits::FollowBlockPalette() {
    // Looks at currentBlock_, so a caller moving to another block must set that first.
    if (HasGamePalettes())
        SetPaletteNow(BlockPalettes(doc_.currentBlock_).At(0, 0));
}

void GamePaletteEdits::SelectPalette(int palette) {
    if (HasGamePalettes() && palette >= 0 && palette <= 3)
        SetPaletteNow(palette);
}

void GamePaletteEdits::PushAttribute(std::uint8_t attribute, int palette) {
    const auto position = AttributePositionOf(doc_.currentBlock_);
    if (!position || !InImage(doc_.RomData(), *position))
        return;
    // Read from the image at the moment of the push, as the value undo returns to. Callers store
    // waiting block edits before this.
    const std::uint8_t old = doc_.RomData()[std::size_t(*position)];
    if (old == attribute)
        return;
    doc_.undoStack_.push(new SetBlockAttributeCommand(doc_, doc_.currentLevel_, doc_.currentBlock_,
                                                      old, attribute, palette));
}

void GamePaletteEdits::SetCellPalette(int row, int column, int palette) {
    if (!HasAttributes() || doc_.currentBlock_ < 0 ||
        std::size_t(doc_.currentBlock_) >= doc_.table_.Blocks().size())
        return;
    const ConstTSADataStr grid = doc_.table_.Blocks()[std::size_t(doc_.currentBlock_)];
    if (row < 0 || column < 0 || row >= grid.Rows() || column >= grid.Columns())
        return;
    const auto position = AttributePositionOf(doc_.currentBlock_);
    if (!position || !InImage(doc_.RomData(), *position))
        return;
    // The byte holds the palettes of other cells as well, and those are carried over from the
    // image, so it must be up to date before it is read.
    doc_.table_.StoreBlocksBeforeRead(*position);
    const AttributeFormatKind format =
        CurrentGamePalettes(doc_.definition_, doc_.currentLevel_).AttributeFormat;
    PushAttribute(
        WithCellPalette(format, doc_.RomData()[std::size_t(*position)], row, column, palette),
        palette);
}

void GamePaletteEdits::SetBlockPalette(int palette) {
    if (!HasAttributes() || doc_.currentBlock_ < 0 ||
        std::size_t(doc_.currentBlock_) >= doc_.table_.Blocks().size())
        return;
    const ConstTSADataStr grid = doc_.table_.Blocks()[std::size_t(doc_.currentBlock_)];
    const auto position = AttributePositionOf(doc_.currentBlock_);
    if (!position || !InImage(doc_.RomData(), *position))
        return;
    doc_.table_.StoreBlocksBeforeRead(*position);
    const AttributeFormatKind format =
        CurrentGamePalettes(doc_.definition_, doc_.currentLevel_).AttributeFormat;
    // Gathers the change of each quarter in turn, so that the whole block is one undo step. A 4x4
    // block visits (0,0), (0,2), (2,0) and (2,2), a 2x2 block only (0,0); rows and columns past
    // the fourth are not visited.
    std::uint8_t attribute = doc_.RomData()[std::size_t(*position)];
    // Every quarter the block's cells cover; a 2x2 block keeps the other pairs.
    for (int r = 0; r < std::min(grid.Rows(), 4); r += 2)
        for (int c = 0; c < std::min(grid.Columns(), 4); c += 2)
            attribute = WithCellPalette(format, attribute, r, c, palette);
    PushAttribute(attribute, palette);
}

void GamePaletteEdits::ReplaceGamePalettes(
    const std::vector<std::optional<std::uint8_t>>& attributes,
    const std::optional<BackgroundPalettes>& palettes) {
    if (!doc_.editing_)
        return;
    // An import is not a command and cannot be undone, and older commands hold bytes from before
    // it.
    doc_.undoStack_.clear();
    std::vector<std::int64_t> positions;
    std::vector<std::uint8_t> values;
    if (HasAttributes()) {
        // Stops at the shorter of the two lists. An empty entry leaves that block's byte alone,
        // and where blocks share a byte the last one's value stays, since the runs are written in
        // order.
        for (std::size_t b = 0; b < attributes.size() && b < doc_.table_.Blocks().size(); ++b) {
            const auto position = AttributePositionOf(std::int32_t(b));
            if (attributes[b] && position) {
                positions.push_back(*position);
                values.push_back(*attributes[b]);
            }
        }
    }
    const auto first = BackgroundPalettePosition(doc_.definition_, doc_.currentLevel_);
    if (palettes && first) {
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 4; ++c) {
                positions.push_back(*first + 4 * p + c);
                values.push_back((*palettes)[std::size_t(p)][std::size_t(c)]);
            }
    }
    // Each run is a view of one byte in values. The runs are made only once values is full,
    // because a later push_back could move its storage, and values must live until SetImageBytes
    // returns.
    std::vector<QuelmoDocument::BytesAt> runs;
    for (std::size_t k = 0; k < values.size(); ++k)
        runs.push_back({positions[k], std::span(values).subspan(k, 1)});
    doc_.SetImageBytes(runs, ImageData::Imported);
}

} // namespace quelmo
