// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/FillTool.h"

#include <vector>

#include "editor/QuelmoDocument.h"
#include "nes/TileTransforms.h"
#include "tools/TileGrid.h"

namespace quelmo {

// Copies the pixels of the area that may be filled into one grid, floods a second copy, and sends
// the document just the pixels that differ. The area is the pressed tile, or the whole tile
// selection when the press falls inside it. All changes go in a single call, and Press returns
// false even after a fill, as no drag follows.
bool FillTool::Press(const ToolEvent& event) {
    if (event.button != Qt::LeftButton || !document_.IsEditing())
        return false;
    const std::optional<QPoint> point = PlanePoint(document_, event);
    if (!point)
        return false;
    const GridPixel at = *PlanePixel(document_, event.view, *point);
    // The tiles the fill may spread over, as columns and rows of the table.
    constexpr int kTableSide = 16;
    // Tile 37 is at column 5, row 2.
    const QPoint cell(at.tile % kTableSide, at.tile / kTableSide);
    QRect area(cell, QSize(1, 1));
    if (event.view == ToolView::Tiles && selection_)
        if (const std::optional<QRect> selected = selection_();
            selected && selected->contains(cell))
            area = *selected;
    PixelGrid before(area.width() * kTileSide, area.height() * kTileSide);
    for (int row = 0; row < area.height(); ++row)
        for (int column = 0; column < area.width(); ++column) {
            const int tile = (area.top() + row) * kTableSide + area.left() + column;
            for (int y = 0; y < kTileSide; ++y)
                for (int x = 0; x < kTileSide; ++x) {
                    const auto value = document_.TilePixelAt(tile, x, y);
                    // One missing slot in the area stops the whole fill before anything is
                    // flooded.
                    if (!value) { // a slot no piece supplies: the document says why it cannot
                        const TilePixelValue pixel{tile, x, y, std::uint8_t(colour_() & 3)};
                        document_.DrawTilePixels({&pixel, 1});
                        return false;
                    }
                    before.At(column * kTileSide + x, row * kTileSide + y) = std::uint8_t(*value);
                }
        }
    PixelGrid after = before;
    // The press in grid pixels: with the area starting at cell (4, 2), pixel (3, 1) of cell (5, 2)
    // is (11, 1).
    const QPoint start = (cell - area.topLeft()) * kTileSide + at.pixel;
    FloodFill(after, start.x(), start.y(), std::uint8_t(colour_() & 3), FillArea::Grid);
    // Grid pixels go back to tiles by division: in that area, (11, 1) is pixel (3, 1) of tile 2 *
    // 16 + 4 + 1 = 37.
    std::vector<TilePixelValue> pixels;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (after.At(x, y) != before.At(x, y))
                pixels.push_back(
                    {(area.top() + y / kTileSide) * kTableSide + area.left() + x / kTileSide,
                     x % kTileSide, y % kTileSide, after.At(x, y)});
    document_.DrawTilePixels(pixels);
    return false;
}

} // namespace quelmo
