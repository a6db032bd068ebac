// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTiles.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "export/ImageExport.h"
#include "export/TableImport.h"
#include "export/TileClipboard.h"
#include "nes/PatternStrip.h"
#include "rom/Attributes.h"
#include "rom/TileBytes.h"

namespace quelmo {

namespace {

// Carries the pattern table's tiles out of the ROM as CHR bytes or a PNG picture, and back into
// it. Both directions check their options, open the document, go to the level and build the same
// slot map, so tile N of a file is slot N of the table. For a PNG both also take their colours
// from TableColours. Applying works on a copy of the ROM image and hands the changed tiles to the
// document only when every check has passed, so a refused file leaves the ROM as it was.
constexpr int kTableColumns = 16; // 128 pixels

std::string SlotName(int slot) {
    return "$" + HexText(std::uint32_t(slot));
}

// The game palette --palette-number names (default 0), checked.
int PaletteNumber(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("palette-number")))
        return 0;
    const int number = WholeNumberOption(parser, QStringLiteral("palette-number"));
    if (number < 0 || number > 3)
        Usage("--palette-number must be 0, 1, 2 or 3, not " + std::to_string(number) + ".");
    return number;
}

// The colours the pattern table shows in: game palette `number` when the
// table has game palettes, else the definition's four.
TileColourSet TableColours(const QuelmoDocument& document, int number) {
    const TSADataFileStr& def = document.TSADataFile();
    const std::optional<std::int64_t> position =
        BackgroundPalettePosition(def, document.CurrentLevel());
    // `number` has no effect here, as there are no game palettes to choose from.
    if (!position)
        return TileColours(def, document.NESPalette());
    return GamePaletteColours(ReadBackgroundPalettes(document.RomData(), *position), number,
                              document.NESPalette());
}

// The first two values of one colour, which a picture cannot tell apart.
std::optional<std::pair<int, int>> SameColours(const TileColourSet& colours) {
    // Pairs are tried in the order 0-1, 0-2, 0-3, 1-2, 1-3, 2-3, so the lower value comes first in
    // the result. The mask drops the top byte: colours that differ only there count as the same.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if ((colours[std::size_t(a)] & 0xFFFFFFu) == (colours[std::size_t(b)] & 0xFFFFFFu))
                return std::pair{a, b};
    return std::nullopt;
}

// The map is made for the current level, so GoToLevel must come before it. Given the ROM's size,
// it can tell which slots lie outside the file. Callers may count on at least one slot.
PatternTileMap TileMapOf(const QuelmoDocument& document) {
    PatternTileMap map(CurrentPatternPieces(document.TSADataFile(), document.CurrentLevel()),
                       std::int64_t(document.RomData().size()));
    if (map.SlotCount() == 0)
        throw QuelmoError("The definition places no tiles in the pattern table.");
    return map;
}

} // namespace

// The result goes to --output or, without it, to `out`. Notes use their own stream, so they do not
// mix with the tile bytes.
int ExportTiles(const ExportFormatRow& format, const QCommandLineParser& parser,
                const QStringList& files, std::ostream& out) {
    const bool png = format.name == "png";
    // Options that belong to the other exports are refused rather than silently ignored, and
    // before any file is opened.
    for (const char* option : {"rooms", "room", "as-stored", "decimal", "columns"})
        if (parser.isSet(QString::fromLatin1(option)))
            Usage(std::string("--") + option + " is not for --tiles.");
    if (!png &&
        (parser.isSet(QStringLiteral("palette-number")) || parser.isSet(QStringLiteral("indexed"))))
        Usage("--palette-number and --indexed are for --tiles --format png.");
    const int number = PaletteNumber(parser);

    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    if (parser.isSet(QStringLiteral("output")))
        RefuseInputAsOutput(parser.value(QStringLiteral("output")), *document);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    const PatternTileMap map = TileMapOf(*document);
    int outside = 0;
    for (int slot = 0; slot < map.SlotCount(); ++slot)
        outside += map.StateOf(slot) == SlotBytes::OutsideFile ? 1 : 0;
    if (outside && Notes())
        *Notes() << kProgram << ": " << outside << (outside == 1 ? " tile lies" : " tiles lie")
                 << " outside the ROM file; bytes beyond it are written as 0.\n";

    // The CHR bytes are made for either format. A PNG is then drawn from these same bytes, so the
    // two formats hold the same tiles.
    std::string bytes =
        PatternTableBytes(document->RomData(),
                          CurrentPatternPieces(document->TSADataFile(), document->CurrentLevel()));
    if (png) {
        const TileColourSet colours = TableColours(*document, number);
        const bool indexed = parser.isSet(QStringLiteral("indexed"));
        // If values 1 and 3 share a colour, a pixel of value 3 would come back as 1. The export
        // still goes ahead, as the picture may only be meant for viewing.
        if (const std::optional<std::pair<int, int>> same = SameColours(colours);
            same && !indexed && Notes())
            *Notes() << kProgram << ": values " << same->first << " and " << same->second
                     << " of the tiles have the same colour, so apply --tiles would read both as "
                     << same->first << "; --indexed keeps them apart.\n";
        const QByteArray picture =
            TilesPng(TilesFromChrBytes(bytes), kTableColumns, colours, indexed);
        bytes.assign(picture.constData(), std::size_t(picture.size()));
    }
    // `bytes` is complete by now, so an error while making the picture leaves no partial output.
    if (parser.isSet(QStringLiteral("output")))
        WriteExportFile(parser.value(QStringLiteral("output")), bytes);
    else
        out.write(bytes.data(), std::streamsize(bytes.size()));
    return kExitOk;
}

