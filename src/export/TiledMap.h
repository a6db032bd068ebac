// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rooms of a level as one map of Tiled, the map editor: a TMX file with
// one tile layer (tile id = block + 1, the block sheet its tileset), or the
// grid alone as Tiled's CSV export writes it (block numbers, -1 for no
// tile). Both are read back into the rooms.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include <QByteArray>

#include "definitions/Error.h"
#include "render/BlockImage.h"
#include "rom/BlockTable.h"
#include "rom/Rooms.h"

namespace quelmo {

enum class MapFormat { Tmx, Csv };

// The format a file's name ends in (.tmx or .csv, in any case), or nothing.
[[nodiscard]] std::optional<MapFormat> MapFormatOfName(std::string_view fileName);

// The rooms laid out as one map: `columns` rooms to a row, left to right
// then top to bottom; room r's top left cell at map column (r % columns) *
// Width, map row (r / columns) * Height. The places after the last room are
// empty.
struct RoomMapShape {
    int columns = 1;
    std::int64_t rows = 0;   // of rooms
    std::int64_t width = 0;  // in cells
    std::int64_t height = 0; // in cells
};

// Without `columns`, every room in one row, as side-scrolling games keep
// them. Raises "There must be 1 or more rooms to a row, not <columns>.".
[[nodiscard]] RoomMapShape RoomMapShapeOf(const RoomLayout& layout,
                                          std::optional<int> columns = std::nullopt);

// The map's cells, row by row: the block each names, -1 for a cell outside
// the file and for the places after the last room.
[[nodiscard]] std::vector<int> RoomMapCells(std::span<const std::uint8_t> rom,
                                            const RoomLayout& layout, const RoomMapShape& shape);

// How many of `cells` name a block at or above `blockCount`.
[[nodiscard]] std::int64_t CountCellsBeyond(const std::vector<int>& cells, std::int64_t blockCount);

// The grid as Tiled's CSV export writes a tile layer: one line per map row,
// the block numbers joined by commas, -1 where a cell names none.
[[nodiscard]] std::string RoomMapCsv(const std::vector<int>& cells, const RoomMapShape& shape);

// The tileset of a TMX map: the picture `image` (a file name, relative to
// the map's folder) holds `count` tiles of `tileWidth` x `tileHeight`
// pixels, `columns` to a row, in `imageWidth` x `imageHeight` pixels.
struct MapTileset {
    std::string image;
    int tileWidth = 0;
    int tileHeight = 0;
    std::int64_t count = 0;
    int columns = 0;
    std::int64_t imageWidth = 0;
    std::int64_t imageHeight = 0;
};

// A TMX map of the grid: an orthogonal map of the tileset's tile size, the
// tileset at firstgid 1, and one tile layer "Rooms" encoded as CSV, each
// cell's tile id its block + 1 (0, no tile, where it names none).
[[nodiscard]] std::string RoomMapTmx(const std::vector<int>& cells, const RoomMapShape& shape,
                                     const MapTileset& tileset);

// What the export of the rooms as a map writes: the map's text and, for a
// TMX, its tileset picture, the block sheet (16 blocks to a row) drawn in
// the palettes `palettesOf` gives, as a PNG file to be written as
// `tilesetName` beside the map; and how many cells name a block beyond the
// table. What quelmo-cli and the window write alike.
struct RoomMapFiles {
    std::string map;
    QByteArray tileset;
    std::int64_t cellsBeyond = 0;
};
[[nodiscard]] RoomMapFiles
MakeRoomMapFiles(MapFormat format, std::span<const std::uint8_t> rom, const RoomLayout& layout,
                 std::optional<int> columns, const BlockTable& blocks, const PaletteStrips& strips,
                 const std::function<CellPalettes(std::size_t block)>& palettesOf,
                 const std::string& tilesetName);

// How a map is read back into the rooms.
struct MapReadOptions {
    std::optional<int> columns; // rooms to a row; without it, all in one row
    std::string layer;          // the tile layer to read; empty: the first
    bool keepEmpty = false;     // cells without a tile stay as they are
};

// What ReadRoomMap raises for a cell without a tile, when they are not kept.
class EmptyMapCellError : public QuelmoError {
  public:
    using QuelmoError::QuelmoError;
};

// The rooms that the map `bytes` holds (the content of a .tmx or .csv
// file), room by room, each row by row, as RoomCellValues: a cell left
// empty with keepEmpty is nothing, and so is a cell outside the file, which
// cannot be written. Refused (a QuelmoError saying what differs, and
// nothing else read) when the map's shape is not the rooms' laid out by
// `columns`, for a cell naming no block 0..255 or flipped (a TMX tile
// id's top four bits), and for an empty cell (EmptyMapCellError) unless
// kept. A TMX is read with QXmlStreamReader; its layer's data may be csv or
// base64, uncompressed, zlib or gzip (unpacked to no more than the map's
// cells); its tile ids are of its first tileset only.
[[nodiscard]] std::vector<RoomCellValues> ReadRoomMap(MapFormat format, std::string_view bytes,
                                                      std::span<const std::uint8_t> rom,
                                                      const RoomLayout& layout,
                                                      const MapReadOptions& options);

} // namespace quelmo
