// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include <QFileInfo>
#include <QUndoStack>

#include "editor/QuelmoDocument.h"
#include "FakeDialogs.h"
#include "patch/Patch.h"
#include "rom/Crc32.h"

namespace quelmo::testing {
namespace {

// Drives the export and apply commands of the window with scripted dialog answers, and checks the
// results against ROM images built here. An exported patch is judged by the image it yields when
// applied, not by its own bytes, so the checks do not depend on how a format encodes a change.
// Answers are queued before the command that asks for them. The spans made here borrow their
// string, so that string must outlive the call that reads it.
ByteSpan Span(const std::string& bytes) {
    return ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The bytes read from the patch file are a temporary that lives to the end of the full expression,
// long enough for ApplyPatch to read them through the span.
std::string Applied(const QString& patchFile, const std::string& rom) {
    const RomImage result = ApplyPatch(Span(ReadFileBytes(patchFile)), Span(rom));
    return std::string(result.begin(), result.end());
}

// Eight digits and the terminator fill the nine characters. Zeros pad a small value, so 0x1A2B
// becomes 00001A2B, the form the error texts are compared with.
std::string Hex8(const std::string& bytes) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", unsigned(Crc32(Span(bytes).data(), bytes.size())));
    return text;
}

class PatchWindowTest : public EditorTest {
  protected:
    // Indexes the block table without a check, so a definition with at least one block must be in
    // use.
    int FirstCell() const {
        const QuelmoDocument& d = window->Document();
        return d.TSABlocks()[std::size_t(d.CurrentBlock())][0][0];
    }
    // The name picks the format as well as the file, as in "hack.ips" or "hack.bps". The lookup is
    // dereferenced unchecked, so the name must be one it knows.
    QString WritePatch(const char* name, const std::string& from, const std::string& to) {
        const PatchBytes patch =
            CreatePatch(*PatchFormatOfName(QString::fromLatin1(name)), Span(from), Span(to));
        // The size is passed along because a patch can hold zero bytes, which would end a plain C
        // string early.
        return dir.Write(
            QString::fromLatin1(name),
            std::string_view(reinterpret_cast<const char*>(patch.data()), patch.size()));
    }
    // The first argument is the index of the chosen entry in the list of originals. A test that
    // picks "Another file..." must also queue that file's path.
    void ExportPatch(std::optional<int> original, const QString& name) {
        dialogs->originalAnswers.push_back(original);
        dialogs->saveFileAnswers.push_back(name);
        Trigger(*window, "actExportPatch");
    }
    void ApplyPatchFile(const QString& file) {
        dialogs->answers.push_back(file);
        Trigger(*window, "actApplyPatch");
    }
    // The ROM the game shipped as, in this test: one tile byte differs.
    static std::string Clean() {
        // Flipping bits makes the byte differ from MakeRom whatever value it holds there.
        std::string clean = MakeRom();
        clean[kTilesAt + 3] ^= 0x0F;
        return clean;
    }
    // Copies the pixels, so the snapshot stays as it was when the strip is decoded again. The
    // strip exists once both files are open.
    std::vector<TColor32> Tiles() const {
        const Bitmap32* strip = window->Document().PatternStrip();
        return std::vector<TColor32>(strip->Bits(),
                                     strip->Bits() + std::size_t(strip->Width() * strip->Height()));
    }
    // The image expected after Put(0x16), which changes the first cell of block 0 and so the first
    // byte of the block table.
    std::string Edited() const {
        std::string edited = MakeRom();
        edited[kBlocksAt] = char(0x16);
        return edited;
    }
};

TEST_F(PatchWindowTest, ExportIsTheChangeFromTheRomFileWithUnsavedEdits) {
    EXPECT_FALSE(window->Action("actExportPatch")->isEnabled());
    EXPECT_FALSE(window->Action("actApplyPatch")->isEnabled());
    OpenBoth();
    ASSERT_TRUE(window->Action("actExportPatch")->isEnabled());
    Put(0x16);
    for (const char* name : {"edit.ips", "edit.bps"}) {
        SCOPED_TRACE(name);
        const QString file = dir.Path(QString::fromLatin1(name));
        ExportPatch(0, file);
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        EXPECT_EQ(dialogs->originalChoices.back(),
                  QStringList({"The ROM file as last read or saved", "Another file..."}));
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole ROM images.
        EXPECT_TRUE(Applied(file, MakeRom()) == Edited());
    }
    EXPECT_TRUE(ReadFileBytes(romPath) == MakeRom()) << "exporting is not saving";
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(PatchWindowTest, ExportCanStartFromAnotherFile) {
    const QString cleanPath = dir.Write("clean.nes", Clean());
    OpenBoth();
    Put(0x16);
    dialogs->answers.push_back(cleanPath);
    const QString file = dir.Path(QStringLiteral("other.bps"));
    // The list here is the ROM file, then "Another file...", so index 1 takes the path queued
    // above. The patch has to carry the tile difference as well as the edit.
    ExportPatch(1, file);
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_TRUE(Applied(file, Clean()) == Edited());
}

TEST_F(PatchWindowTest, ExportProposesARememberedRomWithTheDefinitionsCrc) {
    const QString cleanPath = dir.Write("clean.nes", Clean());
    WriteFileBytes(definitionPath, std::string(kDefinition) + "RomCRC32=" + Hex8(Clean()) + "\r\n");
    OpenDefinition(definitionPath);
    OpenRom(cleanPath); // remembered with the definition
    OpenRom(romPath);
    Put(0x16);
    const QString file = dir.Path(QStringLiteral("proposed.ips"));
    // The remembered ROM is put first and moves the other entries down, so index 0 now means
    // clean.nes.
    ExportPatch(0, file);
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(dialogs->originalChoices.back(),
              QStringList({"clean.nes (its CRC-32 is the definition's RomCRC32)",
                           "The ROM file as last read or saved", "Another file..."}));
    EXPECT_TRUE(Applied(file, Clean()) == Edited());
}

TEST_F(PatchWindowTest, ApplyIsOneUndoableUnsavedStepThatSaveWrites) {
    std::string patched = MakeRom();
    patched[kBlocksAt] = char(0x22);
    // A tile takes 16 bytes, so this is the first byte of tile 5; 0x81 flips a bit of the leftmost
    // and the rightmost pixel of its top row.
    patched[kTilesAt + 16 * 5] ^= 0x81; // a tile the pattern table shows
    for (const char* name : {"hack.ips", "hack.bps"}) {
        SCOPED_TRACE(name);
        // The pass before saved the patched bytes into this file, so it is written afresh. Opening
        // it again also has to start an empty undo stack, or the count of one would fail.
        const QString rom = dir.Write("game.nes", MakeRom());
        OpenBoth();
        const QString patch = WritePatch(name, MakeRom(), patched);
        const std::vector<TColor32> tiles = Tiles();
        ApplyPatchFile(patch);
        EXPECT_NE(Tiles(), tiles) << "the tiles are decoded again";
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        EXPECT_EQ(FirstCell(), 0x22);
        EXPECT_TRUE(window->isWindowModified());
        QUndoStack& undo = window->Document().UndoStack();
        ASSERT_EQ(undo.count(), 1);
        EXPECT_EQ(undo.text(0), QStringLiteral("Apply Patch ") + QString::fromLatin1(name));
        EXPECT_TRUE(ReadFileBytes(rom) == MakeRom()) << "applying is not saving";
        Trigger(*window, "actUndo");
        EXPECT_EQ(FirstCell(), 0x00);
        EXPECT_EQ(Tiles(), tiles);
        EXPECT_FALSE(window->isWindowModified()) << "undone is unchanged";
        Trigger(*window, "actRedo");
        EXPECT_EQ(FirstCell(), 0x22);
        Trigger(*window, "actSaveROM");
        // Polls the file for up to five seconds, and the modified mark is checked after the bytes
        // have arrived.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFileBytes(rom) == patched; }, 5000));
        EXPECT_FALSE(window->isWindowModified());
    }
}

TEST_F(PatchWindowTest, ARefusedPatchLeavesTheImageAsItWas) {
    std::string other = MakeRom();
    other[kTilesAt] ^= 1;
    std::string longer = MakeRom() + "tail";
    // BPS records the checksum of its source, so this patch is refused by CRC. IPS has no such
    // field, and the next one is refused for the size it would give.
    const QString otherRom = WritePatch("other.bps", other, MakeRom());
    const QString grows = WritePatch("grows.ips", MakeRom(), longer);
    // The explicit size keeps the embedded zeros: 5 bytes of magic, 3 of offset, 2 of length and 2
    // of data make 12. The record promises five data bytes and brings two.
    const QString cut = dir.Write("cut.ips", std::string("PATCH\0\0\x10\0\x05xy", 12));
    OpenBoth();
    Put(0x16);
    const int steps = window->Document().UndoStack().count();
    struct Case {
        QString file;
        QString error;
    } cases[] = {
        {otherRom, QString::fromStdString("This patch is for a ROM with CRC-32 " + Hex8(other) +
                                          "; this one's is " + Hex8(Edited()) + ".")},
        {grows, QString::fromStdString("This patch makes the ROM " + std::to_string(longer.size()) +
                                       " bytes long, and Quelmo edits it at its size of " +
                                       std::to_string(MakeRom().size()) +
                                       " bytes; apply it with quelmo-cli patch apply, then open "
                                       "the result.")},
        {cut, "The IPS patch is truncated: it ends before its EOF trailer."},
    };
    // The cases share one open ROM, so a refusal that changed anything would also upset the next
    // case. The CRC in the first message is that of the edited image, not of the file on disk.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialogs->errors.clear();
        ApplyPatchFile(c.file);
        EXPECT_EQ(dialogs->errors, QStringList{c.error});
        EXPECT_EQ(window->Document().UndoStack().count(), steps);
        EXPECT_EQ(
            std::string(window->Document().RomData().begin(), window->Document().RomData().end()),
            Edited());
        EXPECT_EQ(FirstCell(), 0x16);
    }
}

} // namespace
} // namespace quelmo::testing
