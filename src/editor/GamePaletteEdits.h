// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "definitions/Definition.h"
#include "render/BlockImage.h"
#include "rom/Attributes.h"

namespace quelmo {

class QuelmoDocument;

// PaletteByte1..4 of the definition: box 1..4.
[[nodiscard]] std::uint8_t DefinitionPaletteByte(const TSADataFileStr& definition, int box);

// The palette boxes, the game's palettes and the blocks' attribute bytes,
// and the tiles decoded in their colours. QuelmoDocument's comments tell what
// each step does.
class GamePaletteEdits {
  public:
    explicit GamePaletteEdits(QuelmoDocument& document);

    std::uint8_t PaletteByte(int box) const;
    bool HasGamePalettes() const;
    bool HasAttributes() const;
    CellPalettes BlockPalettes(std::int32_t block) const;
    std::optional<std::int64_t> AttributePositionOf(std::int32_t block) const;
    std::optional<std::int64_t> ColourPosition(int palette, int colour) const;
    void SetPaletteByte(int box, std::uint8_t colourNumber);
    void SetPalette(const std::array<std::uint8_t, 4>& colourNumbers);
    void SelectPalette(int palette);
    void SetCellPalette(int row, int column, int palette);
    void SetBlockPalette(int palette);
    void ReplaceGamePalettes(const std::vector<std::optional<std::uint8_t>>& attributes,
                             const std::optional<BackgroundPalettes>& palettes);

    // Decodes the tiles afresh in the current colours: the strip of the
    // pattern table and, with game palettes, one strip per palette.
    void DecodeTiles();
    // Makes the current block's palette current (that of its rows 0-1 and
    // columns 0-1 with Quadrants).
    void FollowBlockPalette();
    void SetPaletteNow(int palette);

  private:
    friend class QuelmoDocument;
    friend class TileEdits; // it redraws the tiles it changes in the game strips

    void PushAttribute(std::uint8_t attribute, int palette);

    QuelmoDocument& doc_;
    GameStrips gameStrips_; // all null without game palettes
};

} // namespace quelmo
