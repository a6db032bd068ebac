// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli render: the pattern table, the block sheet and the rooms as PNG files.
#include "cli/CliCommands.h"

#include <memory>

#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "export/ImageExport.h"
#include "export/TableExport.h"
#include "nes/PatternStrip.h"
#include "render/BlockSheet.h"
#include "render/RoomImage.h"

namespace quelmo {

// Draws the pattern table, the block sheet, one room or all rooms of a level into PNG files,
// several of them in one run if asked. Render settles the options first, then opens the document,
// moves it to the level and checks the room number, because the range of rooms is known only then.
// Each picture is encoded in memory before the writing starts. Whether `plain` is set decides the
// colours: with --palette it holds one strip that all the pictures share, otherwise the document's
// own strips and palettes are used.
std::string RenderHelp() {
    return "Usage: quelmo-cli render DEF ROM [--pattern-table OUT.png] [--blocks OUT.png]\n"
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
}

// `files` must hold at least the definition and the ROM, in that order, since both are read
// without a size check; --room makes the picture's name a third. Success is the one value
// returned: a refusal leaves as an exception, from Usage or from the helpers.
int Render(const QCommandLineParser& parser, const QStringList& files, std::ostream&) {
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
    // Only the number's form is checked here. Its range waits until the document stands at the
    // chosen level, as RoomCount is asked there.
    const std::int32_t room = oneRoom ? WholeNumberOption(parser, QStringLiteral("room")) : 0;
    const int scale = parser.isSet(QStringLiteral("scale"))
                          ? WholeNumberOption(parser, QStringLiteral("scale"))
                          : 1;
    const bool columnsGiven = parser.isSet(QStringLiteral("columns"));
    const int columns =
        columnsGiven ? WholeNumberOption(parser, QStringLiteral("columns")) : kDefaultSheetColumns;
    // One --columns serves both sheets, but their defaults differ: --columns 8 gives 8 blocks and
    // 8 rooms to a row, while without it the block sheet has 16 and the room sheet 4.
    const int roomColumns = columnsGiven ? columns : kDefaultRoomSheetColumns;
    std::optional<std::array<std::uint8_t, 4>> palette;
    if (parser.isSet(QStringLiteral("palette")))
        palette = ParsePalette(parser.value(QStringLiteral("palette")));

    int paletteNumber = 0;
    if (parser.isSet(QStringLiteral("palette-number"))) {
        // Checked even when --palette is given too, although the number then selects nothing.
        paletteNumber = WholeNumberOption(parser, QStringLiteral("palette-number"));
        if (paletteNumber < 0 || paletteNumber > 3)
            Usage("--palette-number must be 0, 1, 2 or 3, not " + std::to_string(paletteNumber) +
                  ".");
    }

    const std::unique_ptr<QuelmoDocument> document = Open(files[0], files[1], palette);
    // These checks come after Open because they compare with the file names the document holds. A
    // picture that was not asked for has an empty name, which passes at once.
    RefuseInputAsOutput(tableFile, *document);
    RefuseInputAsOutput(sheetFile, *document);
    RefuseInputAsOutput(roomsFile, *document);
    RefuseInputAsOutput(roomFile, *document);
    GoToLevel(*document, ChooseLevel(document->TSADataFile(), parser));
    if (oneRoom || !roomsFile.isEmpty())
        RequireRooms(*document);
    // A table with no rooms gets its own sentence; the range message below would otherwise read "0
    // to -1".
    if (oneRoom && document->RoomCount() == 0)
        Usage("--room " + std::to_string(room) + ": the definition has no rooms.");
    if (oneRoom && (room < 0 || room >= document->RoomCount()))
        Usage("--room " + std::to_string(room) + ": the table's rooms are 0 to " +
              std::to_string(document->RoomCount() - 1) + ".");
    // --palette draws everything in the one palette it names, game palettes or not.
    std::unique_ptr<Bitmap32> plain;
    // The strip is built after GoToLevel, as it is drawn for the document's current level.
    // NESPalette gives the colours that Open was handed, and from here on a non-null `plain` means
    // one palette for everything.
    if (palette)
        BuildPatternStrip(plain, document->TSADataFile(), document->CurrentLevel(),
                          document->RomData(), document->NESPalette());
    else
        document->SelectPalette(paletteNumber);
    // Both images are made before either is written, so a refusal writes nothing.
    QByteArray table, sheet, roomPicture, roomSheet;
    // PatternTablePng gets either strip as a plain pointer; `plain` keeps ownership of its own.
    if (!tableFile.isEmpty())
        table = PatternTablePng(plain ? plain.get() : document->PatternStrip(), scale);
    // With `plain` each block is drawn from the one strip. Without it the sheet takes the
    // document's block strips and asks the callback for the palettes of block `b`, so the document
    // must stay at this level while the sheet is made.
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
            // All four strip entries point at the same bitmap, so whichever palette a cell names,
            // it is drawn in the colours of --palette. The painter borrows these pointers, which
            // is why `plain` is declared outside this block.
            painter.strips = {plain.get(), plain.get(), plain.get(), plain.get()};
            painter.palettesOf = [](std::size_t) { return CellPalettes{}; };
        }
        // --room and --rooms can be given together; both pictures then come from the same painter
        // and so agree in their colours.
        if (oneRoom)
            roomPicture = RoomPng(document->RoomCells(room), document->RoomWidth(),
                                  document->RoomHeight(), painter, scale);
        if (!roomsFile.isEmpty())
            roomSheet =
                RoomSheetPng(document->RomData(), *document->Rooms(), painter, roomColumns, scale);
    }
    // The pairs hold pointers to the byte arrays, so no picture is copied. `roomFile` is empty
    // without --room, and the test on the name skips it.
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

} // namespace quelmo
