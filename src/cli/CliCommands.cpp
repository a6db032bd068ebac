// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommands.h"

#include "cli/CliSupport.h"
#include "export/ExportFormats.h"

namespace quelmo {

namespace {

QCommandLineOption Switch(const char* name) {
    return QCommandLineOption(QString::fromLatin1(name));
}

} // namespace

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = [] {
        const std::string tables = ExportFormatNames(ExportSubject::BlocksOrRooms, "|", "|");
        const std::string screens = ExportFormatNames(ExportSubject::Nametable, "|", "|") + "|" +
                                    ExportFormatNames(ExportSubject::Palettes, "|", "|");
        const std::string maps = ExportFormatNames(ExportSubject::RoomMap, "|", "|");
        const std::string tiles = ExportFormatNames(ExportSubject::Tiles, "|", "|");
        return std::vector<CliCommand>{
            {"check",
             {{"check DEF ROM [--json]", "list what the definition gets wrong"}},
             CheckHelp,
             2,
             nullptr,
             "DEF ROM",
             {Switch("json"), Switch("write-crc")},
             Check},
            {"render",
             {{"render DEF ROM --pattern-table OUT.png", "draw the pattern table"},
              {"render DEF ROM --blocks OUT.png", "draw every block in a sheet"},
              {"render DEF ROM --room N OUT.png", "draw room N"},
              {"render DEF ROM --rooms OUT.png", "draw every room in a sheet"}},
             RenderHelp,
             2,
             "room",
             "DEF ROM",
             {ValueOption("pattern-table", "OUT.png"), ValueOption("blocks", "OUT.png"),
              ValueOption("room", "N"), ValueOption("rooms", "OUT.png"),
              ValueOption("columns", "C"), ValueOption("level", "N"),
              ValueOption("palette", "LIST"), ValueOption("palette-number", "K"),
              ValueOption("scale", "K")},
             Render},
            {"export",
             {{"export DEF ROM --format " + tables,
               "write the block table (or, with\n--rooms, the rooms)"},
              {"export DEF ROM --format " + screens,
               "write the blocks (or, with --room N,\na room) as a nametable, or the\ngame's "
               "palettes"},
              {"export DEF ROM --rooms --format " + maps, "write the rooms as a Tiled map"},
              {"export DEF ROM --tiles --format " + tiles, "write the pattern table's tiles"}},
             ExportHelp,
             2,
             nullptr,
             "DEF ROM",
             {ValueOption("format", "FORMAT"), ValueOption("level", "N"), Switch("rooms"),
              ValueOption("room", "N"), ValueOption("columns", "C"), Switch("as-stored"),
              Switch("decimal"), Switch("tiles"), ValueOption("palette-number", "K"),
              Switch("indexed"), OutputOption()},
             Export},
            {"apply",
             {{"apply DEF ROM TABLE.json", "write a json table into the ROM"},
              {"apply DEF ROM --blocks FILE.nam",
               "write a nametable's blocks (or, with\n--palettes FILE.pal, the palettes)"},
              {"apply DEF ROM --rooms FILE.tmx|FILE.csv", "write a Tiled map into the rooms"},
              {"apply DEF ROM --tiles FILE.chr|FILE.png", "write tiles into the pattern table"}},
             ApplyHelp,
             2,
             "",
             "DEF ROM TABLE.json",
             {ValueOption("level", "N"), ValueOption("blocks", "FILE.nam"),
              ValueOption("palettes", "FILE.pal"), ValueOption("rooms", "FILE"),
              ValueOption("columns", "C"), ValueOption("layer", "NAME"), Switch("keep-empty"),
              ValueOption("tiles", "FILE"), ValueOption("palette-number", "K")},
             Apply},
            {"usage",
             {{"usage DEF ROM [--json]", "how often the rooms use each block"}},
             UsageHelp,
             2,
             nullptr,
             "DEF ROM",
             {Switch("json"), ValueOption("level", "N")},
             PrintUsage},
            {"find",
             {{"find ROM TEXT [--json]", "where the ROM holds these bytes"}},
             FindHelp,
             2,
             nullptr,
             "ROM TEXT",
             {Switch("json")},
             FindBytes},
            {"patch create",
             {{"patch create ORIGINAL MODIFIED -o OUT.ips|OUT.bps",
               "write the difference as a patch"}},
             PatchHelp,
             2,
             nullptr,
             "ORIGINAL MODIFIED",
             {OutputOption()},
             CreatePatchFile},
            {"patch apply",
             {{"patch apply ROM PATCH [-o OUT]", "apply an IPS or BPS patch"}},
             PatchHelp,
             2,
             nullptr,
             "ROM PATCH",
             {OutputOption()},
             ApplyPatchFile},
            {"patch info",
             {{"patch info PATCH", "what a patch holds"}},
             PatchHelp,
             1,
             nullptr,
             "PATCH",
             {},
             PrintPatchInfo},
        };
    }();
    return commands;
}

std::string ToolHelp() {
    // The forms of the commands in two columns: the form, then what it does,
    // which starts a line of its own after a long form.
    constexpr std::size_t kFormWidth = 39;
    const std::string indent(2 + kFormWidth + 1, ' ');
    std::string list;
    for (const CliCommand& command : CliCommands()) {
        for (const CommandUsage& usage : command.usage) {
            list += "  " + usage.synopsis;
            if (usage.synopsis.size() > kFormWidth)
                list += "\n" + indent;
            else
                list += std::string(kFormWidth + 1 - usage.synopsis.size(), ' ');
            for (const char c : usage.help)
                list += c == '\n' ? "\n" + indent : std::string(1, c);
            list += "\n";
        }
    }
    return "Usage: quelmo-cli COMMAND [options]\n"
           "\n"
           "Checks, draws and exports the block (TSA) table that a Quelmo definition\n"
           "file describes in an NES ROM image, and writes edited tables back.\n"
           "\n"
           "Commands:\n" +
           list +
           "\n"
           "Options:\n"
           "  -h, --help     show this help; after a command, that command's help\n"
           "  -v, --version  show the version\n"
           "\n"
           "Exit status: 0 done, 1 check found errors, 2 failure.\n";
}

} // namespace quelmo