// Decodes the file into tiles, writes those that differ into a copy of the image, reads the copy
// back to find slots in conflict, and only then changes the document and saves the ROM.
int ApplyTiles(const QCommandLineParser& parser, const QStringList& files) {
    for (const char* option : {"blocks", "palettes", "rooms", "columns", "layer", "keep-empty"})
        if (parser.isSet(QString::fromLatin1(option)))
            Usage(std::string("--tiles is applied alone: give --") + option +
                  " in a run of its own.");
    if (files.size() != 2)
        Usage("--tiles takes the place of TABLE.json: apply DEF ROM --tiles FILE.chr.");
    const QString file = parser.value(QStringLiteral("tiles"));
    const std::string name = file.toStdString();
    // The file's extension alone decides how it is read, in upper or lower case.
    const bool png = file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    if (!png && !file.endsWith(QStringLiteral(".chr"), Qt::CaseInsensitive))
        Usage("--tiles needs a .chr or .png file, not '" + name + "'.");
    if (!png && parser.isSet(QStringLiteral("palette-number")))
        Usage("--palette-number is for --tiles FILE.png.");
    const int number = PaletteNumber(parser);

    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    const PatternTileMap map = TileMapOf(*document);
    const std::string bytes = ReadTableFile(file);
    std::vector<TileBytes> tiles;
    // The picture's pixels are turned into tile values with the table's own colours, so
    // --palette-number should name the palette the picture was exported in.
    if (png) {
        TileSheet sheet = TilesFromPng(QByteArray(bytes.data(), qsizetype(bytes.size())),
                                       TableColours(*document, number));
        // A tile's place in the list is its slot, so a picture of another width would put the
        // tiles after its first row into the wrong slots.
        if (sheet.columns != kTableColumns)
            throw QuelmoError(name + " is " + std::to_string(sheet.columns * kTileSide) +
                              " pixels wide; the pattern table's picture is 128.");
        tiles = std::move(sheet.tiles);
    } else {
        tiles = TilesFromChrBytes(bytes);
    }

    // Tiles past the table's slots may only be the blank fill of a
    // picture's last row.
    for (std::size_t t = std::size_t(map.SlotCount()); t < tiles.size(); ++t)
        if (tiles[t] != TileBytes{})
            throw QuelmoError(name + " holds " + std::to_string(tiles.size()) +
                              " tiles; the pattern table has " + std::to_string(map.SlotCount()) +
                              ", and tile " + SlotName(int(t)) + " is not blank.");
    // With 250 slots, a picture of 256 tiles loses its last 6, which are blank by now. A shorter
    // file is not filled up: the slots past its end keep their bytes.
    tiles.resize(std::min(tiles.size(), std::size_t(map.SlotCount())));

    // Every tile is written into a copy of the image in slot order; slots
    // that share bytes must then read what the file gives each of them.
    std::vector<std::uint8_t> image(document->RomData().begin(), document->RomData().end());
    // Holds positions in the image, not slots.
    std::vector<std::int32_t> changed;
    for (int slot = 0; slot < int(tiles.size()); ++slot) {
        const std::optional<std::int32_t> position = map.PositionOf(slot);
        // The comparison is with the copy as patched so far, so a second slot on the same bytes
        // with the same pixels is skipped and its position is listed once. A tile outside the file
        // also passes as long as it equals what is read there.
        if (!position || ReadTileBytes(image, *position) == tiles[std::size_t(slot)])
            continue;
        // Must come before the copy below, which writes a whole tile at the position without
        // checking any bounds.
        if (map.StateOf(slot) != SlotBytes::InFile)
            throw QuelmoError("Tile " + SlotName(slot) + " lies outside the ROM file (at $" +
                              HexText(std::uint32_t(*position), 4) + "), so " + name +
                              " cannot change it.");
        std::copy(tiles[std::size_t(slot)].begin(), tiles[std::size_t(slot)].end(),
                  image.begin() + *position);
        changed.push_back(*position);
    }
    // If slots 5 and 9 share bytes and the file gives them different pixels, the first pass writes
    // 5 and then 9 over it. Reading back, slot 5 no longer holds its own tile, and the file is
    // refused.
    for (int slot = 0; slot < int(tiles.size()); ++slot) {
        const std::optional<std::int32_t> position = map.PositionOf(slot);
        if (!position || ReadTileBytes(image, *position) == tiles[std::size_t(slot)])
            continue;
        const std::vector<int> sharing = map.SlotsSharingBytes(slot);
        // Looks from the end of the list for another slot that the file has a tile for; when there
        // is none, the message names the slot itself twice.
        const auto other = std::find_if(sharing.rbegin(), sharing.rend(),
                                        [&](int s) { return s != slot && s < int(tiles.size()); });
        throw QuelmoError("Tiles " + SlotName(slot) + " and " +
                          SlotName(other == sharing.rend() ? slot : *other) +
                          " are the same bytes of the ROM, but " + name +
                          " gives them different pixels.");
    }

    std::vector<QuelmoDocument::BytesAt> runs;
    // Each span points into `image`, which must therefore be neither resized nor destroyed before
    // SetImageBytes is done.
    for (const std::int32_t position : changed)
        runs.push_back({position, std::span<const std::uint8_t>(image.data() + position,
                                                                std::size_t(kBytesPerTile))});
    document->SetImageBytes(runs, ImageData::Any);
    // Saves over the ROM that was opened. The call is made even when no tile differed and `runs`
    // is empty.
    document->OverwriteRom();
    return kExitOk;
}

} // namespace quelmo
