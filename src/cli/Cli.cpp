// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Cli.h"

#include <array>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "check/DefinitionCheck.h"
#include "definitions/AtomicFile.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "editor/QuelmoDocument.h"
#include "export/ImageExport.h"
#include "export/Nametable.h"
#include "export/RoomExport.h"
#include "export/TableExport.h"
#include "export/TableImport.h"
#include "export/TiledMap.h"
#include "nes/PatternStrip.h"
#include "patch/Patch.h"
#include "render/BlockSheet.h"
#include "render/Captions.h"
#include "render/HoverText.h"
#include "render/RoomImage.h"
#include "rom/Crc32.h"
#include "rom/FindBytes.h"
#include "rom/INesHeader.h"
#include "rom/RomImage.h"

namespace quelmo {

namespace {

const char* const kProgram = "quelmo-cli";

// --- Help texts ------------------------------------------------------------------

const char* const kToolHelp =
    "Usage: quelmo-cli COMMAND [options]\n"
    "\n"
    "Checks, draws and exports the block (TSA) table that a Quelmo definition\n"
    "file describes in an NES ROM image, and writes edited tables back.\n"
    "\n"
    "Commands:\n"
    "  check DEF ROM [--json]                  list what the definition gets wrong\n"
    "  render DEF ROM --pattern-table OUT.png  draw the pattern table\n"
    "  render DEF ROM --blocks OUT.png         draw every block in a sheet\n"
    "  render DEF ROM --room N OUT.png         draw room N\n"
    "  render DEF ROM --rooms OUT.png          draw every room in a sheet\n"
    "  export DEF ROM --format json|asm|c|bin  write the block table (or, with\n"
    "                                          --rooms, the rooms)\n"
    "  export DEF ROM --format nam|pal         write the blocks (or, with --room N,\n"
    "                                          a room) as a nametable, or the\n"
    "                                          game's palettes\n"
    "  export DEF ROM --rooms --format tmx|csv write the rooms as a Tiled map\n"
    "  apply DEF ROM TABLE.json                write a json table into the ROM\n"
    "  apply DEF ROM --blocks FILE.nam         write a nametable's blocks (or, with\n"
    "                                          --palettes FILE.pal, the palettes)\n"
    "  apply DEF ROM --rooms FILE.tmx|FILE.csv write a Tiled map into the rooms\n"
    "  usage DEF ROM [--json]                  how often the rooms use each block\n"
    "  find ROM TEXT [--json]                  where the ROM holds these bytes\n"
    "  patch create ORIGINAL MODIFIED -o OUT.ips|OUT.bps\n"
    "                                          write the difference as a patch\n"
    "  patch apply ROM PATCH [-o OUT]          apply an IPS or BPS patch\n"
    "  patch info PATCH                        what a patch holds\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help; after a command, that command's help\n"
    "  -v, --version  show the version\n"
    "\n"
    "Exit status: 0 done, 1 check found errors, 2 failure.\n";

const char* const kCheckHelp =
    "Usage: quelmo-cli check DEF ROM [--json] [--write-crc]\n"
    "\n"
    "Lists what the definition DEF gets wrong about itself and the ROM image ROM,\n"
    "one finding a line: LEVEL:SEVERITY:CODE: sentence, where LEVEL is - when the\n"
    "finding concerns no level.\n"
    "\n"
    "Options:\n"
    "  --json         print {\"findings\": [...], \"header\": {...} or null}\n"
    "  --write-crc    first set RomCRC32 in DEF's [General] to the CRC-32 of ROM,\n"
    "                 changing nothing else in the file\n"
    "  -h, --help     show this help\n"
    "  -v, --version  show the version\n"
    "\n"
    "Exit status: 0 no errors (warnings allowed), 1 errors, 2 failure.\n";

const char* const kRenderHelp =
    "Usage: quelmo-cli render DEF ROM [--pattern-table OUT.png] [--blocks OUT.png]\n"
    "                         [--rooms OUT.png] [--columns C] [--level N]\n"
    "                         [--palette 0F,27,02,16] [--palette-number K] [--scale K]\n"
    "       quelmo-cli render DEF ROM --room N OUT.png [--level N] [--palette LIST]\n"
    "                         [--scale K]\n"
    "\n"
    "Draws what the editor shows, as PNG files.\n"
    "\n"
    "Options:\n"
    "  --pattern-table OUT.png  the 128x128 pattern table, without the selection frame\n"
    "  --blocks OUT.png         every block, left to right then top to bottom\n"
    "  --room N OUT.png         room N (from 0) as the room view shows it\n"
    "  --rooms OUT.png          every room, left to right then top to bottom\n"
    "  --columns C              blocks to a row of the block sheet (default 16), rooms\n"
    "                           to a row of the room sheet (default 4)\n"
    "  --level N                the level to draw (definitions with levels; default 0)\n"
    "  --palette LIST           four hex NES colour numbers instead of the definition's\n"
    "                           (and instead of the game's palettes)\n"
    "  --palette-number K       the game palette (0-3) of the pattern table (default 0)\n"
    "  --scale K                each pixel as K x K pixels (default 1)\n"
    "  -h, --help               show this help\n"
    "  -v, --version            show the version\n";

const char* const kExportHelp =
    "Usage: quelmo-cli export DEF ROM --format json|asm|c|bin [--rooms] [--level N]\n"
    "                         [-o OUT]\n"
    "       quelmo-cli export DEF ROM --format asm|c|bin --as-stored [--decimal]\n"
    "                         [--level N] [-o OUT]\n"
    "       quelmo-cli export DEF ROM --format nam [--room N] [--level N] [-o OUT]\n"
    "       quelmo-cli export DEF ROM --format pal [--level N] [-o OUT]\n"
    "       quelmo-cli export DEF ROM --rooms --format tmx|csv [--columns C]\n"
    "                         [--level N] [-o OUT]\n"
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
    "Options:\n"
    "  --format FORMAT   json (cells and ROM positions), asm (.byte lines), c (an\n"
    "                    array), bin (the bytes alone), nam (a 1,024-byte nametable\n"
    "                    holding the blocks left to right, 16 places of 2x2 tiles\n"
    "                    to a row, their palettes in the attribute bytes) or pal\n"
    "                    (the game's four background palettes, 16 bytes); with\n"
    "                    --rooms also tmx (a Tiled map, which needs -o) or csv\n"
    "  --rooms           the rooms rather than the blocks\n"
    "  --columns C       with tmx and csv: rooms to a row of the map\n"
    "  --room N          with nam: room N (from 0) as the screen shows it\n"
    "  --as-stored       the table's bytes as the ROM holds them, cells and\n"
    "                    attribute bytes in their order, from the lowest to the\n"
    "                    highest position they take (bytes between are written\n"
    "                    as they are)\n"
    "  --decimal         c numbers in decimal\n"
    "  --level N         the level to export (definitions with levels; default 0)\n"
    "  -o, --output OUT  the file to write; standard output without it\n"
    "  -h, --help        show this help\n"
    "  -v, --version     show the version\n";

const char* const kApplyHelp =
    "Usage: quelmo-cli apply DEF ROM TABLE.json [--level N]\n"
    "       quelmo-cli apply DEF ROM [--blocks FILE.nam] [--palettes FILE.pal]\n"
    "                        [--level N]\n"
    "       quelmo-cli apply DEF ROM --rooms FILE.tmx|FILE.csv [--columns C]\n"
    "                        [--layer NAME] [--keep-empty] [--level N]\n"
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
    "Options:\n"
    "  --blocks FILE.nam     the blocks from a nametable\n"
    "  --palettes FILE.pal   the game's background palettes\n"
    "  --rooms FILE          a .tmx or .csv map to write into the rooms\n"
    "  --columns C           rooms to a row of the map (default: all in one row)\n"
    "  --layer NAME          the tile layer to read (default: the first)\n"
    "  --keep-empty          leave the room cells of empty map cells as they are\n"
    "  --level N             the level to write (default: the table's \"level\", else\n"
    "                        0)\n"
    "  -h, --help            show this help\n"
    "  -v, --version         show the version\n";

const char* const kUsageHelp =
    "Usage: quelmo-cli usage DEF ROM [--json] [--level N]\n"
    "\n"
    "Prints, for every block of the table, how often the rooms use it and which\n"
    "rooms: \"$07: used 37 times in 6 rooms: 0, 1, 4, 5, 8, 9\" or \"$08: unused\".\n"
    "\n"
    "Options:\n"
    "  --json         print {\"level\":..,\"blocks\":[{\"block\":..,\"uses\":..,\"rooms\":[..]}]}\n"
    "  --level N      the level to count (definitions with levels; default 0)\n"
    "  -h, --help     show this help\n"
    "  -v, --version  show the version\n";

const char* const kFindHelp =
    "Usage: quelmo-cli find ROM TEXT [--json]\n"
    "\n"
    "Prints where the ROM holds the bytes TEXT writes: its file position, PRG\n"
    "offset and CPU address, \"ROM $2B51 (PRG $2B41, CPU $AB41)\", one line each.\n"
    "TEXT is hex bytes (\"00 0B 0B 03\"), .byte or .db lines, or a C array\n"
    "(\"{ 0, 11, 0x0B }\"), as pasted from the source; ?? matches any byte, and\n"
    "- reads TEXT from standard input. Exit status 1 when there is no match.\n"
    "\n"
    "Options:\n"
    "  --json         print {\"bytes\":..,\"count\":..,\"matches\":[{\"position\":..,\n"
    "                 \"prg\":..,\"cpu\":..}]}\n"
    "  -h, --help     show this help\n"
    "  -v, --version  show the version\n";

const char* const kPatchHelp =
    "Usage: quelmo-cli patch create ORIGINAL MODIFIED -o OUT.ips|OUT.bps\n"
    "       quelmo-cli patch apply ROM PATCH [-o OUT]\n"
    "       quelmo-cli patch info PATCH\n"
    "\n"
    "create writes what turns the file ORIGINAL into MODIFIED as an IPS or a BPS\n"
    "patch, as the name OUT ends. IPS reaches only the first 16 MiB.\n"
    "\n"
    "apply applies the IPS or BPS patch PATCH to ROM and saves ROM in place, or\n"
    "writes the result to OUT. A patch that is damaged, truncated, reaches outside\n"
    "either file, or (BPS) is for a ROM of another CRC-32 is refused, and nothing\n"
    "is written.\n"
    "\n"
    "info prints the format, the count of records (BPS: actions), the sizes and,\n"
    "for BPS, the three CRC-32s and the metadata.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the file to write\n"
    "  -h, --help        show this help\n"
    "  -v, --version     show the version\n"
    "\n"
    "Exit status: 0 done, 2 failure or refusal.\n";

// --- Failures --------------------------------------------------------------------

// A command line the tool cannot follow; the text names what is wrong, and
// `command` the command whose line it was, if any.
struct UsageError {
    std::string text;
    std::string command;
};

[[noreturn]] void Usage(const std::string& text) {
    throw UsageError{text, {}};
}

// --- The files -------------------------------------------------------------------

// Where notes that are not errors go: standard error, as RunCli is given it.
std::ostream* notes = nullptr;

// Says on standard error when a save that did not finish left a copy of the
// file beside it: the file may then be incomplete. The window offers to
// restore it; here the user is told where it is.
void TellKeptCopy(const QString& path) {
    const std::optional<QString> copy = FindKeptCopy(path);
    if (!copy || !notes)
        return;
    *notes << kProgram << ": a save of " << path.toStdString()
           << " did not finish; the file may be incomplete, and its content from before that "
              "save is in "
           << copy->toStdString() << " (open the file in Quelmo to restore it)\n";
}

// Opens both files as the window does, so that what it cannot open is
// refused alike: editing starts at level 0, in `palette` when given, else in
// the definition's colours. A definition file that does not exist would read
// as all defaults there; here it is an error, as it is surely a mistyped name.
std::unique_ptr<QuelmoDocument>
Open(const QString& definition, const QString& rom,
     const std::optional<std::array<std::uint8_t, 4>>& palette = std::nullopt) {
    if (!QFileInfo::exists(definition))
        RaiseCannotOpenFile(QFileInfo(definition).absoluteFilePath().toStdString());
    TellKeptCopy(QFileInfo(definition).absoluteFilePath());
    TellKeptCopy(QFileInfo(rom).absoluteFilePath());
    auto document = std::make_unique<QuelmoDocument>();
    document->OpenDefinition(QFileInfo(definition).absoluteFilePath());
    if (palette)
        document->SetPalette(*palette);
    document->OpenRom(QFileInfo(rom).absoluteFilePath());
    return document;
}

// The level to work on, with its blocks and its tiles as opening there gives
// them.
void GoToLevel(QuelmoDocument& document, std::int32_t level) {
    if (level != document.CurrentLevel())
        document.OpenLevel(level);
}

// The value of option `name` as a whole number; a usage error otherwise.
std::int32_t WholeNumberOption(const QCommandLineParser& parser, const QString& name) {
    const QString text = parser.value(name);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        Usage("--" + name.toStdString() + " needs a whole number, not '" + text.toStdString() +
              "'.");
    return value;
}

// The level to work on, checked against the definition: --level when given,
// else `fallback` (the level a table names), else 0. Without levels, 0.
std::int32_t ChooseLevel(const TSADataFileStr& def, const QCommandLineParser& parser,
                         std::optional<std::int32_t> fallback = std::nullopt) {
    if (!parser.isSet(QStringLiteral("level"))) {
        if (!LevelsInUse(def))
            return 0;
        if (fallback && (*fallback < 0 || *fallback >= def.NumberOfLevels))
            Usage("the table is of level " + std::to_string(*fallback) +
                  ", but the definition's levels are 0 to " +
                  std::to_string(def.NumberOfLevels - 1) + "; choose one with --level.");
        return fallback.value_or(0);
    }
    const std::int32_t level = WholeNumberOption(parser, QStringLiteral("level"));
    if (!LevelsInUse(def))
        Usage("--level: the definition has no levels.");
    if (level < 0 || level >= def.NumberOfLevels)
        Usage("--level " + std::to_string(level) + ": the definition's levels are 0 to " +
              std::to_string(def.NumberOfLevels - 1) + ".");
    return level;
}

// Four hex colour numbers, as typed into the palette boxes: "0F,27,02,16".
std::array<std::uint8_t, 4> ParsePalette(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    std::array<std::uint8_t, 4> bytes{};
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i) {
        const QString part = parts[i].trimmed();
        const int value = part.toInt(&ok, 16);
        ok = ok && part.size() <= 2 && !part.startsWith(QLatin1Char('+')) &&
             !part.startsWith(QLatin1Char('-')) && value >= 0;
        bytes[std::size_t(i)] = std::uint8_t(value);
    }
    if (!ok)
        Usage("--palette needs four hex colour numbers such as 0F,27,02,16, not '" +
              text.toStdString() + "'.");
    return bytes;
}

// --- check -----------------------------------------------------------------------

template <typename T> std::string JsonOrNull(const std::optional<T>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

// Sentences quote the file's own bytes, which may not be UTF-8; they are
// shown as the window shows names.
std::string Shown(const std::string& bytes) {
    return DecodeName(bytes).toStdString();
}

std::string FindingLine(const Finding& f) {
    std::string line = (f.level ? std::to_string(*f.level) : std::string("-")) + ":" +
                       SeverityName(f.severity) + ":" + f.code + ": ";
    if (f.place.line > 0)
        line += "line " + std::to_string(f.place.line) + ": ";
    return line + Shown(f.message) + "\n";
}

// Written by hand, as the json table export is, so the members keep the order
// the guide lists them in (a QJsonObject would sort them).
std::string FindingJson(const Finding& f) {
    auto textOrNull = [](const std::string& text) {
        return text.empty() ? std::string("null") : JsonQuoted(Shown(text));
    };
    return "{\"level\":" + JsonOrNull(f.level) +
           ",\"severity\":" + JsonQuoted(SeverityName(f.severity)) +
           ",\"code\":" + JsonQuoted(f.code) + ",\"message\":" + JsonQuoted(Shown(f.message)) +
           ",\"section\":" + textOrNull(f.place.section) + ",\"key\":" + textOrNull(f.place.key) +
           ",\"line\":" + (f.place.line > 0 ? std::to_string(f.place.line) : std::string("null")) +
           ",\"position\":" + JsonOrNull(f.place.romPosition) + "}";
}

// The file position each cpu: or label: value resolved to, as a json list;
// empty when the definition has none, whose output is then as it was.
std::string NotatedPositionsJson(const QString& definition, const RomImage& rom) {
    const MemIniFile ini = MemIniFile::FromFile(definition);
    TSADataFileStr def;
    LoadDefinition(ini, def, DefinitionReading::Lenient);
    if (!def.UsesRomPositions)
        return {};
    std::string text = ", \"positions\": [";
    const std::vector<NotatedPosition> positions =
        NotatedPositions(ini, def, QFileInfo(definition).absolutePath(), rom);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const NotatedPosition& p = positions[i];
        text += (i ? ",\n  " : "\n  ") + std::string("{\"level\":") + JsonOrNull(p.level) +
                ",\"section\":" + JsonQuoted(Shown(p.section)) +
                ",\"key\":" + JsonQuoted(Shown(p.key)) + ",\"line\":" + std::to_string(p.line) +
                ",\"value\":" + JsonQuoted(Shown(p.value)) +
                ",\"position\":" + JsonOrNull(p.position) + "}";
    }
    return text + (positions.empty() ? "]" : "\n]");
}

void PrintFindings(const QCommandLineParser& parser, const std::vector<Finding>& findings,
                   const RomImage& rom, std::ostream& out, const QString& definition) {
    if (parser.isSet(QStringLiteral("json"))) {
        std::string text = "{\"findings\": [";
        for (std::size_t i = 0; i < findings.size(); ++i)
            text += (i ? ",\n  " : "\n  ") + FindingJson(findings[i]);
        text += findings.empty() ? "]" : "\n]";
        const std::optional<INesHeader> header = ReadINesHeader(rom);
        text += ", \"header\": ";
        text += header ? "{\"prg_bytes\":" + std::to_string(header->prgBytes) +
                             ",\"chr_bytes\":" + std::to_string(header->chrBytes) +
                             ",\"mapper\":" + std::to_string(header->mapper) +
                             ",\"trainer\":" + (header->trainer ? "true" : "false") + "}"
                       : std::string("null");
        text += NotatedPositionsJson(definition, rom);
        out << text << "}\n";
    } else {
        for (const Finding& finding : findings)
            out << FindingLine(finding);
    }
}

// Whether the definition file itself fails to load, whatever the ROM.
bool DefinitionDoesNotLoad(const QString& fileName, const RomImage& rom) {
    try {
        TSADataFileStr def;
        LoadDefinitionForRom(fileName, def, &rom);
        return false;
    } catch (const QuelmoError&) {
        return true;
    }
}

int Check(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    if (parser.isSet(QStringLiteral("write-crc"))) {
        // Written before the definition is loaded, so that it also mends a
        // malformed value; a missing definition is refused as Open would.
        if (!QFileInfo::exists(files[0]))
            RaiseCannotOpenFile(QFileInfo(files[0]).absoluteFilePath().toStdString());
        RomImage rom;
        LoadRomFile(QFileInfo(files[1]).absoluteFilePath(), rom);
        WriteRomCrc32(QFileInfo(files[0]).absoluteFilePath(), RomCrc32(rom));
    }
    std::unique_ptr<QuelmoDocument> document;
    try {
        document = Open(files[0], files[1]);
    } catch (const QuelmoError&) {
        // A definition that does not load is checked from its text, so that
        // every malformed value is named with its line and its fix. When the
        // check finds no error to show for it, the load's own error stands.
        const QString definition = QFileInfo(files[0]).absoluteFilePath();
        RomImage rom;
        LoadRomFile(QFileInfo(files[1]).absoluteFilePath(), rom);
        if (!DefinitionDoesNotLoad(definition, rom))
            throw;
        const std::vector<Finding> findings = CheckUnloadableDefinitionFile(definition, &rom);
        if (CountFindings(findings).errors == 0)
            throw;
        PrintFindings(parser, findings, rom, out, definition);
        return kExitFindings;
    }
    const std::vector<Finding> findings = CheckDefinitionFile(
        document->DefinitionFileName(), document->TSADataFile(), document->RomData());
    PrintFindings(parser, findings, document->RomData(), out, document->DefinitionFileName());
    return CountFindings(findings).errors > 0 ? kExitFindings : kExitOk;
}

// --- render ----------------------------------------------------------------------

// An output that is one of the files read (the same file, by device and
// inode, under any name) is refused before anything is written.
void RefuseInputAsOutput(const QString& output,
                         std::initializer_list<std::pair<QString, const char*>> inputs) {
    struct stat out {};
    if (output.isEmpty() || ::stat(QFile::encodeName(output).constData(), &out) != 0)
        return;
    for (const auto& [input, what] : inputs) {
        struct stat in {};
        if (::stat(QFile::encodeName(input).constData(), &in) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino)
            throw QuelmoError("'" + output.toStdString() + "' is the " + what +
                              " being read; nothing was written. Choose another output file.");
    }
}

void RefuseInputAsOutput(const QString& output, const QuelmoDocument& document) {
    RefuseInputAsOutput(
        output, {{document.DefinitionFileName(), "definition"}, {document.RomFileName(), "ROM"}});
}

// The rooms of the current table; without them, an error that says so.
void RequireRooms(const QuelmoDocument& document) {
    if (!document.HasRooms())
        throw QuelmoError("The definition gives no rooms for this table: it has no RoomLocation.");
}

int Render(const QCommandLineParser& parser, const QStringList& files) {
    const QString tableFile = parser.value(QStringLiteral("pattern-table"));
    const QString sheetFile = parser.value(QStringLiteral("blocks"));
    const QString roomsFile = parser.value(QStringLiteral("rooms"));
    const bool oneRoom = parser.isSet(QStringLiteral("room"));
    // --room N names its picture after the files: render DEF ROM --room N OUT.png.
    if (oneRoom && files.size() != 3)
        Usage("--room N needs the picture's file name after the ROM: render DEF ROM --room N "
              "OUT.png.");
    const QString roomFile = oneRoom ? files[2] : QString();
    if (tableFile.isEmpty() && sheetFile.isEmpty() && roomsFile.isEmpty() && !oneRoom)
        Usage("expected --pattern-table OUT.png, --blocks OUT.png, --room N OUT.png or --rooms "
              "OUT.png.");
    const std::int32_t room = oneRoom ? WholeNumberOption(parser, QStringLiteral("room")) : 0;
    const int scale = parser.isSet(QStringLiteral("scale"))
                          ? WholeNumberOption(parser, QStringLiteral("scale"))
                          : 1;
    const bool columnsGiven = parser.isSet(QStringLiteral("columns"));
    const int columns =
        columnsGiven ? WholeNumberOption(parser, QStringLiteral("columns")) : kDefaultSheetColumns;
    const int roomColumns = columnsGiven ? columns : kDefaultRoomSheetColumns;
    std::optional<std::array<std::uint8_t, 4>> palette;
    if (parser.isSet(QStringLiteral("palette")))
        palette = ParsePalette(parser.value(QStringLiteral("palette")));

    int paletteNumber = 0;
    if (parser.isSet(QStringLiteral("palette-number"))) {
        paletteNumber = WholeNumberOption(parser, QStringLiteral("palette-number"));
        if (paletteNumber < 0 || paletteNumber > 3)
            Usage("--palette-number must be 0, 1, 2 or 3, not " + std::to_string(paletteNumber) +
                  ".");
    }

    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1], palette);
    RefuseInputAsOutput(tableFile, *document);
    RefuseInputAsOutput(sheetFile, *document);
    RefuseInputAsOutput(roomsFile, *document);
    RefuseInputAsOutput(roomFile, *document);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    if (oneRoom || !roomsFile.isEmpty())
        RequireRooms(*document);
    if (oneRoom && document->RoomCount() == 0)
        Usage("--room " + std::to_string(room) + ": the definition has no rooms.");
    if (oneRoom && (room < 0 || room >= document->RoomCount()))
        Usage("--room " + std::to_string(room) + ": the table's rooms are 0 to " +
              std::to_string(document->RoomCount() - 1) + ".");
    // --palette draws everything in the one palette it names, game palettes or not.
    std::unique_ptr<Bitmap32> plain;
    if (palette)
        BuildPatternStrip(plain, document->TSADataFile(), document->CurrentLevel(),
                          document->RomData(), document->NESPalette());
    else
        document->SelectPalette(paletteNumber);
    // Both images are made before either is written, so a refusal writes nothing.
    QByteArray table, sheet, roomPicture, roomSheet;
    if (!tableFile.isEmpty())
        table = PatternTablePng(plain ? plain.get() : document->PatternStrip(), scale);
    if (!sheetFile.isEmpty())
        sheet = plain ? BlockSheetPng(document->TSABlocks(), plain.get(), columns, scale)
                      : BlockSheetPng(
                            document->TSABlocks(), document->BlockStrips(),
                            [&](std::size_t b) { return document->BlockPalettes(std::int32_t(b)); },
                            columns, scale);
    if (oneRoom || !roomsFile.isEmpty()) {
        // The room view's own drawing, in the one palette of --palette when given.
        RoomPainter painter = document->Painter(false);
        if (plain) {
            painter.strips = {plain.get(), plain.get(), plain.get(), plain.get()};
            painter.palettesOf = [](std::size_t) { return CellPalettes{}; };
        }
        if (oneRoom)
            roomPicture = RoomPng(document->RoomCells(room), document->RoomWidth(),
                                  document->RoomHeight(), painter, scale);
        if (!roomsFile.isEmpty())
            roomSheet =
                RoomSheetPng(document->RomData(), *document->Rooms(), painter, roomColumns, scale);
    }
    for (const auto& [file, bytes] :
         {std::pair{roomFile, &roomPicture}, std::pair{roomsFile, &roomSheet}})
        if (!file.isEmpty())
            WriteExportFile(file, std::string_view(bytes->constData(), std::size_t(bytes->size())));
    if (!tableFile.isEmpty())
        WriteExportFile(tableFile, std::string_view(table.constData(), std::size_t(table.size())));
    if (!sheetFile.isEmpty())
        WriteExportFile(sheetFile, std::string_view(sheet.constData(), std::size_t(sheet.size())));
    return kExitOk;
}

