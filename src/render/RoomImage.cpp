// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RoomImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "definitions/Error.h"
#include "render/Png.h"

namespace quelmo {

// Draws rooms, rectangles of cells that each name a block, singly or as a sheet of all the
// layout's rooms, whole or only a region. The whole-picture functions check their input and the
// final size, then ask the region functions for the full rectangle, so both give the same pixels.
// The region functions turn their rectangle into offsets and let one shared routine clip and copy
// the cells. Cell pictures come from a cache that lives for one call, so a block repeated across
// rooms is composed once.
int RoomCellPixelWidth(const BlockTable& blocks) {
    return blocks.Columns() * 8;
}

int RoomCellPixelHeight(const BlockTable& blocks) {
    return blocks.Rows() * 8;
}

namespace {

// Rounds down, where C++ division rounds towards zero; `b` must be positive. With b = 16, -1 gives
// -((1 + 15) / 16) = -1 and -17 gives -(32 / 16) = -2, so pixels before the origin do not count as
// cell 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

Bitmap32 BadCell(int width, int height, TColor32 mark) {
    Bitmap32 cell(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // Pixels with the same x + y lie on one diagonal, and every fourth diagonal takes the
            // mark: (1, 3) and (2, 2) do, (2, 3) does not.
            cell.SetPixel(x, y, edge || (x + y) % 4 == 0 ? mark : kBadCellGround);
        }
    return cell;
}

// The pictures of the cells a room can hold, each made once: a cell names
// one of at most 256 blocks.
class CellPictures {
  public:
    explicit CellPictures(const RoomPainter& painter)
        : painter_(painter), width_(RoomCellPixelWidth(painter.blocks)),
          height_(RoomCellPixelHeight(painter.blocks)) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Gives the picture of a cell, composing it on first use; the reference points into this
    // object and is good for as long as it lives. The negative test has to come before the cast to
    // an unsigned index, where -1 would become a huge number and get the out-of-range mark.
    const Bitmap32& Of(int cell) {
        if (cell < 0)
            return Bad(outside_, kOutsideFileMark);
        if (std::size_t(cell) >= painter_.blocks.size())
            return Bad(outOfRange_, kOutOfRangeMark);
        std::optional<Bitmap32>& picture = blocks_[std::size_t(cell)];
        if (!picture) {
            picture = ComposeBlock(painter_.blocks[std::size_t(cell)], painter_.strips,
                                   painter_.palettesOf(std::size_t(cell)));
            // The view ignores alpha; a pixel of a block is shown, so it is opaque.
            for (int y = 0; y < picture->Height(); ++y) {
                TColor32* line = picture->ScanLine(y);
                for (int x = 0; x < picture->Width(); ++x)
                    line[x] |= 0xFF000000u;
            }
        }
        return *picture;
    }

  private:
    const Bitmap32& Bad(std::optional<Bitmap32>& picture, TColor32 mark) {
        if (!picture)
            picture = BadCell(width_, height_, mark);
        return *picture;
    }

    // Held by reference, so the painter must outlive this object.
    const RoomPainter& painter_;
    int width_;
    int height_;
    // Indexed by block number, so a cell that names a block must be below 256. An empty slot is a
    // block not composed yet.
    std::array<std::optional<Bitmap32>, 256> blocks_;
    std::optional<Bitmap32> outOfRange_;
    std::optional<Bitmap32> outside_;
};

// Draws the room whose top left corner is at (left, top) of `target`,
// clipped to it; only the cells that reach the target are drawn.
void DrawRoom(Bitmap32& target, std::int64_t left, std::int64_t top, std::span<const int> cells,
              int width, int height, CellPictures& pictures, bool grid) {
    const int cw = pictures.Width();
    const int ch = pictures.Height();
    // Blocks without cells have a side of 0, which the divisions below could not take.
    if (cw <= 0 || ch <= 0 || target.Width() == 0 || target.Height() == 0)
        return;
    // Half-open ranges of the cells that meet the target. With top = -40, cells 16 high and a
    // target 32 high, the first row is 40 / 16 = 2 and the end is 71 / 16 + 1 = 5, so rows 2 to 4
    // are drawn.
    const std::int64_t firstRow = std::max<std::int64_t>(0, FloorDiv(-top, ch));
    const std::int64_t endRow =
        std::min<std::int64_t>(height, FloorDiv(target.Height() - 1 - top, ch) + 1);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, FloorDiv(-left, cw));
    const std::int64_t endColumn =
        std::min<std::int64_t>(width, FloorDiv(target.Width() - 1 - left, cw) + 1);
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        const std::int64_t y0 = top + row * ch; // the cell's top in the target
        const int fromY = int(std::max<std::int64_t>(0, -y0));
        const int toY = int(std::min<std::int64_t>(ch, target.Height() - y0));
        for (std::int64_t column = firstColumn; column < endColumn; ++column) {
            const Bitmap32& picture =
                pictures.Of(cells[std::size_t(row) * std::size_t(width) + std::size_t(column)]);
            const std::int64_t x0 = left + column * cw;
            const int fromX = int(std::max<std::int64_t>(0, -x0));
            const int toX = int(std::min<std::int64_t>(cw, target.Width() - x0));
            // The picture is read with `cw` pixels from one line to the next, so each cell picture
            // must be exactly one cell wide.
            for (int y = fromY; y < toY; ++y)
                std::memcpy(target.ScanLine(int(y0 + y)) + (x0 + fromX),
                            picture.Bits() + std::size_t(y) * std::size_t(cw) + fromX,
                            std::size_t(toX - fromX) * sizeof(TColor32));
            if (grid) {
                // The grid takes the cell's own first line, so a cell whose top is clipped away
                // gets none; otherwise a line would appear at the target's edge, in the middle of
                // a cell.
                if (fromY == 0)
                    std::fill_n(target.ScanLine(int(y0)) + (x0 + fromX), toX - fromX,
                                kRoomGridColour);
                if (fromX == 0)
                    for (int y = fromY; y < toY; ++y)
                        target.ScanLine(int(y0 + y))[x0] = kRoomGridColour;
            }
        }
    }
}

} // namespace

