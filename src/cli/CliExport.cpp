// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli export: the block table, the rooms, nametables, palettes and Tiled maps.
#include "cli/CliCommands.h"

#include <memory>
#include <string>

#include <QDir>
#include <QFileInfo>

#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "cli/CliTiles.h"
#include "definitions/AtomicFile.h"
#include "definitions/Error.h"
#include "export/ExportFormats.h"
#include "export/ImageExport.h"
#include "export/Nametable.h"
#include "export/RoomExport.h"
#include "export/TableExport.h"
#include "export/TiledMap.h"

namespace quelmo {

namespace {

// The formats that write `subject`, as the help names them: "json|asm|c|bin".
std::string Formats(ExportSubject subject) {
    return ExportFormatNames(subject, "|", "|");
}

// `text` in lines of at most 78 columns, the first after `first` and the
// others after as many spaces.
std::string Wrapped(const std::string& first, const std::string& text) {
    constexpr std::size_t kWidth = 78;
    std::string out = first;
    std::size_t column = first.size();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::size_t length = end - at;
        if (column > first.size() && column + 1 + length > kWidth) {
            out += "\n" + std::string(first.size(), ' ');
            column = first.size();
        } else if (column > first.size()) {
            out += ' ';
            ++column;
        }
        out.append(text, at, length);
        column += length;
        at = end + 1;
    }
    return out + "\n";
}

} // namespace

std::string ExportHelp() {
    return "Usage: quelmo-cli export DEF ROM --format " + Formats(ExportSubject::BlocksOrRooms) +
           " [--rooms] [--level N]\n"
           "                         [-o OUT]\n"
           "       quelmo-cli export DEF ROM --format asm|c|bin --as-stored [--decimal]\n"
           "                         [--level N] [-o OUT]\n"
           "       quelmo-cli export DEF ROM --format " +
           Formats(ExportSubject::Nametable) +
           " [--room N] [--level N] [-o OUT]\n"
           "       quelmo-cli export DEF ROM --format " +
           Formats(ExportSubject::Palettes) +
           " [--level N] [-o OUT]\n"
           "       quelmo-cli export DEF ROM --rooms --format " +
           Formats(ExportSubject::RoomMap) +
           " [--columns C]\n"
           "                         [--level N] [-o OUT]\n"
           "       quelmo-cli export DEF ROM --tiles --format " +
           Formats(ExportSubject::Tiles) +
           " [--palette-number K]\n"
           "                         [--indexed] [--level N] [-o OUT]\n"
           "\n"
           "Writes the cells of every block of the table, row by row; with --rooms, the\n"
           "cells of every room instead.\n"
           "\n"
           "tmx writes the level's rooms as one map of Tiled, C rooms to a row (all in\n"
           "one row without --columns), with one tile layer whose tile ids are block + 1;\n"
           "its tileset, the block sheet in the blocks' palettes, is written beside OUT\n"
           "as OUT's name with -blocks.png. csv writes the same grid as Tiled's CSV\n"
           "export does: block numbers, one line per map row. A cell naming a block\n"
           "beyond the table is written as it is, and counted in a note.\n"
           "\n"
           "--tiles writes the tiles of the level's pattern table, as many as its pieces\n"
           "place (at most 256): chr their bytes, 16 a tile; png a picture 128 pixels\n"
           "wide, 16 tiles to a row, in the pattern table's colours (game palette K with\n"
           "--palette-number, else 0, when the definition gives game palettes). Bytes\n"
           "of a tile outside the file are written as 0, and counted in a note.\n"
           "\n"
           "Options:\n" +
           Wrapped("  --format FORMAT   ", ExportFormatHelp()) +
           "  --rooms           the rooms rather than the blocks\n"
           "  --columns C       with " +
           ExportFormatNames(ExportSubject::RoomMap, ", ", " and ") +
           ": rooms to a row of the map\n"
           "  --room N          with " +
           Formats(ExportSubject::Nametable) +
           ": room N (from 0) as the screen shows it\n"
           "  --as-stored       the table's bytes as the ROM holds them, cells and\n"
           "                    attribute bytes in their order, from the lowest to the\n"
           "                    highest position they take (bytes between are written\n"
           "                    as they are)\n"
           "  --decimal         c numbers in decimal\n"
           "  --tiles           the pattern table's tiles (--format " +
           ExportFormatNames(ExportSubject::Tiles, " or ", " or ") +
           ")\n"
           "  --palette-number K\n"
           "                    with --tiles --format png: game palette K (0-3)\n"
           "  --indexed         with --tiles --format png: an indexed PNG whose pixels\n"
           "                    are the tiles' values 0-3\n"
           "  --level N         the level to export (definitions with levels; default 0)\n"
           "  -o, --output OUT  the file to write; standard output without it\n"
           "  -h, --help        show this help\n"
           "  -v, --version     show the version\n";
}