// --- export and apply ------------------------------------------------------------------

// The formats of files other tools read, beside the table formats.
enum class ScreenFormat { Nam, Pal };

std::optional<ScreenFormat> ScreenFormatNamed(std::string_view name) {
    for (const auto& [text, format] :
         {std::pair{"nam", ScreenFormat::Nam}, std::pair{"pal", ScreenFormat::Pal}}) {
        if (SameTextIgnoringCase(name, text))
            return format;
    }
    return std::nullopt;
}

// The game's palettes of the current table; without them, an error that says so.
std::int64_t RequireGamePalettes(const QuelmoDocument& document) {
    const auto position =
        BackgroundPalettePosition(document.TSADataFile(), document.CurrentLevel());
    if (!position)
        throw QuelmoError("The definition gives no game palettes for this table: it has no "
                          "BackgroundPaletteLocation.");
    return *position;
}

// The attribute bytes of the current table's blocks as the image holds them
// (0 outside it), or nothing when the table has none.
std::optional<BlockAttributes> TableAttributes(const QuelmoDocument& document) {
    if (!document.HasAttributes())
        return std::nullopt;
    BlockAttributes attributes;
    attributes.format =
        CurrentGamePalettes(document.TSADataFile(), document.CurrentLevel()).AttributeFormat;
    attributes.bytes.resize(document.TSABlocks().size());
    for (std::size_t b = 0; b < attributes.bytes.size(); ++b)
        attributes.bytes[b] =
            ReadRomByte(document.RomData(), *document.AttributePositionOf(std::int32_t(b)));
    return attributes;
}

