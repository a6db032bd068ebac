// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli apply: json tables, nametables, palette files and Tiled maps written into the ROM.
#include "cli/CliCommands.h"

#include <memory>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "cli/CliTiles.h"
#include "definitions/Error.h"
#include "export/Nametable.h"
#include "export/RoomExport.h"
#include "export/TableImport.h"
#include "export/TiledMap.h"

namespace quelmo {

// Writes edited data back into a ROM through a QuelmoDocument. Apply sorts out which options may
// stand together, then hands over to ApplyTiles, ApplyRoomMap or ApplyScreenFiles, or handles a
// json table itself. Apart from ApplyTiles, whose steps are its own, the routes share one order:
// open the document, go to the level, read and check the input, replace the parts in the document,
// and call OverwriteRom last. An exception on the way therefore skips the write.
std::string ApplyHelp() {
    return "Usage: quelmo-cli apply DEF ROM TABLE.json [--level N]\n"
           "       quelmo-cli apply DEF ROM [--blocks FILE.nam] [--palettes FILE.pal]\n"
           "                        [--level N]\n"
           "       quelmo-cli apply DEF ROM --rooms FILE.tmx|FILE.csv [--columns C]\n"
           "                        [--layer NAME] [--keep-empty] [--level N]\n"
           "       quelmo-cli apply DEF ROM --tiles FILE.chr|FILE.png [--palette-number K]\n"
           "                        [--level N]\n"
           "\n"
           "Writes the \"cells\" of a json export into the blocks, writes the table back\n"
           "into the ROM image as the editor does, and saves ROM in place. A table whose\n"
           "block count or block shape differs from the definition's is refused, and ROM\n"
           "is left as it was. Each block's \"attribute\" and the \"backgroundPalettes\",\n"
           "when given, go to the game's palettes. The \"rooms\" of a json export of the\n"
           "rooms are written the same way, checked against the definition's room count\n"
           "and shape. A table may hold blocks and rooms: its \"width\" and \"height\" are\n"
           "then the blocks', and \"roomWidth\" and \"roomHeight\" the rooms'.\n"
           "\n"
           "--blocks reads block k from the k-th block place of a nametable (1,024 bytes,\n"
           "or 960 without attributes), as export --format nam writes it, with the\n"
           "palettes of its attribute bytes when the table has attributes; the table's\n"
           "block count decides how many places are read. --palettes reads the four\n"
           "background palettes from a .pal file (16 bytes, or 32 with the sprites').\n"
           "\n"
           "--rooms writes a map of Tiled into the level's rooms, laid out as export\n"
           "--format tmx or csv lays them: a TMX map's first tile layer (or the one\n"
           "--layer names), its tile ids those of its first tileset, in csv or base64\n"
           "(uncompressed, zlib or gzip); or a CSV file of block numbers. A map of\n"
           "another shape, a flipped tile, a cell naming no block 0 to 255, and an empty\n"
           "cell are refused, naming the cell, and ROM is left as it was.\n"
           "\n"
           "--tiles writes tiles into the level's pattern table, from slot 0, at the\n"
           "positions its pieces read them from, as export --tiles writes them: a CHR\n"
           "file (16 bytes a tile) or a PNG picture 128 pixels wide. The picture's\n"
           "pixels must be the pattern table's four colours (game palette K with\n"
           "--palette-number), or, in an indexed PNG, palette indices 0 to 3; the first\n"
           "pixel that is neither is named. A tile that the pieces place in two slots\n"
           "changes in both, and is refused when the file gives the two different\n"
           "pixels; so are a change to a tile outside the file and tiles beyond the\n"
           "table's that are not blank. ROM is then left as it was.\n"
           "\n"
           "Options:\n"
           "  --blocks FILE.nam     the blocks from a nametable\n"
           "  --palettes FILE.pal   the game's background palettes\n"
           "  --rooms FILE          a .tmx or .csv map to write into the rooms\n"
           "  --columns C           rooms to a row of the map (default: all in one row)\n"
           "  --layer NAME          the tile layer to read (default: the first)\n"
           "  --keep-empty          leave the room cells of empty map cells as they are\n"
           "  --tiles FILE          a .chr or .png file of tiles for the pattern table\n"
           "  --palette-number K    with --tiles FILE.png: game palette K (0-3) (default 0)\n"
           "  --level N             the level to write (default: the table's \"level\", else\n"
           "                        0)\n"
           "  -h, --help            show this help\n"
           "  -v, --version         show the version\n";
}

namespace {

// apply --blocks FILE.nam and --palettes FILE.pal. Both files are read and
// checked before anything changes.
int ApplyScreenFiles(const QCommandLineParser& parser, const QStringList& files) {
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    const TSADataFileStr& def = document->TSADataFile();
    // Comes before the blocks, attributes and palettes are asked for, since these are taken from
    // the document at its current level.
    GoToLevel(*document, ChooseLevel(def, parser));
    // Stays empty without --palettes, which is how ReplaceGamePalettes below is told that no
    // palettes were given.
    std::optional<BackgroundPalettes> palettes;
    if (parser.isSet(QStringLiteral("palettes"))) {
        RequireGamePalettes(*document);
        palettes = ReadPaletteFile(ReadTableFile(parser.value(QStringLiteral("palettes"))));
    }
    std::vector<std::optional<std::uint8_t>> attributeBytes;
    if (parser.isSet(QStringLiteral("blocks"))) {
        const std::string nametable = ReadTableFile(parser.value(QStringLiteral("blocks")));
        CheckNametableSize(nametable.size());
        CheckNametableShape(def.TSADataHeight, def.TSADataWidth);
        // A copy of the whole table. ReadNametableBlocks overwrites the blocks the file has places
        // for, and the others go back through ReplaceBlocks with the values they had.
        BlockTable blocks = document->TSABlocks();
        std::optional<BlockAttributes> attributes = TableAttributes(*document);
        // A null pointer tells the reader that the table has no attributes to fill. The result is
        // the number of blocks read, which can be less than the table's.
        const std::size_t read =
            ReadNametableBlocks(nametable, blocks, attributes ? &*attributes : nullptr);
        TellBlocksLeftOut(read, blocks.size(), "are left as they are.");
        // A 960-byte file brings no attribute bytes, so none are passed on. Otherwise just the
        // first `read` entries are: with 240 blocks read of 256, the last 16 get no entry.
        if (attributes && nametable.size() == kNametableBytes)
            attributeBytes.assign(attributes->bytes.begin(), attributes->bytes.begin() + read);
        // The move empties `blocks`, so its size has to be taken before this, as the note about
        // left-out blocks does.
        document->ReplaceBlocks(std::move(blocks));
    }
    // Skipped when there is nothing to set, as with --blocks alone on a table without attributes.
    // Either argument may be empty while the other is given.
    if (!attributeBytes.empty() || palettes)
        document->ReplaceGamePalettes(attributeBytes, palettes);
    document->OverwriteRom();
    return kExitOk;
}

// apply --rooms FILE.tmx|FILE.csv: a map of Tiled into the level's rooms,
// read and checked whole before anything changes.
int ApplyRoomMap(const QCommandLineParser& parser, const QStringList& files) {
    const QString file = parser.value(QStringLiteral("rooms"));
    // The format comes from the file's name alone and is settled before the document is opened, so
    // a wrong ending is reported as a usage error first.
    const std::optional<MapFormat> format = MapFormatOfName(file.toStdString());
    if (!format)
        Usage("--rooms needs a .tmx or .csv file, not '" + file.toStdString() + "'.");
    MapReadOptions options;
    options.columns = MapColumns(parser);
    options.layer = parser.value(QStringLiteral("layer")).toStdString();
    options.keepEmpty = parser.isSet(QStringLiteral("keep-empty"));
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    // Has to come before `*document->Rooms()` below, which needs rooms to be there.
    RequireRooms(*document);
    const std::string bytes = ReadTableFile(file);
    std::vector<RoomCellValues> rooms;
    try {
        rooms = ReadRoomMap(*format, bytes, document->RomData(), *document->Rooms(), options);
    } catch (const EmptyMapCellError& e) {
        throw QuelmoError(std::string(e.what()) +
                          " With --keep-empty, empty cells are left as they are.");
    }
    document->ReplaceRooms(rooms);
    document->OverwriteRom();
    return kExitOk;
}

} // namespace

int Apply(const QCommandLineParser& parser, const QStringList& files, std::ostream&) {
    // Taken first, so the option checks below do not apply to --tiles; past this point
    // --palette-number can only be misplaced.
    if (parser.isSet(QStringLiteral("tiles")))
        return ApplyTiles(parser, files);
    if (parser.isSet(QStringLiteral("palette-number")))
        Usage("--palette-number is for --tiles FILE.png.");
    const bool map = parser.isSet(QStringLiteral("rooms"));
    // These options only shape how a map is read. Without --rooms they would be ignored silently,
    // so they are refused by name.
    for (const char* option : {"columns", "layer", "keep-empty"})
        if (!map && parser.isSet(QString::fromLatin1(option)))
            Usage(std::string("--") + option + " is for --rooms FILE.tmx or FILE.csv.");
    if (map) {
        if (parser.isSet(QStringLiteral("blocks")) || parser.isSet(QStringLiteral("palettes")))
            Usage("--rooms is applied alone: give --blocks and --palettes in a run of their own.");
        if (files.size() != 2)
            Usage("--rooms takes the place of TABLE.json: apply DEF ROM --rooms FILE.tmx.");
        return ApplyRoomMap(parser, files);
    }
    const bool screen =
        parser.isSet(QStringLiteral("blocks")) || parser.isSet(QStringLiteral("palettes"));
    // Two files must go with --blocks or --palettes, and a third with neither. Both mismatches
    // fail: `screen` with three files, and a json run with two. The read of files[2] below relies
    // on this, along with the file count that RunCommand checked.
    if (screen != (files.size() == 2))
        Usage(screen ? "--blocks and --palettes take the place of TABLE.json: apply DEF ROM "
                       "--blocks FILE.nam."
                     : "expected DEF ROM TABLE.json, got 2 file names.");
    if (screen)
        return ApplyScreenFiles(parser, files);
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    const TSADataFileStr& def = document->TSADataFile();
    ChooseLevel(def, parser); // a bad --level is refused before the table is read
    // Kept in a variable of its own to the end of the function, because the readers go back to
    // this text through `table`.
    const std::string json = ReadTableFile(files[2]);
    // Checked and outlined once; the readers below decode from the text itself.
    const TableJson table(json);
    std::optional<std::int32_t> named;
    // The table's own level is looked at only when --level is absent, so --level wins. A table
    // exported from level 2 goes to level 2 by default, and to level 1 with --level 1.
    if (LevelsInUse(def) && !parser.isSet(QStringLiteral("level")))
        named = TableJsonLevel(table);
    // The level's table as the editor loads it, so its counts are refused alike.
    GoToLevel(*document, ChooseLevel(def, parser, named));
    // A table of rooms alone leaves the blocks; one of blocks alone, the rooms.
    const TableJsonParts parts = TableJsonHolds(table);
    const bool rooms = parts.rooms;
    // The room count is checked before the blocks are replaced, so a table with the wrong number
    // of rooms is refused early.
    if (rooms) {
        RequireRooms(*document);
        CheckRoomsJsonCount(table, *document->Rooms());
    }
    // A table with neither part also goes this way, leaving it to ReadTableJson to judge. Only one
    // with rooms and no blocks skips it.
    if (!rooms || parts.blocks) {
        document->ReplaceBlocks(ReadTableJson(table, def.TSADataHeight, def.TSADataWidth,
                                              std::int64_t(document->TSABlocks().size())));
        // Read only along with the blocks; palettes in a table of rooms alone are not applied.
        const TableGamePalettes game = ReadTableGamePalettes(table);
        document->ReplaceGamePalettes(game.attributes, game.palettes);
    }
    // The rooms' cells are decoded only now, after the blocks were replaced in the document. A bad
    // cell still leaves the file alone, since OverwriteRom has not run.
    if (rooms)
        document->ReplaceRooms(ReadRoomsJson(table, *document->Rooms()));
    // Read and written in one go: there is no one else's change to keep.
    document->OverwriteRom();
    return kExitOk;
}

} // namespace quelmo
