// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

#include <QByteArray>
#include <QString>

#include <functional>

#include "nes/Bitmap32.h"
#include "render/BlockImage.h"
#include "render/RoomImage.h"
#include "rom/BlockTable.h"

namespace quelmo {

// The 128 x 128 pattern table as the view shows it, without the selection
// frame, each pixel made `scale` x `scale`: the bytes of an RGB PNG file.
// Raises Enlarge's texts for a bad scale.
[[nodiscard]] QByteArray PatternTablePng(const Bitmap32* strip, int scale);

// Every block of the table in a sheet (ComposeBlockSheet), each pixel made
// `scale` x `scale`: the bytes of an RGBA PNG file whose places after the
// last block are transparent. Raises ComposeBlockSheet's and Enlarge's texts.
[[nodiscard]] QByteArray BlockSheetPng(const BlockTable& blocks, const Bitmap32* strip, int columns,
                                       int scale);

// As above, each block in its palettes (the game's, when the definition
// gives them).
[[nodiscard]] QByteArray
BlockSheetPng(const BlockTable& blocks, const PaletteStrips& strips,
              const std::function<CellPalettes(std::size_t block)>& palettesOf, int columns,
              int scale);

// One room as the room view draws it (ComposeRoom), each pixel made `scale` x
// `scale`: the bytes of an RGB PNG file. Raises ComposeRoom's and Enlarge's
// texts.
[[nodiscard]] QByteArray RoomPng(std::span<const int> cells, int width, int height,
                                 const RoomPainter& painter, int scale);

// Every room in a sheet (ComposeRoomSheet), `columns` to a row: an RGBA PNG
// whose places after the last room are transparent.
[[nodiscard]] QByteArray RoomSheetPng(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                                      const RoomPainter& painter, int columns, int scale);

// Replaces the file's content with `bytes` through ReplaceFileAtomically, so
// a failed write leaves the file as it was. Raises "Cannot create file
// <name>" or "Stream write error".
void WriteExportFile(const QString& fileName, std::string_view bytes);

} // namespace quelmo