// Says on standard error which blocks lie beyond a nametable's places.
void TellBlocksLeftOut(std::size_t places, std::size_t count, const char* what) {
    if (places >= count || !notes)
        return;
    *notes << kProgram << ": a nametable holds " << places << " blocks of this shape; blocks $"
           << BlockNumberText(std::int32_t(places)).toStdString() << " to $"
           << BlockNumberText(std::int32_t(count - 1)).toStdString() << " " << what << "\n";
}

std::string ScreenExport(ScreenFormat format, const QCommandLineParser& parser,
                         const QuelmoDocument& document) {
    const std::optional<BlockAttributes> attributes = TableAttributes(document);
    const TSADataFileStr& def = document.TSADataFile();
    if (format == ScreenFormat::Pal)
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
    if (unnamed && notes)
        *notes << kProgram << ": " << unnamed << (unnamed == 1 ? " cell" : " cells") << " of room "
               << room
               << " name no block of the table (or lie outside the file); they are tile 0.\n";
    return nametable;
}

// The rooms to a row of a map, when --columns gives them.
std::optional<int> MapColumns(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("columns")))
        return std::nullopt;
    const int columns = WholeNumberOption(parser, QStringLiteral("columns"));
    if (columns < 1)
        Usage("--columns must be 1 or more, not " + std::to_string(columns) + ".");
    return columns;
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
    if (files.cellsBeyond && notes)
        *notes << kProgram << ": " << files.cellsBeyond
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

