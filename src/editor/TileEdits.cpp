// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/TileEdits.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/QuelmoDocument.h"
#include "editor/SetTilePixelsCommand.h"
#include "nes/PatternStrip.h"

namespace quelmo {

namespace {

// Reads and changes single pixels of the current level's pattern tiles, directly in the image.
// DrawTilePixels checks a request, works out each pixel's old value and pushes an undo command; it
// writes no byte itself. The command comes back through the document to have the pixels set, and
// SetTilePixels then writes the bytes, keeps the block table and room counts in step with them,
// redraws the strips and tells the listeners.
QString TileName(int tile) {
    return QStringLiteral("Tile $") +
           QString::number(tile, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// The two bytes of a tile that hold row y: plane 0's and plane 1's.
std::int64_t Plane0Byte(std::int32_t tileStart, int y) {
    return std::int64_t(tileStart) + y;
}
std::int64_t Plane1Byte(std::int32_t tileStart, int y) {
    return std::int64_t(tileStart) + kTileSide + y;
}

} // namespace

TileEdits::TileEdits(QuelmoDocument& document) : doc_(document) {}

// Built anew on each call from the current level and the image size, so methods that loop over
// pixels take it once beforehand.
PatternTileMap TileEdits::TileMap() const {
    return PatternTileMap(CurrentPatternPieces(doc_.definition_, doc_.currentLevel_),
                          std::int64_t(doc_.RomData().size()));
}

// Gives nothing for a point outside the tile or a tile without a position.
std::optional<int> TileEdits::TilePixelAt(int tile, int x, int y) const {
    if (x < 0 || y < 0 || x >= kTileSide || y >= kTileSide)
        return std::nullopt;
    const std::optional<std::int32_t> position = TileMap().PositionOf(tile);
    if (!position)
        return std::nullopt;
    return TilePixel(ReadTileBytes(doc_.RomData(), *position), x, y);
}

// All or nothing: every pixel is checked before the first is worked on, so one bad pixel refuses
// the whole request. True means that a command was pushed.
bool TileEdits::DrawTilePixels(std::span<const TilePixelValue> pixels, std::uint64_t stroke,
                               const QString& text) {
    if (!doc_.editing_ || pixels.empty())
        return false;
    const PatternTileMap map = TileMap();
    for (const TilePixelValue& pixel : pixels) {
        if (pixel.x < 0 || pixel.y < 0 || pixel.x >= kTileSide || pixel.y >= kTileSide)
            return false;
        switch (map.StateOf(pixel.tile)) {
        case SlotBytes::InFile:
            break;
        case SlotBytes::OutsideFile:
            emit doc_.Notice(TileName(pixel.tile) +
                             QStringLiteral(" lies outside the file: it cannot be drawn on"));
            return false;
        case SlotBytes::Missing:
            emit doc_.Notice(TileName(pixel.tile) +
                             QStringLiteral(" is supplied by no pattern-table piece: it cannot "
                                            "be drawn on"));
            return false;
        }
    }
    // The values before, read as the pixels before them in this step leave
    // the bytes: two pixels may share a byte, or two slots a tile.
    std::unordered_map<std::int64_t, std::uint8_t> written;
    // Bytes changed earlier in this request come from `written`, since the image still holds the
    // old ones. If a pixel goes from 0 to 2 and then to 3, the second change records 2 as its old
    // value, and undo can step back through both.
    const auto byteAt = [&](std::int64_t position) {
        doc_.table_.StoreBlocksBeforeRead(position);
        const auto it = written.find(position);
        return it != written.end() ? it->second : doc_.RomData()[std::size_t(position)];
    };
    std::vector<TilePixelChange> changes;
    for (const TilePixelValue& pixel : pixels) {
        // Dereferenced without a test, because the loop above let only InFile tiles through.
        const std::int32_t start = *map.PositionOf(pixel.tile);
        const std::int64_t low = Plane0Byte(start, pixel.y);
        const std::int64_t high = Plane1Byte(start, pixel.y);
        // Only the two bytes of row y are filled in; the pixel calls below need no other row.
        TileBytes tile{};
        tile[std::size_t(pixel.y)] = byteAt(low);
        tile[std::size_t(kTileSide + pixel.y)] = byteAt(high);
        const auto before = std::uint8_t(TilePixel(tile, pixel.x, pixel.y));
        // A pixel has two bits, one in each plane, so a value of 5 becomes 1.
        const auto after = std::uint8_t(pixel.value & 3);
        if (before == after)
            continue;
        SetTilePixel(tile, pixel.x, pixel.y, after);
        written[low] = tile[std::size_t(pixel.y)];
        written[high] = tile[std::size_t(kTileSide + pixel.y)];
        changes.push_back({pixel.tile, pixel.x, pixel.y, before, after});
    }
    // When each pixel already has its value, no empty step lands on the undo stack.
    if (changes.empty())
        return false;
    // Pushing runs the command's redo at once, and that is what changes the image.
    doc_.undoStack_.push(
        new SetTilePixelsCommand(doc_, doc_.currentLevel_, stroke, std::move(changes), text));
    return true;
}

// Serves undo and redo alike. Pixels are applied in the order given, so the last one wins where
// two name the same pixel.
void TileEdits::SetTilePixels(std::span<const TilePixelValue> pixels) {
    if (!doc_.editing_)
        return;
    const PatternTileMap map = TileMap();
    // A first pass without writes: whether the bytes touch table cells must be known for all the
    // pixels before the first byte changes.
    std::vector<std::int64_t> positions;
    bool onTable = false;
    bool inRooms = false;
    for (const TilePixelValue& pixel : pixels) {
        if (map.StateOf(pixel.tile) != SlotBytes::InFile)
            continue;
        const std::int32_t start = *map.PositionOf(pixel.tile);
        for (const std::int64_t at : {Plane0Byte(start, pixel.y), Plane1Byte(start, pixel.y)}) {
            onTable = onTable || doc_.table_.OnTableCells(at);
            inRooms = inRooms || doc_.rooms_.RoomBytesAt(at);
        }
    }
    doc_.table_.StoreBlocksBeforeWrite(onTable);
    TileSet written;
    for (const TilePixelValue& pixel : pixels) {
        if (map.StateOf(pixel.tile) != SlotBytes::InFile || pixel.x < 0 || pixel.y < 0 ||
            pixel.x >= kTileSide || pixel.y >= kTileSide)
            continue;
        const std::int32_t start = *map.PositionOf(pixel.tile);
        // Read again for each pixel, so that a second pixel in the same row builds on the bytes
        // just written instead of putting the old bits back.
        TileBytes tile = ReadTileBytes(doc_.RomData(), start);
        SetTilePixel(tile, pixel.x, pixel.y, pixel.value);
        doc_.WriteRom(Plane0Byte(start, pixel.y), tile[std::size_t(pixel.y)]);
        doc_.WriteRom(Plane1Byte(start, pixel.y), tile[std::size_t(kTileSide + pixel.y)]);
        written.set(std::size_t(pixel.tile));
    }
    // A slot placed on the same bytes shows the change too. Asked once a
    // tile, not once a pixel: each answer walks every slot.
    TileSet touched;
    for (int tile = 0; tile < kPatternSlots; ++tile)
        if (written.test(std::size_t(tile)))
            for (const int slot : map.SlotsSharingBytes(tile))
                touched.set(std::size_t(slot));
    // Takes the same flag as the store before the writes, so the two calls stay a pair.
    doc_.table_.ReadBlocksAfterWrite(onTable);
    RedrawSlots(touched);
    DocumentChange change = DocumentChange::Of(DocumentChange::Tiles | DocumentChange::TilePixels);
    change.tiles = touched;
    emit doc_.Changed(change);
    if (inRooms) {
        // Counted before the listeners are told, so that they find the new numbers.
        doc_.rooms_.RecountUsage();
        doc_.TellRoomCells(-1);
        doc_.TellUsage();
    }
    doc_.UpdateModified();
}

// Draws only the given slots, into the existing strips. Slot n starts n * kTileSide pixels from
// the left, and a slot without a position is left as it is.
void TileEdits::RedrawSlots(const TileSet& changed) {
    if (changed.none())
        return;
    const PatternTileMap map = TileMap();
    // A strip that does not exist is skipped.
    const auto redraw = [&](Bitmap32* strip, const std::array<TColor32, 4>& colours) {
        if (!strip)
            return;
        for (int slot = 0; slot < kPatternSlots; ++slot)
            if (changed.test(std::size_t(slot)))
                if (const auto position = map.PositionOf(slot))
                    DrawTile(doc_.RomData(), *position, *strip, slot * kTileSide, colours);
    };
    const auto palettePosition = BackgroundPalettePosition(doc_.definition_, doc_.currentLevel_);
    // Without palette bytes in the game's data, the one strip takes the definition's colours and
    // the four game strips are not touched.
    if (!palettePosition) {
        redraw(doc_.strip_.get(), TileColours(doc_.definition_, doc_.palette_));
        return;
    }
    const BackgroundPalettes palettes = ReadBackgroundPalettes(doc_.RomData(), *palettePosition);
    redraw(doc_.strip_.get(), GamePaletteColours(palettes, doc_.currentPalette_, doc_.palette_));
    // The strip above shows the current palette alone; these hold the same tiles once for each of
    // the four palettes, so a changed tile has to be drawn into each.
    for (int p = 0; p < 4; ++p)
        redraw(doc_.palettes_.gameStrips_[std::size_t(p)].get(),
               GamePaletteColours(palettes, p, doc_.palette_));
}

} // namespace quelmo
