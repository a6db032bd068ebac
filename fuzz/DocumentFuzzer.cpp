// SPDX-License-Identifier: GPL-3.0-or-later
// A definition, a ROM and a clipboard text through the document as the
// window and the command-line tool drive it: the check (and the check of a
// definition that does not load), going to its findings, every level's
// blocks and rooms, usage and Find Uses, the drawings and their PNG files,
// the JSON round trips, the clipboard forms of blocks and of tiles, the
// clipboard text applied as a JSON table, then a script of edits (pixels of
// tiles among them), moves, undos and redos, all undone
// at the end, redone and saved.
//
// The input is the definition's bytes, a NUL byte, the clipboard's text, a
// NUL byte, then the ROM's bytes followed by the script: the input's last
// byte says how many bytes before it are the script (at most 64 KiB of the
// ROM are used). Definitions whose tables or rooms would take long to walk
// are skipped, so that each input runs in milliseconds.
//
// What is held to:
//   - usage is always what a recount of the rooms gives, and Find Uses lists
//     exactly the counted uses;
//   - a JSON export of the blocks or rooms applied again changes nothing;
//   - the JSON check takes exactly what QJsonDocument reads;
//   - both clipboard forms of a copied block read back as that block, and
//     tiles read from hex, CHR or PNG read back the same written again;
//   - a pixel drawn reads back as drawn;
//   - a put into a room is still there after the table's write-back;
//   - undoing every edit gives back the image as it was opened, byte for
//     byte, and the document then has no unsaved change;
//   - Save writes the image, after which nothing is unsaved, the CRC-32 is
//     the file's, and looking at or reading the file again changes nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMimeData>
#include <QString>

#include "check/DefinitionCheck.h"
#include "check/Finding.h"
#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "DocumentChecks.h"
#include "editor/ApplyPatchCommand.h"
#include "editor/BlockClipboard.h"
#include "editor/QuelmoDocument.h"
#include "export/ImageExport.h"
#include "export/JsonTable.h"
#include "export/RoomExport.h"
#include "export/TableExport.h"
#include "export/TableImport.h"
#include "FuzzSupport.h"
#include "patch/Patch.h"
#include "render/BlockSheet.h"
#include "render/HoverText.h"
#include "render/RoomImage.h"
#include "render/SheetRegion.h"
#include "rom/Crc32.h"
#include "rom/RomImage.h"
#include "rom/Rooms.h"