int Export(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    if (!parser.isSet(QStringLiteral("format")))
        Usage("expected --format json, asm, c, bin, nam or pal (with --rooms also tmx or csv).");
    const QString name = parser.value(QStringLiteral("format"));
    const std::optional<TableFormat> format = TableFormatNamed(name.toStdString());
    const std::optional<ScreenFormat> screen = ScreenFormatNamed(name.toStdString());
    const std::optional<MapFormat> mapFormat = MapFormatNamed(name.toStdString());
    if (!format && !screen && !mapFormat)
        Usage("--format must be json, asm, c, bin, nam or pal (with --rooms also tmx or csv), "
              "not '" +
              name.toStdString() + "'.");
    if (mapFormat && !parser.isSet(QStringLiteral("rooms")))
        Usage("--format " + name.toStdString() + " writes the rooms: add --rooms.");
    if (mapFormat == MapFormat::Tmx && !parser.isSet(QStringLiteral("output")))
        Usage("--format tmx needs -o OUT.tmx: the map's tileset is written beside it.");
    if (!mapFormat && parser.isSet(QStringLiteral("columns")))
        Usage("--columns is for --format tmx and csv.");
    if (parser.isSet(QStringLiteral("room")) && screen != ScreenFormat::Nam)
        Usage("--room N is for --format nam; --rooms exports every room.");
    if (screen && parser.isSet(QStringLiteral("rooms")))
        Usage("--rooms is for json, asm, c and bin; --format nam writes one room with --room N.");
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
        text = ScreenExport(*screen, parser, *document);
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

// apply --blocks FILE.nam and --palettes FILE.pal. Both files are read and
// checked before anything changes.
int ApplyScreenFiles(const QCommandLineParser& parser, const QStringList& files) {
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    const TSADataFileStr& def = document->TSADataFile();
    GoToLevel(*document, ChooseLevel(def, parser));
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
        BlockTable blocks = document->TSABlocks();
        std::optional<BlockAttributes> attributes = TableAttributes(*document);
        const std::size_t read =
            ReadNametableBlocks(nametable, blocks, attributes ? &*attributes : nullptr);
        TellBlocksLeftOut(read, blocks.size(), "are left as they are.");
        if (attributes && nametable.size() == kNametableBytes)
            attributeBytes.assign(attributes->bytes.begin(), attributes->bytes.begin() + read);
        document->ReplaceBlocks(std::move(blocks));
    }
    if (!attributeBytes.empty() || palettes)
        document->ReplaceGamePalettes(attributeBytes, palettes);
    document->OverwriteRom();
    return kExitOk;
}