Bitmap32 ComposeRoomRegion(std::span<const int> cells, int width, int height,
                           const RoomPainter& painter, const SheetRegion& region) {
    Bitmap32 part(std::max(region.width, 0), std::max(region.height, 0));
    // A room the table lacks has no cells (RoomCells gives none): blank.
    if (std::int64_t(cells.size()) < std::int64_t(width) * height)
        return part;
    CellPictures pictures(painter);
    // Placing the room at the negated corner brings room pixel (region.left, region.top) to (0, 0)
    // of the part.
    DrawRoom(part, -region.left, -region.top, cells, width, height, pictures, painter.grid);
    return part;
}

namespace {

// For the whole-picture functions only; the region functions answer blocks without cells with a
// blank part.
void CheckCellShape(const RoomPainter& painter) {
    if (RoomCellPixelWidth(painter.blocks) <= 0 || RoomCellPixelHeight(painter.blocks) <= 0)
        throw QuelmoError("The blocks have no cells to draw.");
}

} // namespace

Bitmap32 ComposeRoom(std::span<const int> cells, int width, int height,
                     const RoomPainter& painter) {
    CheckCellShape(painter);
    const std::int64_t pixelWidth = std::int64_t(width) * RoomCellPixelWidth(painter.blocks);
    const std::int64_t pixelHeight = std::int64_t(height) * RoomCellPixelHeight(painter.blocks);
    // Has to come before the casts to int below: sides within the bound fit, larger ones might
    // not.
    CheckImageSize(pixelWidth, pixelHeight);
    return ComposeRoomRegion(cells, width, height, painter,
                             SheetRegion{0, 0, int(pixelWidth), int(pixelHeight)});
}

Bitmap32 ComposeRoomSheetRegion(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                                const RoomPainter& painter, int columns,
                                const SheetRegion& region) {
    Bitmap32 part(std::max(region.width, 0), std::max(region.height, 0));
    const std::int64_t roomWidth = std::int64_t(layout.Width) * RoomCellPixelWidth(painter.blocks);
    const std::int64_t roomHeight =
        std::int64_t(layout.Height) * RoomCellPixelHeight(painter.blocks);
    // The code below divides by `columns` and the room's sides, so none of them may be 0 from here
    // on.
    if (columns < 1 || layout.Count <= 0 || roomWidth <= 0 || roomHeight <= 0 ||
        part.Width() == 0 || part.Height() == 0)
        return part;
    // Only the rooms the region reaches are read and drawn.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, FloorDiv(region.left, roomWidth));
    // The last pixel inside the region decides the end, not the one after it. With rooms 256 wide,
    // a region at left 256 and 256 wide ends at pixel 511, so the end is 511 / 256 + 1 = 2 and
    // column 2 is not read.
    const std::int64_t endColumn =
        std::min<std::int64_t>(columns, FloorDiv(region.left + region.width - 1, roomWidth) + 1);
    // Rounded up to take in a short last row: 10 rooms at 4 to a row make (10 + 3) / 4 = 3 rows.
    const std::int64_t rows = (std::int64_t(layout.Count) + columns - 1) / columns;
    const std::int64_t firstRow = std::max<std::int64_t>(0, FloorDiv(region.top, roomHeight));
    const std::int64_t endRow =
        std::min<std::int64_t>(rows, FloorDiv(region.top + region.height - 1, roomHeight) + 1);
    // One cache serves all the rooms drawn here, since they take their blocks from the same table.
    CellPictures pictures(painter);
    for (std::int64_t row = firstRow; row < endRow; ++row)
        for (std::int64_t column = firstColumn; column < endColumn; ++column) {
            const std::int64_t room = row * columns + column;
            // Only the last row can be short. With 10 rooms at 4 to a row, row 2 draws rooms 8 and
            // 9 and stops at column 2.
            if (room >= layout.Count)
                break;
            const std::vector<int> cells = ReadRoom(rom, layout, std::int32_t(room));
            DrawRoom(part, column * roomWidth - region.left, row * roomHeight - region.top, cells,
                     layout.Width, layout.Height, pictures, painter.grid);
        }
    return part;
}

Bitmap32 ComposeRoomSheet(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                          const RoomPainter& painter, int columns) {
    // Tested before the row count divides by it. The region function would answer such input with
    // a blank part, so the errors have to be raised here.
    if (columns < 1)
        throw QuelmoError("There must be 1 or more rooms to a row, not " + std::to_string(columns) +
                          ".");
    if (layout.Count <= 0)
        throw QuelmoError("There are no rooms to draw.");
    CheckCellShape(painter);
    const std::int64_t roomWidth = std::int64_t(layout.Width) * RoomCellPixelWidth(painter.blocks);
    const std::int64_t roomHeight =
        std::int64_t(layout.Height) * RoomCellPixelHeight(painter.blocks);
    const std::int64_t rows = (std::int64_t(layout.Count) + columns - 1) / columns;
    // The empty places of a short last row count too: 10 rooms at 4 to a row are measured as 4 x 3
    // rooms.
    CheckImageSize(roomWidth * columns, roomHeight * rows);
    return ComposeRoomSheetRegion(
        rom, layout, painter, columns,
        SheetRegion{0, 0, int(roomWidth * columns), int(roomHeight * rows)});
}

} // namespace quelmo