namespace {

using namespace quelmo;
using namespace quelmo::fuzz;
using quelmo::fuzz::Finding;

constexpr std::size_t kMaxFuzzRomBytes = 64 * 1024;
// The script's bytes, read in turn; 0 once they are used up.
class Script {
  public:
    explicit Script(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Done() const { return at_ >= bytes_.size(); }
    std::uint8_t Byte() { return Done() ? 0 : bytes_[at_++]; }
    int Below(int n) { return n > 0 ? Byte() % n : 0; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Apply Patch with the clipboard's bytes as the patch, or with a patch of a
// few bytes changed, made in either format: the patch made must give back
// what it was made from.
void ApplyPatchStep(QuelmoDocument& doc, Script& script, const QByteArray& clipBytes) {
    doc.StoreBlocks();
    const RomImage& image = doc.RomData();
    PatchBytes patch(clipBytes.begin(), clipBytes.end());
    if (script.Below(2) == 0 && !image.empty()) {
        RomImage changed = image;
        const std::size_t at = std::size_t(script.Byte()) * changed.size() / 256;
        const std::size_t count = 1 + script.Below(8);
        for (std::size_t i = at; i < at + count && i < changed.size(); ++i)
            changed[i] = script.Byte();
        const PatchFormat format = script.Below(2) ? PatchFormat::Bps : PatchFormat::Ips;
        patch = CreatePatch(format, image, changed);
        (void)ReadPatchInfo(patch);
        if (ApplyPatch(patch, image) != changed)
            Finding(std::string("an ") + PatchFormatName(format) +
                    " patch made of the image does not give the changed image");
    }
    if (auto step = MakeApplyPatchCommand(doc, patch, QStringLiteral("fuzz.ips")))
        doc.UndoStack().push(step.release());
}

// One step of the script: an edit, a move, an undo or a redo.
// Stroke ids for the room and tile strokes, as the tools number them.
std::uint64_t strokes = 0;

void Step(QuelmoDocument& doc, Script& script, const std::optional<BlockClip>& pasted,
          const QByteArray& clipBytes) {
    const TSADataFileStr& def = doc.TSADataFile();
    const int rows = std::max<int>(def.TSADataHeight, 1);
    const int columns = std::max<int>(def.TSADataWidth, 1);
    const std::int32_t blocks = std::max(doc.BlockCount(), 1);
    const int op = script.Below(19);
    if (Tracing())
        std::fprintf(stderr, "step %d at level %d, block %d, undo %d of %d\n", op,
                     doc.CurrentLevel(), doc.CurrentBlock(), doc.UndoStack().index(),
                     doc.UndoStack().count());
    switch (op) {
    case 0:
        doc.SelectBlock(script.Below(blocks));
        break;
    case 1:
        doc.SelectTile(script.Byte());
        break;
    case 2:
        doc.SelectTiles(script.Byte(), script.Byte());
        break;
    case 3:
        doc.SetCell(script.Below(rows + 1), script.Below(columns + 1));
        break;
    case 4:
        doc.PutTiles(script.Below(rows), script.Below(columns));
        break;
    case 5:
        doc.FillBlock();
        break;
    case 6:
        if (pasted && script.Below(2) == 0) {
            doc.PasteBlock(*pasted);
        } else if (auto clip = doc.CopyBlock()) {
            for (std::uint8_t& cell : clip->cells)
                cell = std::uint8_t(cell + script.Below(3));
            if (clip->attribute)
                clip->attribute = script.Byte();
            doc.PasteBlock(*clip);
        }
        break;
    case 7:
        doc.SetCellPalette(script.Below(rows), script.Below(columns), script.Below(4));
        break;
    case 8:
        doc.SetBlockPalette(script.Below(4));
        break;
    case 9: {
        const int box = 1 + script.Below(4);
        const std::uint8_t colour = std::uint8_t(script.Below(64));
        doc.SetPaletteByte(box, colour);
        // (A game colour outside the image stays as it is.)
        if (!doc.HasGamePalettes() && doc.PaletteByte(box) != colour)
            Finding(At(doc) + "palette box " + std::to_string(box) +
                    " does not show the colour put");
        break;
    }
    case 10:
        doc.SelectPalette(script.Below(4));
        break;
    case 11: {
        // A stroke of a few puts, as a drag paints; each must stay put.
        if (!doc.HasRooms())
            break;
        const int puts = 1 + script.Below(4);
        const std::uint64_t stroke = ++strokes;
        for (int i = 0; i < puts; ++i) {
            const std::int32_t room = script.Below(doc.RoomCount());
            const int row = script.Below(doc.RoomHeight());
            const int column = script.Below(doc.RoomWidth());
            doc.PutBlockInRoom(room, row, column, stroke);
            const int block = doc.CurrentBlock();
            const int now = doc.RoomCellBlock(room, row, column);
            doc.StoreBlocks();
            if (now == block && doc.RoomCellBlock(room, row, column) != block)
                Finding(At(doc) + "a put into room " + std::to_string(room) +
                        " was undone by the table's write-back");
            CheckUsage(doc, "a put into a room");
        }
        break;
    }
    case 12:
    case 13:
        if (doc.UndoStack().canUndo())
            doc.UndoStack().undo();
        break;
    case 14:
        if (doc.UndoStack().canRedo())
            doc.UndoStack().redo();
        break;
    case 15:
        switch (script.Below(5)) {
        case 0:
            doc.NextBlock();
            break;
        case 1:
            doc.PreviousBlock();
            break;
        case 2:
            doc.NextLevel();
            break;
        case 3:
            doc.PreviousLevel();
            break;
        default:
            doc.PickCellTile(script.Below(rows), script.Below(columns));
            doc.SelectRoom(script.Below(std::max(doc.RoomCount(), 1)));
            break;
        }
        break;
    case 16:
        ApplyPatchStep(doc, script, clipBytes);
        break;
    case 18: {
        // A stroke of pixels, as the pencil draws: each pixel drawn reads
        // back as drawn, the table's write-back included.
        const std::uint64_t stroke = ++strokes;
        const int pixels = 1 + script.Below(6);
        for (int i = 0; i < pixels; ++i) {
            const TilePixelValue pixel{script.Below(256), script.Below(8), script.Below(8),
                                       std::uint8_t(script.Below(4))};
            if (!doc.DrawTilePixels({&pixel, 1}, stroke))
                continue;
            doc.StoreBlocks();
            if (doc.TilePixelAt(pixel.tile, pixel.x, pixel.y) != int(pixel.value))
                Finding(At(doc) + "pixel (" + std::to_string(pixel.x) + ", " +
                        std::to_string(pixel.y) + ") of tile " + std::to_string(pixel.tile) +
                        " does not read back as drawn");
            CheckUsage(doc, "drawing a tile's pixel");
        }
        break;
    }
    case 17: {
        // Find Uses, pressed once or twice: the use shown is the one found.
        const std::int32_t block = doc.CurrentBlock();
        auto found = doc.NextUse(block, std::nullopt);
        if (found && script.Below(2))
            found = doc.NextUse(block, found->use);
        if (!found)
            break;
        doc.GoToUse(block, found->use);
        if (doc.CurrentBlock() != block || doc.CurrentRoom() != found->use.place.room ||
            (LevelsInUse(def) && doc.CurrentLevel() != found->use.level))
            Finding(At(doc) + "Find Uses did not show the use it found of block " +
                    std::to_string(block));
        break;
    }
    }
}

void Run(const QString& definition, const QString& rom, const QString& clipText,
         const QByteArray& clipBytes, std::span<const std::uint8_t> scriptBytes) {
    QuelmoDocument doc;
    try {
        doc.OpenDefinition(definition);
    } catch (const QuelmoError&) {
        // Checked from its text, as `check` and the window do then.
        try {
            RomImage image;
            LoadRomFile(rom, image);
            (void)FindingCountText(
                CountFindings(CheckUnloadableDefinitionFile(definition, &image)));
        } catch (const QuelmoError&) {
            // counts beyond the limits: refused before any check
        }
        return;
    }
    if (!WithinBounds(doc.TSADataFile()))
        return;
    try {
        doc.OpenRom(rom);
    } catch (const QuelmoError&) {
        return; // a table or pattern table the image cannot give
    }
    if (!doc.IsEditing())
        Finding("editing did not start with both files open");
    const TSADataFileStr& def = doc.TSADataFile();
    // The check, and a few of its findings gone to as the findings list does.
    const std::vector<quelmo::Finding> findings =
        CheckDefinitionFile(definition, def, doc.RomData());
    for (std::size_t i = 0; i < findings.size() && i < 4; ++i) {
        (void)PlaceText(findings[i].place);
        if (findings[i].place.romPosition)
            (void)RomPositionText(*findings[i].place.romPosition, doc.RomData());
        try {
            doc.GoToPlace(findings[i].level, findings[i].place.romPosition);
        } catch (const QuelmoError&) {
            // a level that cannot be read; the document stays as it was
        }
        CheckUsage(doc, "going to a finding");
    }

    // Every level (the first few), as the check and the views see it.
    const std::int32_t levels = LevelsInUse(def) ? def.NumberOfLevels : 1;
    for (std::int32_t level = 0; level < levels; ++level) {
        try {
            doc.OpenLevel(level);
        } catch (const QuelmoError&) {
            continue; // a level whose table or rooms cannot be read
        }
        CheckUsage(doc, "opening the level");
        CheckUses(doc);
        Draw(doc, level % 2 != 0);
        JsonRoundTrips(doc);
    }
    try {
        doc.OpenLevel(0);
    } catch (const QuelmoError&) {
        return;
    }
    if (doc.IsModified())
        Finding("the image counts as changed before any edit");
    const RomImage opened = doc.RomData();

    const std::optional<BlockClip> pasted = Clipboard(doc, clipText, clipBytes);
    TileClipboardForms(clipText, clipBytes);
    Script script(scriptBytes);
    while (!script.Done()) {
        try {
            Step(doc, script, pasted, clipBytes);
        } catch (const QuelmoError&) {
            // A level switch the level refuses; the document stays as it was.
        }
        CheckUsage(doc, "an edit");
    }
    CheckUses(doc);
    Draw(doc, true);
    (void)Clipboard(doc, clipText, clipBytes);

    while (doc.UndoStack().canUndo()) {
        doc.UndoStack().undo();
        CheckUsage(doc, "an undo");
    }
    doc.StoreBlocks();
    if (doc.RomData() != opened) {
        const auto diff =
            std::mismatch(opened.begin(), opened.end(), doc.RomData().begin(), doc.RomData().end());
        Finding("undoing every edit left the image changed at position " +
                std::to_string(diff.first - opened.begin()));
    }
    if (doc.IsModified())
        Finding("undoing every edit left the image counted as changed");
    while (doc.UndoStack().canRedo()) {
        doc.UndoStack().redo();
        CheckUsage(doc, "a redo");
    }

    ApplyText(doc, clipBytes);

    // What Save writes is the image, and then nothing is unsaved.
    try {
        if (doc.SaveRom() != SaveOutcome::Saved)
            Finding("Save found the file changed on disk, which nobody touched");
    } catch (const QuelmoError& e) {
        Finding(std::string("Save failed: ") + e.what());
    }
    if (doc.IsModified())
        Finding("the image counts as changed after Save");
    RomImage saved;
    LoadRomFile(rom, saved);
    if (saved != doc.RomData())
        Finding("the saved file is not the image");
    if (doc.RomFileCrc32() != RomCrc32(saved))
        Finding("the ROM's CRC-32 is not that of the saved file");
    const RomImage kept = doc.RomData();
    doc.CheckFilesOnDisk();
    if (doc.RomData() != kept)
        Finding("looking at the files after Save changed the image");
    doc.ReloadRom();
    if (doc.RomData() != kept || doc.IsModified())
        Finding("reading the saved file again changed the image");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The document's file watcher and signals want an application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quelmo::fuzz::WriteScratchFile;

    const std::uint8_t* end = data + size;
    const auto* first = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::uint8_t* clipStart = first ? first + 1 : end;
    const auto* second =
        static_cast<const std::uint8_t*>(std::memchr(clipStart, 0, std::size_t(end - clipStart)));
    const std::uint8_t* restStart = second ? second + 1 : end;
    const std::uint8_t* clipEnd = second ? second : end;

    std::size_t rest = std::size_t(end - restStart);
    std::size_t scriptSize = 0;
    if (rest > 0) {
        scriptSize = std::min<std::size_t>(restStart[rest - 1], rest - 1);
        --rest;
    }
    const std::size_t romSize = std::min(rest - scriptSize, kMaxFuzzRomBytes);

    const QString definition =
        WriteScratchFile("definition.ini", data, std::size_t((first ? first : end) - data));
    const QString rom = WriteScratchFile("game.nes", restStart, romSize);
    const QByteArray clipBytes(reinterpret_cast<const char*>(clipStart), clipEnd - clipStart);
    Run(definition, rom, QString::fromUtf8(clipBytes), clipBytes,
        std::span<const std::uint8_t>(restStart + (rest - scriptSize), scriptSize));
    return 0;
}