// apply --rooms FILE.tmx|FILE.csv: a map of Tiled into the level's rooms,
// read and checked whole before anything changes.
int ApplyRoomMap(const QCommandLineParser& parser, const QStringList& files) {
    const QString file = parser.value(QStringLiteral("rooms"));
    const std::optional<MapFormat> format = MapFormatOfName(file.toStdString());
    if (!format)
        Usage("--rooms needs a .tmx or .csv file, not '" + file.toStdString() + "'.");
    MapReadOptions options;
    options.columns = MapColumns(parser);
    options.layer = parser.value(QStringLiteral("layer")).toStdString();
    options.keepEmpty = parser.isSet(QStringLiteral("keep-empty"));
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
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

int Apply(const QCommandLineParser& parser, const QStringList& files) {
    const bool map = parser.isSet(QStringLiteral("rooms"));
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
    if (screen != (files.size() == 2))
        Usage(screen ? "--blocks and --palettes take the place of TABLE.json: apply DEF ROM "
                       "--blocks FILE.nam."
                     : "expected DEF ROM TABLE.json, got 2 file names.");
    if (screen)
        return ApplyScreenFiles(parser, files);
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    const TSADataFileStr& def = document->TSADataFile();
    ChooseLevel(def, parser); // a bad --level is refused before the table is read
    const std::string json = ReadTableFile(files[2]);
    // Checked and outlined once; the readers below decode from the text itself.
    const TableJson table(json);
    std::optional<std::int32_t> named;
    if (LevelsInUse(def) && !parser.isSet(QStringLiteral("level")))
        named = TableJsonLevel(table);
    // The level's table as the editor loads it, so its counts are refused alike.
    GoToLevel(*document, ChooseLevel(def, parser, named));
    // A table of rooms alone leaves the blocks; one of blocks alone, the rooms.
    const TableJsonParts parts = TableJsonHolds(table);
    const bool rooms = parts.rooms;
    if (rooms) {
        RequireRooms(*document);
        CheckRoomsJsonCount(table, *document->Rooms());
    }
    if (!rooms || parts.blocks) {
        document->ReplaceBlocks(ReadTableJson(table, def.TSADataHeight, def.TSADataWidth,
                                              std::int64_t(document->TSABlocks().size())));
        const TableGamePalettes game = ReadTableGamePalettes(table);
        document->ReplaceGamePalettes(game.attributes, game.palettes);
    }
    if (rooms)
        document->ReplaceRooms(ReadRoomsJson(table, *document->Rooms()));
    // Read and written in one go: there is no one else's change to keep.
    document->OverwriteRom();
    return kExitOk;
}

// --- find ------------------------------------------------------------------------

// At most this many matches are listed; the count says how many there are.
constexpr std::size_t kListedMatches = 1000;

int FindBytes(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    RomImage rom;
    LoadRomFile(QFileInfo(files[0]).absoluteFilePath(), rom);
    std::string text = files[1].toStdString();
    if (text == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (text.size() > kMaxPatternBytes * 16)
            throw QuelmoError("The text to find is too long; look for fewer bytes.");
    }
    const BytePattern pattern = ParseBytePattern(text);
    std::size_t total = 0;
    const std::vector<std::int64_t> found = FindPattern(rom, pattern, kListedMatches, &total);
    const std::optional<INesHeader> header = ReadINesHeader(rom);
    std::optional<CpuMapping> mapping;
    if (header && DefaultPrgBankKiB(PrgLayoutOf(*header)))
        mapping = MakeCpuMapping(PrgLayoutOf(*header), std::nullopt);
    if (parser.isSet(QStringLiteral("json"))) {
        std::string json = "{\"bytes\":" + std::to_string(pattern.size()) +
                           ",\"count\":" + std::to_string(total) + ",\"matches\":[";
        for (std::size_t i = 0; i < found.size(); ++i) {
            std::optional<std::int64_t> prg;
            std::optional<std::string> cpu;
            if (header) {
                const auto where = LocateInINes(*header, found[i]);
                if (where && where->area == INesOffset::Area::Prg) {
                    prg = where->offset;
                    if (mapping)
                        cpu = mapping->CpuText(where->offset);
                }
            }
            json += (i ? ",\n  " : "\n  ") + std::string("{\"position\":") +
                    std::to_string(found[i]) + ",\"prg\":" + JsonOrNull(prg) +
                    ",\"cpu\":" + (cpu ? JsonQuoted(*cpu) : std::string("null")) + "}";
        }
        out << json << (found.empty() ? "]" : "\n]") << "}\n";
    } else {
        for (const std::int64_t position : found)
            out << RomPositionText(position, rom).toStdString() << "\n";
        if (total > found.size())
            out << "... and " << (total - found.size()) << " more\n";
    }
    return total > 0 ? kExitOk : kExitFindings;
}

// --- usage -----------------------------------------------------------------------

int PrintUsage(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    RequireRooms(*document);
    // The other levels whose table is the same bytes use its blocks too.
    std::vector<LevelRoomsUsing> others;
    for (const LevelRooms& rooms : document->UsageLevels())
        if (rooms.level != document->CurrentLevel())
            others.push_back({rooms.level, RoomsUsingBlocks(document->RomData(), rooms.layout,
                                                            document->BlockCount())});
    out << UsageText(parser.isSet(QStringLiteral("json")), document->TSADataFile(),
                     document->CurrentLevel(), document->Usage(), document->RoomsUsingEachBlock(),
                     others);
    return kExitOk;
}

// --- patch -----------------------------------------------------------------------

RomImage ReadRom(const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    TellKeptCopy(path);
    RomImage rom;
    LoadRomFile(path, rom);
    return rom;
}

int CreatePatchFile(const QCommandLineParser& parser, const QStringList& files) {
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        Usage("expected -o OUT.ips or -o OUT.bps.");
    const std::optional<PatchFormat> format = PatchFormatOfName(output);
    if (!format)
        Usage("the patch's name must end in .ips or .bps, not '" + output.toStdString() + "'.");
    RefuseInputAsOutput(output, {{files[0], "original"}, {files[1], "modified file"}});
    const RomImage original = ReadRom(files[0]);
    const RomImage modified = ReadRom(files[1]);
    const PatchBytes patch = CreatePatch(*format, original, modified);
    ReplaceFileAtomically(output, reinterpret_cast<const char*>(patch.data()), patch.size());
    return kExitOk;
}

int ApplyPatchFile(const QCommandLineParser& parser, const QStringList& files) {
    const QString output = parser.isSet(QStringLiteral("output"))
                               ? parser.value(QStringLiteral("output"))
                               : QFileInfo(files[0]).absoluteFilePath();
    RefuseInputAsOutput(output, {{files[1], "patch"}});
    const RomImage rom = ReadRom(files[0]);
    const PatchBytes patch = ReadPatchFile(files[1]);
    const RomImage result = ApplyPatch(patch, rom);
    SaveRomFile(output, result);
    return kExitOk;
}

int PrintPatchInfo(const QStringList& files, std::ostream& out) {
    const PatchInfo info = ReadPatchInfo(ReadPatchFile(files[0]));
    auto bytes = [](std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); };
    auto hex = [](std::uint32_t crc) {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", unsigned(crc));
        return std::string(text);
    };
    out << "format: " << PatchFormatName(info.format) << "\n";
    if (info.format == PatchFormat::Ips) {
        out << "records: " << info.records << " (" << info.rleRecords << " RLE)\n"
            << "patch size: " << bytes(info.patchBytes) << "\n"
            << "writes up to: " << bytes(info.reach) << "\n";
        if (info.truncation)
            out << "cuts the file to: " << bytes(*info.truncation) << "\n";
        return kExitOk;
    }
    out << "actions: " << info.records << "\n"
        << "patch size: " << bytes(info.patchBytes) << "\n"
        << "source size: " << bytes(info.sourceBytes) << "\n"
        << "target size: " << bytes(info.targetBytes) << "\n"
        << "source CRC-32: " << hex(info.sourceCrc) << "\n"
        << "target CRC-32: " << hex(info.targetCrc) << "\n"
        << "patch CRC-32: " << hex(info.patchCrc) << "\n"
        << "metadata: " << (info.metadata.empty() ? std::string("none") : Shown(info.metadata))
        << "\n";
    return kExitOk;
}