namespace {

// export --format nam|pal: the blocks or a room as a nametable, or the
// game's palettes.
std::string ScreenExport(ExportSubject subject, const QCommandLineParser& parser,
                         const QuelmoDocument& document) {
    const std::optional<BlockAttributes> attributes = TableAttributes(document);
    const TSADataFileStr& def = document.TSADataFile();
    if (subject == ExportSubject::Palettes)
        return PaletteFileBytes(
            ReadBackgroundPalettes(document.RomData(), RequireGamePalettes(document)));
    CheckNametableShape(def.TSADataHeight, def.TSADataWidth);
    if (!parser.isSet(QStringLiteral("room"))) {
        TellBlocksLeftOut(NametablePlaces(def.TSADataHeight, def.TSADataWidth),
                          document.TSABlocks().size(), "are left out.");
        return BlocksNametable(document.TSABlocks(), attributes ? &*attributes : nullptr);
    }
    const std::int32_t room = WholeNumberOption(parser, QStringLiteral("room"));
    RequireRooms(document);
    if (room < 0 || room >= document.RoomCount())
        Usage("--room " + std::to_string(room) +
              (document.RoomCount() == 0 ? std::string(": the definition has no rooms.")
                                         : ": the table's rooms are 0 to " +
                                               std::to_string(document.RoomCount() - 1) + "."));
    std::size_t unnamed = 0;
    std::string nametable =
        RoomNametable(document.RoomCells(room), document.RoomWidth(), document.RoomHeight(),
                      document.TSABlocks(), attributes ? &*attributes : nullptr, unnamed);
    if (unnamed && Notes())
        *Notes() << kProgram << ": " << unnamed << (unnamed == 1 ? " cell" : " cells")
                 << " of room " << room
                 << " name no block of the table (or lie outside the file); they are tile 0.\n";
    return nametable;
}

// The file beside a TMX map that holds its tileset: "level.tmx" ->
// "level-blocks.png".
QString TilesetFileOf(const QString& map) {
    const QFileInfo info(map);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-blocks.png"));
}

// export --rooms --format tmx|csv: the level's rooms as one map of Tiled.
int ExportRoomMap(MapFormat format, const QCommandLineParser& parser,
                  const QuelmoDocument& document, std::ostream& out) {
    RequireRooms(document);
    const QString output = parser.value(QStringLiteral("output"));
    const QString sheetFile = format == MapFormat::Tmx ? TilesetFileOf(output) : QString();
    RefuseInputAsOutput(sheetFile, document);
    const RoomMapFiles files = MakeRoomMapFiles(
        format, document.RomData(), *document.Rooms(), MapColumns(parser), document.TSABlocks(),
        document.BlockStrips(),
        [&](std::size_t b) { return document.BlockPalettes(std::int32_t(b)); },
        QFileInfo(sheetFile).fileName().toStdString());
    if (files.cellsBeyond && Notes())
        *Notes() << kProgram << ": " << files.cellsBeyond
                 << (files.cellsBeyond == 1 ? " cell names" : " cells name")
                 << " a block beyond the table's " << document.BlockCount()
                 << "; the map holds them as they are.\n";
    if (format == MapFormat::Tmx)
        WriteExportFile(sheetFile, std::string_view(files.tileset.constData(),
                                                    std::size_t(files.tileset.size())));
    if (output.isEmpty())
        out.write(files.map.data(), std::streamsize(files.map.size()));
    else
        WriteExportFile(output, files.map);
    return kExitOk;
}

} // namespace

