// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PlaceText.h"

#include "editor/QuelmoDocument.h"
#include "editor/TileUse.h"
#include "nes/PatternStrip.h"
#include "render/HoverText.h"
#include "render/PatternTableImage.h"
#include "tools/TileGrid.h"

namespace quelmo {

namespace {

// ", used by 5 blocks": the blocks a drawing on the tile changes.
QString UsersText(const QuelmoDocument& doc, int tile) {
    const std::size_t users = BlocksUsingTile(doc.TSABlocks(), tile).size();
    if (users == 0)
        return QStringLiteral(", used by no block");
    // The count decides the plural: 1 reads "used by 1 block", 5 reads "used by 5 blocks".
    return QStringLiteral(", used by %1 block%2")
        .arg(users)
        .arg(users == 1 ? QString() : QStringLiteral("s"));
}

// Off the table and without editing both give nothing, so the bar keeps its last text; BlockText,
// in contrast, clears the bar when the pointer is off the cells.
std::optional<QString> PatternTableText(const QuelmoDocument& doc, QPoint pixel) {
    const auto tile = TileAtViewPixel(pixel.x(), pixel.y());
    if (!tile || !doc.IsEditing())
        return std::nullopt;
    return PatternTableHoverText(*tile,
                                 TileSourcePosition(doc.TSADataFile(), doc.CurrentLevel(), *tile),
                                 doc.RomData()) +
           UsersText(doc, *tile);
}

// Has three outcomes: nothing without a current block, an empty text off the block's cells, and
// the full text on a cell.
std::optional<QString> BlockText(const QuelmoDocument& doc, QPoint pixel) {
    const BlockTable& blocks = doc.TSABlocks();
    const std::int32_t block = doc.CurrentBlock();
    if (block < 0 || std::size_t(block) >= blocks.size())
        return std::nullopt;
    const ConstTSADataStr grid = blocks[std::size_t(block)];
    const auto cell = CellAtViewPixel(pixel.x(), pixel.y(), grid.Columns(), grid.Rows(),
                                      doc.TSADataFile().TSABlockSizeMultiplier);
    if (!cell)
        return QString();
    std::optional<CellPaletteHover> palette;
    // Either source is enough for a palette to be shown; with neither, the hover text is built
    // without one.
    if (doc.HasGamePalettes() || doc.HasAttributes())
        palette = CellPaletteHover{doc.BlockPalettes(block).At(cell->row, cell->column),
                                   doc.AttributePositionOf(block)};
    return BlockCellHoverText(
        block, cell->row, cell->column, grid[cell->row][cell->column],
        CellPosition(doc.TSADataFile(), doc.CurrentLevel(), block, cell->row, cell->column),
        doc.RomData(), palette);
}

std::optional<QString> SheetText(const QuelmoDocument& doc, std::int32_t block) {
    if (!doc.IsEditing() || block < 0 || block >= doc.BlockCount())
        return std::nullopt;
    std::optional<SheetPaletteHover> palette;
    // The sheet shows a block as a whole, so the palette of its cell (0, 0) stands for it. A block
    // without an attribute position gets no palette text.
    if (const auto at = doc.AttributePositionOf(block)) {
        const CellPalettes palettes = doc.BlockPalettes(block);
        palette = SheetPaletteHover{palettes.At(0, 0), palettes.attribute, *at};
    }
    std::optional<BlockUsageHover> usage;
    // Usage is a list of its own, so the block is checked against its length as well as the
    // table's. Rooms is read at the same index without a check and must be as long as Uses.
    // LevelsUsing is asked only when more than one level was counted; otherwise 0 is passed.
    if (doc.HasRooms() && std::size_t(block) < doc.Usage().Uses.size())
        usage = BlockUsageHover{doc.Usage().Uses[std::size_t(block)],
                                doc.Usage().Rooms[std::size_t(block)],
                                doc.UsageLevels().size() > 1 ? doc.LevelsUsing(block) : 0};
    return BlockSheetHoverText(block,
                               CellPosition(doc.TSADataFile(), doc.CurrentLevel(), block, 0, 0),
                               doc.RomData(), palette, usage);
}

// Only the room number is checked here; what the document finds for the cell, block and position
// alike, goes to the text as it comes, together with the block count.
std::optional<QString> RoomText(const QuelmoDocument& doc, const ToolEvent& event) {
    if (!doc.IsEditing() || !doc.HasRooms() || event.room < 0)
        return std::nullopt;
    return RoomCellHoverText(
        event.room, event.row, event.column, doc.RoomCellBlock(event.room, event.row, event.column),
        doc.RoomCellPosition(event.room, event.row, event.column), doc.RomData(), doc.BlockCount());
}

std::optional<QString> TileText(const QuelmoDocument& doc, const ToolEvent& event) {
    // Off the tiles the bar is cleared, even when nothing is being edited; on a tile without
    // editing it is left as it is.
    if (!doc.IsEditing() || event.tile < 0)
        return event.tile < 0 ? std::optional(QString()) : std::nullopt;
    QString text =
        PatternTableHoverText(event.tile,
                              TileSourcePosition(doc.TSADataFile(), doc.CurrentLevel(), event.tile),
                              doc.RomData()) +
        UsersText(doc, event.tile);
    // Stored values count from 0 and the colours shown from 1, so value 0 reads "colour 1" and
    // value 3 "colour 4". Without a pixel value the text ends after the users.
    if (const auto value = doc.TilePixelAt(event.tile, event.pixel.x(), event.pixel.y()))
        text += QStringLiteral("; pixel (%1, %2): colour %3")
                    .arg(event.pixel.x())
                    .arg(event.pixel.y())
                    .arg(*value + 1);
    return text;
}

} // namespace

// Picks the helper by view, and with it the part of the event that counts: the pixel for the
// pattern table and the block, the block number for the sheet, the whole event for rooms and
// tiles.
std::optional<QString> PlaceText(const QuelmoDocument& document, const ToolEvent& event) {
    switch (event.view) {
    case ToolView::PatternTable:
        return PatternTableText(document, event.pixel);
    case ToolView::Block:
        return BlockText(document, event.pixel);
    case ToolView::Sheet:
        return SheetText(document, event.block);
    case ToolView::Room:
        return RoomText(document, event);
    case ToolView::Tiles:
        return TileText(document, event);
    }
    // A view without a case above leaves the bar unchanged.
    return std::nullopt;
}

// Finds its place through PlanePoint and PlanePixel, as the shape tools do, so the tile and pixel
// named are the ones a stroke would draw on.
std::optional<QString> TileUseText(const QuelmoDocument& document, const ToolEvent& event) {
    if (!document.IsEditing())
        return std::nullopt;
    const std::optional<QPoint> point = PlanePoint(document, event);
    if (!point)
        return QString();
    // Dereferenced without a test: in the block view PlanePoint has already tried PlanePixel on
    // this point. In the tile view it relies on the event giving a tile below 256 and a pixel
    // inside that tile.
    const GridPixel at = *PlanePixel(document, event.view, *point);
    const std::size_t users = BlocksUsingTile(document.TSABlocks(), at.tile).size();
    // The number is padded to two hex digits: tile 10 reads "$0A", tile 255 "$FF".
    QString text = QStringLiteral("Tile $%1, used by %2 block%3")
                       .arg(QString::number(at.tile, 16).toUpper().rightJustified(2, u'0'))
                       .arg(users)
                       .arg(users == 1 ? QString() : QStringLiteral("s"));
    if (const auto value = document.TilePixelAt(at.tile, at.pixel.x(), at.pixel.y()))
        text += QStringLiteral("; pixel (%1, %2): colour %3")
                    .arg(at.pixel.x())
                    .arg(at.pixel.y())
                    .arg(*value + 1);
    return text;
}

// Turns a release into the cell the tile tools pick from or put to. No current block and a pixel
// off the cells give the same empty result, so callers need a single test.
std::optional<BlockCell> BlockCellAtPixel(const QuelmoDocument& document, QPoint pixel) {
    const BlockTable& blocks = document.TSABlocks();
    const std::int32_t block = document.CurrentBlock();
    if (block < 0 || std::size_t(block) >= blocks.size())
        return std::nullopt;
    return CellAtViewPixel(pixel.x(), pixel.y(), blocks.Columns(), blocks.Rows(),
                           document.TSADataFile().TSABlockSizeMultiplier);
}

} // namespace quelmo