// --- Commands --------------------------------------------------------------------

struct Command {
    const char* help;
    int positionals;             // one more is taken when `extraPositional` says so
    const char* extraPositional; // the option that takes one, or null; "" when the command
                                 // takes one or not and checks which itself
    const char* positionalNames;
    std::vector<QCommandLineOption> options;
    std::function<int(const QCommandLineParser&, const QStringList&, std::ostream&)> run;
};

QCommandLineOption ValueOption(const char* name, const char* valueName) {
    return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
}

const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"check",
         {kCheckHelp,
          2,
          nullptr,
          "DEF ROM",
          {QCommandLineOption(QStringLiteral("json")),
           QCommandLineOption(QStringLiteral("write-crc"))},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream& out) {
              return Check(p, f, out);
          }}},
        {"render",
         {kRenderHelp,
          2,
          "room",
          "DEF ROM",
          {ValueOption("pattern-table", "OUT.png"), ValueOption("blocks", "OUT.png"),
           ValueOption("room", "N"), ValueOption("rooms", "OUT.png"), ValueOption("columns", "C"),
           ValueOption("level", "N"), ValueOption("palette", "LIST"),
           ValueOption("palette-number", "K"), ValueOption("scale", "K")},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream&) {
              return Render(p, f);
          }}},
        {"export",
         {kExportHelp,
          2,
          nullptr,
          "DEF ROM",
          {ValueOption("format", "FORMAT"), ValueOption("level", "N"),
           QCommandLineOption(QStringLiteral("rooms")), ValueOption("room", "N"),
           ValueOption("columns", "C"), QCommandLineOption(QStringLiteral("as-stored")),
           QCommandLineOption(QStringLiteral("decimal")),
           QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                              QStringLiteral("OUT"))},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream& out) {
              return Export(p, f, out);
          }}},
        {"apply",
         {kApplyHelp,
          2,
          "",
          "DEF ROM TABLE.json",
          {ValueOption("level", "N"), ValueOption("blocks", "FILE.nam"),
           ValueOption("palettes", "FILE.pal"), ValueOption("rooms", "FILE"),
           ValueOption("columns", "C"), ValueOption("layer", "NAME"),
           QCommandLineOption(QStringLiteral("keep-empty"))},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream&) {
              return Apply(p, f);
          }}},
        {"find",
         {kFindHelp,
          2,
          nullptr,
          "ROM TEXT",
          {QCommandLineOption(QStringLiteral("json"))},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream& out) {
              return FindBytes(p, f, out);
          }}},
        {"usage",
         {kUsageHelp,
          2,
          nullptr,
          "DEF ROM",
          {QCommandLineOption(QStringLiteral("json")), ValueOption("level", "N")},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream& out) {
              return PrintUsage(p, f, out);
          }}},
    };
    return commands;
}