int Export(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    if (!parser.isSet(QStringLiteral("format")))
        Usage("expected --format " + ExportFormatChoices() + ".");
    const QString name = parser.value(QStringLiteral("format"));
    const ExportFormatRow* row = ExportFormatNamed(name.toStdString());
    if (!row)
        Usage("--format must be " + ExportFormatChoices() + ", not '" + name.toStdString() + "'.");
    const bool tiles = parser.isSet(QStringLiteral("tiles"));
    if (tiles != (row->subject == ExportSubject::Tiles))
        Usage(tiles ? "--tiles is for --format " + Formats(ExportSubject::Tiles) + "."
                    : "--format " + name.toStdString() + " writes the tiles: add --tiles.");
    if (tiles)
        return ExportTiles(*row, parser, files, out);
    for (const char* option : {"palette-number", "indexed"})
        if (parser.isSet(QString::fromLatin1(option)))
            Usage(std::string("--") + option + " is for --tiles --format png.");
    const std::optional<TableFormat> format = row->table;
    const std::optional<MapFormat> mapFormat = row->map;
    const bool screen =
        row->subject == ExportSubject::Nametable || row->subject == ExportSubject::Palettes;
    if (mapFormat && !parser.isSet(QStringLiteral("rooms")))
        Usage("--format " + name.toStdString() + " writes the rooms: add --rooms.");
    if (mapFormat == MapFormat::Tmx && !parser.isSet(QStringLiteral("output")))
        Usage("--format tmx needs -o OUT.tmx: the map's tileset is written beside it.");
    if (!mapFormat && parser.isSet(QStringLiteral("columns")))
        Usage("--columns is for --format " +
              ExportFormatNames(ExportSubject::RoomMap, ", ", " and ") + ".");
    if (parser.isSet(QStringLiteral("room")) && row->subject != ExportSubject::Nametable)
        Usage("--room N is for --format " + Formats(ExportSubject::Nametable) +
              "; --rooms exports every room.");
    if (screen && parser.isSet(QStringLiteral("rooms")))
        Usage("--rooms is for " + ExportFormatNames(ExportSubject::BlocksOrRooms, ", ", " and ") +
              "; --format " + Formats(ExportSubject::Nametable) +
              " writes one room with --room N.");
    const TableTextOptions options{parser.isSet(QStringLiteral("as-stored")),
                                   parser.isSet(QStringLiteral("decimal"))};
    const bool ofTheTable = format && !parser.isSet(QStringLiteral("rooms"));
    if (options.asStored && (!ofTheTable || format == TableFormat::Json))
        Usage("--as-stored is for the block table in asm, c or bin.");
    if (options.decimal && (!ofTheTable || format != TableFormat::C))
        Usage("--decimal is for the block table in c.");

    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    if (parser.isSet(QStringLiteral("output")))
        RefuseInputAsOutput(parser.value(QStringLiteral("output")), *document);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    if (mapFormat)
        return ExportRoomMap(*mapFormat, parser, *document, out);
    const bool toFile = parser.isSet(QStringLiteral("output"));
    std::string text;
    if (screen) {
        text = ScreenExport(row->subject, parser, *document);
    } else if (parser.isSet(QStringLiteral("rooms"))) {
        RequireRooms(*document);
        // Rooms can run to many megabytes: they go out as they are made, to
        // standard output or into the file's replacement.
        const auto write = [&](const ContentSink& sink) {
            WriteRoomsText(sink, *format, document->TSADataFile(), document->CurrentLevel(),
                           *document->Rooms(), document->RomData());
        };
        if (toFile)
            ReplaceFileAsWritten(parser.value(QStringLiteral("output")), write);
        else
            write([&](std::string_view part) {
                out.write(part.data(), std::streamsize(part.size()));
            });
        return kExitOk;
    } else {
        text = TableText(*format, document->TSADataFile(), document->CurrentLevel(),
                         document->TSABlocks(), document->RomData(), options);
    }
    if (toFile)
        WriteExportFile(parser.value(QStringLiteral("output")), text);
    else
        out.write(text.data(), std::streamsize(text.size()));
    return kExitOk;
}

} // namespace quelmo
