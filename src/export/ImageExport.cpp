// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ImageExport.h"

#include "definitions/AtomicFile.h"
#include "render/BlockSheet.h"
#include "render/PatternTableImage.h"
#include "render/Png.h"

namespace quelmo {

// Makes PNG bytes of the pattern table, blocks and rooms: a Compose function draws the picture,
// and EncodePng encodes it at the scale asked for. Sheets keep their alpha for the transparent
// places after the last entry; the pattern table and a single room do without it.
QByteArray PatternTablePng(const Bitmap32* strip, int scale) {
    return EncodePng(ComposePatternGrid(strip), PngAlpha::Ignored, scale);
}

QByteArray BlockSheetPng(const BlockTable& blocks, const Bitmap32* strip, int columns, int scale) {
    CheckScale(scale); // before the sheet is drawn
    return EncodePng(ComposeBlockSheet(blocks, strip, columns), PngAlpha::Kept, scale);
}

QByteArray BlockSheetPng(const BlockTable& blocks, const PaletteStrips& strips,
                         const std::function<CellPalettes(std::size_t block)>& palettesOf,
                         int columns, int scale) {
    CheckScale(scale);
    return EncodePng(ComposeBlockSheet(blocks, strips, palettesOf, columns), PngAlpha::Kept, scale);
}

// The scale is checked first, so a bad one is refused before the room is drawn.
QByteArray RoomPng(std::span<const int> cells, int width, int height, const RoomPainter& painter,
                   int scale) {
    CheckScale(scale);
    return EncodePng(ComposeRoom(cells, width, height, painter), PngAlpha::Ignored, scale);
}

QByteArray RoomSheetPng(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                        const RoomPainter& painter, int columns, int scale) {
    CheckScale(scale);
    return EncodePng(ComposeRoomSheet(rom, layout, painter, columns), PngAlpha::Kept, scale);
}

// The length goes along with the pointer, so zero bytes in binary formats do not cut the content
// short.
void WriteExportFile(const QString& fileName, std::string_view bytes) {
    ReplaceFileAtomically(fileName, bytes.data(), bytes.size());
}

} // namespace quelmo