QCommandLineOption OutputOption() {
    return QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                              QStringLiteral("OUT"));
}

// The commands under "patch", named "patch create" and so on.
const std::map<std::string, Command>& PatchCommands() {
    static const std::map<std::string, Command> commands = {
        {"patch create",
         {kPatchHelp,
          2,
          nullptr,
          "ORIGINAL MODIFIED",
          {OutputOption()},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream&) {
              return CreatePatchFile(p, f);
          }}},
        {"patch apply",
         {kPatchHelp,
          2,
          nullptr,
          "ROM PATCH",
          {OutputOption()},
          [](const QCommandLineParser& p, const QStringList& f, std::ostream&) {
              return ApplyPatchFile(p, f);
          }}},
        {"patch info",
         {kPatchHelp,
          1,
          nullptr,
          "PATCH",
          {},
          [](const QCommandLineParser&, const QStringList& f, std::ostream& out) {
              return PrintPatchInfo(f, out);
          }}},
    };
    return commands;
}

QCommandLineOption HelpOption() {
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

QCommandLineOption VersionOption() {
    return QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
}

std::string VersionLine() {
    return std::string(kProgram) + " " + QUELMO_VERSION + "\n";
}

int RunCommand(const Command& command, const QStringList& arguments, std::ostream& out) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(HelpOption());
    parser.addOption(VersionOption());
    for (const QCommandLineOption& option : command.options)
        parser.addOption(option);
    if (!parser.parse(arguments))
        Usage(parser.errorText().toStdString());
    if (parser.isSet(HelpOption())) {
        out << command.help;
        return kExitOk;
    }
    if (parser.isSet(VersionOption())) {
        out << VersionLine();
        return kExitOk;
    }
    const QStringList files = parser.positionalArguments();
    const bool extra =
        command.extraPositional &&
        (!*command.extraPositional || parser.isSet(QString::fromLatin1(command.extraPositional)));
    if (files.size() != command.positionals && !(extra && files.size() == command.positionals + 1))
        Usage(std::string("expected ") + command.positionalNames + ", got " +
              std::to_string(files.size()) + " file name" + (files.size() == 1 ? "" : "s") + ".");
    for (const QCommandLineOption& option : command.options) {
        if (parser.values(option).size() > 1)
            Usage("--" + option.names().constLast().toStdString() + " is given twice.");
    }
    return command.run(parser, files, out);
}

