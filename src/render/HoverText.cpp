// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/HoverText.h"

#include "definitions/Notation.h"
#include "render/Captions.h"
#include "rom/INesHeader.h"

namespace quelmo {

namespace {

QString Hex(std::uint32_t value, int digits) {
    return QStringLiteral("$") + QString::fromStdString(HexText(value, digits));
}

} // namespace

QString RomPositionText(std::int64_t position, const RomImage& rom) {
    // The size is cast to signed so that both bounds are compared as signed numbers. This check
    // also guards the narrowing to 32 bits below. With an empty image every position is outside.
    if (position < 0 || position >= std::int64_t(rom.size()))
        return QStringLiteral("outside the file");
    QString text = QStringLiteral("ROM ") + Hex(std::uint32_t(position), 4);
    // Each further detail is optional: without a header, or for a position that lies in neither
    // PRG nor CHR, the text stays at "ROM $2B63".
    if (const auto header = ReadINesHeader(rom)) {
        if (const auto where = LocateInINes(*header, position)) {
            text += where->area == INesOffset::Area::Chr ? QStringLiteral(" (CHR ")
                                                         : QStringLiteral(" (PRG ");
            text += Hex(std::uint32_t(where->offset), 4);
            // The CPU address, where the mapper's default banks give just one.
            const PrgLayout layout = PrgLayoutOf(*header);
            // CHR offsets get no CPU address, and neither do layouts without a default PRG bank
            // size. CpuText can also decline, and then the parenthesis closes right after the PRG
            // offset.
            if (where->area == INesOffset::Area::Prg && DefaultPrgBankKiB(layout)) {
                const CpuMapping mapping = MakeCpuMapping(layout, std::nullopt);
                if (const auto cpu = mapping.CpuText(where->offset))
                    text += QStringLiteral(", CPU ") + QString::fromStdString(*cpu);
            }
            text += QLatin1Char(')');
        }
    }
    return text;
}

QString PatternTableHoverText(int tile, std::optional<std::int32_t> position, const RomImage& rom) {
    const QString name = QStringLiteral("Tile ") + Hex(std::uint32_t(tile), 2);
    // No position means that no piece supplies the tile. A position that is given but lies beyond
    // the image is a different case, which RomPositionText words as "outside the file".
    if (!position)
        return name + QStringLiteral(", not supplied by any pattern-table piece");
    return name + QStringLiteral(", ") + RomPositionText(*position, rom);
}

QString TileRectangleHoverText(int firstTile, int columns, int rows) {
    // The pattern table has 16 tiles to a row, so each further row adds 16. For 2 columns and 2
    // rows from tile $00 the last is 0 + 16 + 2 - 1 = 17, or $11. The first tile must be the top
    // left corner, and the rectangle must not run past the row's right edge.
    const int last = firstTile + 16 * (rows - 1) + columns - 1;
    return QStringLiteral("Tiles %1 to %2, %3\u00D7%4")
        .arg(Hex(std::uint32_t(firstTile), 2), Hex(std::uint32_t(last), 2))
        .arg(columns)
        .arg(rows);
}

QString BlockCellHoverText(std::int32_t block, int row, int column, std::uint8_t tile,
                           std::optional<std::int32_t> position, const RomImage& rom,
                           std::optional<CellPaletteHover> palette) {
    // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in the
    // order of the markers.
    QString text = QStringLiteral("Block %1, row %2, column %3: tile %4")
                       .arg(Hex(std::uint32_t(block), 2))
                       .arg(row)
                       .arg(column)
                       .arg(Hex(tile, 2));
    // The optional is tested before it is dereferenced, and the sign before the cast to unsigned.
    // A missing position and one beyond the image read the same here, while the tile number is
    // shown in either case.
    const bool inside = position && *position >= 0 && std::uint64_t(*position) < rom.size();
    if (!inside)
        text += QStringLiteral(", outside the file");
    else
        text += QStringLiteral(" at ") + RomPositionText(*position, rom);
    if (palette) {
        text += QStringLiteral(", palette %1").arg(palette->palette);
        // Without an attribute position the text ends after the palette number; a position beyond
        // the image is still reported, as an attribute outside the file.
        if (palette->attributePosition) {
            const std::int64_t at = *palette->attributePosition;
            text += at >= 0 && at < std::int64_t(rom.size())
                        ? QStringLiteral(" (attribute at ") + RomPositionText(at, rom) + u')'
                        : QStringLiteral(" (attribute outside the file)");
        }
    }
    return text;
}

QString BlockSheetHoverText(std::int32_t block, std::optional<std::int32_t> firstCellPosition,
                            const RomImage& rom, std::optional<SheetPaletteHover> palette,
                            std::optional<BlockUsageHover> usage) {
    QString text = QStringLiteral("Block ") + Hex(std::uint32_t(block), 2);
    if (palette) {
        const std::int64_t at = palette->attributePosition;
        text += QStringLiteral(", palette %1").arg(palette->palette);
        // The attribute's value is shown only when its position lies in the image; otherwise there
        // is no byte in the file for it to stand for.
        text += at >= 0 && std::uint64_t(at) < rom.size()
                    ? QStringLiteral(" (attribute ") + Hex(palette->attribute, 2) +
                          QStringLiteral(" at ") + RomPositionText(at, rom) + u')'
                    : QStringLiteral(" (attribute outside the file)");
    }
    const bool inside = firstCellPosition && *firstCellPosition >= 0 &&
                        std::uint64_t(*firstCellPosition) < rom.size();
    if (!inside)
        text += QStringLiteral(": first cell outside the file");
    else
        text += QStringLiteral(": first cell at ") + RomPositionText(*firstCellPosition, rom);
    if (usage)
        text += QStringLiteral(", ") + BlockUsageText(usage->uses, usage->rooms, usage->levels);
    return text;
}

QString RoomCellHoverText(std::int32_t room, int row, int column, int block, std::int64_t position,
                          const RomImage& rom, std::int32_t blockCount) {
    const QString cell =
        QStringLiteral("Room %1, row %2, column %3: ").arg(room).arg(row).arg(column);
    // A negative block number marks a cell without a block. It must be caught before the cast
    // below, which would turn -1 into $FFFFFFFF.
    if (block < 0 || position < 0 || std::uint64_t(position) >= rom.size())
        return cell + QStringLiteral("outside the file");
    QString text = cell + QStringLiteral("block ") + Hex(std::uint32_t(block), 2) +
                   QStringLiteral(" at ") + RomPositionText(position, rom);
    // Block numbers count from 0, so with 64 blocks $3F is the last that passes without the note
    // and $40 is the first to get it.
    if (block >= blockCount)
        text += QStringLiteral(", beyond the table's %1 %2")
                    .arg(blockCount)
                    .arg(blockCount == 1 ? QStringLiteral("block") : QStringLiteral("blocks"));
    return text;
}

QString BlockUseText(std::int32_t block, std::size_t use, std::size_t uses, std::int32_t room,
                     int row, int column, std::optional<std::int32_t> level) {
    const QString name = QStringLiteral("Block ") + Hex(std::uint32_t(block), 2);
    // This returns before the other arguments are looked at, so for an unused block their values
    // do not matter.
    if (uses == 0)
        return name + QStringLiteral(" is used in no room");
    // `use` is printed as given, so the caller counts it from 1 ("use 3 of 37"), unlike the room,
    // row and column, which count from 0.
    QString text = name + QStringLiteral(": use %1 of %2, ").arg(use).arg(uses);
    // The optional itself is tested, not its value, so level 0 is shown too.
    if (level)
        text += QStringLiteral("level %1, ").arg(*level);
    return text + QStringLiteral("room %1, row %2, column %3").arg(room).arg(row).arg(column);
}

QString BlockUsageText(std::uint32_t uses, std::uint32_t rooms, std::uint32_t levels) {
    // With no uses, the room and level counts are ignored.
    if (uses == 0)
        return QStringLiteral("unused");
    QString text = QStringLiteral("used %1 %2 in %3 %4")
                       .arg(uses)
                       .arg(uses == 1 ? QStringLiteral("time") : QStringLiteral("times"))
                       .arg(rooms)
                       .arg(rooms == 1 ? QStringLiteral("room") : QStringLiteral("rooms"));
    // A count of 0 leaves the level phrase out. One use in one room reads "used 1 time in 1 room",
    // and with a level count of 1 it goes on " of 1 level".
    if (levels > 0)
        text += QStringLiteral(" of %1 %2")
                    .arg(levels)
                    .arg(levels == 1 ? QStringLiteral("level") : QStringLiteral("levels"));
    return text;
}

} // namespace quelmo
