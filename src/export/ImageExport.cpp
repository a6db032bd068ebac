// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ImageExport.h"

#include "definitions/AtomicFile.h"
#include "render/BlockSheet.h"
#include "render/PatternTableImage.h"
#include "render/Png.h"

namespace quelmo {

// Turns pattern tables, blocks and rooms into PNG bytes, and writes bytes to a file. Each image
// goes through the same path: compose at normal size, enlarge by the scale, encode. The functions
// return bytes and touch no file, so saving is a separate call to WriteExportFile.
QByteArray PatternTablePng(const Bitmap32* strip, int scale) {
    return EncodePng(Enlarge(ComposePatternGrid(strip), scale), PngAlpha::Ignored);
}

QByteArray BlockSheetPng(const BlockTable& blocks, const Bitmap32* strip, int columns, int scale) {
    CheckScale(scale); // before the sheet is drawn
    return EncodePng(Enlarge(ComposeBlockSheet(blocks, strip, columns), scale), PngAlpha::Kept);
}

// palettesOf gives the palettes for a block index, so blocks in one sheet can differ in colour.
QByteArray BlockSheetPng(const BlockTable& blocks, const PaletteStrips& strips,
                         const std::function<CellPalettes(std::size_t block)>& palettesOf,
                         int columns, int scale) {
    CheckScale(scale);
    return EncodePng(Enlarge(ComposeBlockSheet(blocks, strips, palettesOf, columns), scale),
                     PngAlpha::Kept);
}

QByteArray RoomPng(std::span<const int> cells, int width, int height, const RoomPainter& painter,
                   int scale) {
    // Comes first so a bad scale fails before the room is composed.
    CheckScale(scale);
    return EncodePng(Enlarge(ComposeRoom(cells, width, height, painter), scale), PngAlpha::Ignored);
}

QByteArray RoomSheetPng(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                        const RoomPainter& painter, int columns, int scale) {
    CheckScale(scale);
    // Alpha is kept because a last row may be part empty: 10 rooms in 4 columns leave 2 places.
    return EncodePng(Enlarge(ComposeRoomSheet(rom, layout, painter, columns), scale),
                     PngAlpha::Kept);
}

void WriteExportFile(const QString& fileName, std::string_view bytes) {
    // The size goes along with the pointer, as PNG data holds zero bytes and has no terminator to
    // rely on.
    ReplaceFileAtomically(fileName, bytes.data(), bytes.size());
}

} // namespace quelmo