int Run(const QStringList& arguments, std::ostream& out) {
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addOption(HelpOption());
    parser.addOption(VersionOption());
    if (!parser.parse(arguments))
        Usage(parser.errorText().toStdString());
    if (parser.isSet(HelpOption())) {
        out << kToolHelp;
        return kExitOk;
    }
    if (parser.isSet(VersionOption())) {
        out << VersionLine();
        return kExitOk;
    }
    QStringList rest = parser.positionalArguments();
    if (rest.isEmpty())
        Usage("no command given.");
    std::string name = rest.takeFirst().toStdString();
    const std::map<std::string, Command>* commands = &Commands();
    if (name == "patch") {
        commands = &PatchCommands();
        const QString sub = rest.value(0);
        if (sub == QLatin1String("-h") || sub == QLatin1String("--help")) {
            out << kPatchHelp;
            return kExitOk;
        }
        if (rest.isEmpty() || !commands->count("patch " + sub.toStdString()))
            throw UsageError{rest.isEmpty() ? std::string("expected create, apply or info.")
                                            : "'" + sub.toStdString() +
                                                  "' is not a patch command; they are create, "
                                                  "apply and info.",
                             name};
        name += " " + rest.takeFirst().toStdString();
    }
    const auto command = commands->find(name);
    if (command == commands->end())
        Usage("'" + name +
              "' is not a command; the commands are check, render, export, apply, usage "
              "and patch.");
    rest.prepend(arguments.value(0) + QLatin1Char(' ') + QString::fromStdString(name));
    try {
        return RunCommand(command->second, rest, out);
    } catch (UsageError& e) {
        e.command = name;
        throw;
    }
}

} // namespace

int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    notes = &err;
    struct NotesEnd {
        ~NotesEnd() { notes = nullptr; }
    } notesEnd;
    try {
        return Run(arguments, out);
    } catch (const UsageError& e) {
        const std::string who = e.command.empty() ? kProgram : kProgram + (" " + e.command);
        err << who << ": " << e.text << "\n"
            << "Try '" << who << " --help'.\n";
    } catch (const QuelmoError& e) {
        err << ShownErrorText(e.what()) << "\n";
    } catch (const std::bad_alloc&) {
        err << ShownErrorText("Out of memory") << "\n";
    }
    return kExitFailure;
}

} // namespace quelmo
