// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli usage: how often the rooms use each block.
#include "cli/CliCommands.h"

#include <memory>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "export/RoomExport.h"

namespace quelmo {

// Prints how often each block of the current table is used by the rooms, as text or JSON.
// PrintUsage opens the files, goes to the level, gathers the counts from the document and leaves
// all the wording to UsageText. It writes nothing to the ROM.
std::string UsageHelp() {
    return "Usage: quelmo-cli usage DEF ROM [--json] [--level N]\n"
           "\n"
           "Prints, for every block of the table, how often the rooms use it and which\n"
           "rooms: \"$07: used 37 times in 6 rooms: 0, 1, 4, 5, 8, 9\" or \"$08: unused\".\n"
           "\n"
           "Options:\n"
           "  --json         print "
           "{\"level\":..,\"blocks\":[{\"block\":..,\"uses\":..,\"rooms\":[..]}]}\n"
           "  --level N      the level to count (definitions with levels; default 0)\n"
           "  -h, --help     show this help\n"
           "  -v, --version  show the version\n";
}

int PrintUsage(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1]);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    // Without rooms there is nothing to count, so this raises an error before anything is printed.
    RequireRooms(*document);
    // The other levels whose table is the same bytes use its blocks too.
    std::vector<LevelRoomsUsing> others;
    // The current level is passed over because its counts go to UsageText separately. Each other
    // level's rooms are searched for this table's block numbers.
    for (const LevelRooms& rooms : document->UsageLevels())
        if (rooms.level != document->CurrentLevel())
            others.push_back({rooms.level, RoomsUsingBlocks(document->RomData(), rooms.layout,
                                                            document->BlockCount())});
    out << UsageText(parser.isSet(QStringLiteral("json")), document->TSADataFile(),
                     document->CurrentLevel(), document->Usage(), document->RoomsUsingEachBlock(),
                     others);
    return kExitOk;
}

} // namespace quelmo
