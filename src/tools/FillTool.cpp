// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/FillTool.h"

#include <vector>

#include "editor/QuelmoDocument.h"
#include "nes/TileTransforms.h"
#include "tools/TileGrid.h"

namespace quelmo {

bool FillTool::Press(const ToolEvent& event) {
    if (event.button != Qt::LeftButton || !document_.IsEditing())
        return false;
    const std::optional<QPoint> point = PlanePoint(document_, event);
    if (!point)
        return false;
    const GridPixel at = *PlanePixel(document_, event.view, *point);
    PixelGrid before(kTileSide, kTileSide);
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x) {
            const auto value = document_.TilePixelAt(at.tile, x, y);
            if (!value) { // a slot no piece supplies: the document says why it cannot
                const TilePixelValue pixel{at.tile, at.pixel.x(), at.pixel.y(),
                                           std::uint8_t(colour_() & 3)};
                document_.DrawTilePixels({&pixel, 1});
                return false;
            }
            before.At(x, y) = std::uint8_t(*value);
        }
    PixelGrid after = before;
    FloodFill(after, at.pixel.x(), at.pixel.y(), std::uint8_t(colour_() & 3), FillArea::Tile);
    std::vector<TilePixelValue> pixels;
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x)
            if (after.At(x, y) != before.At(x, y))
                pixels.push_back({at.tile, x, y, after.At(x, y)});
    document_.DrawTilePixels(pixels);
    return false;
}

} // namespace quelmo
