// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "editor/FileWatch.h"
#include "editor/QuelmoDocument.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// Waits until `spy` has heard nothing for a few settling times.
void WaitUntilQuiet(const QSignalSpy& spy) {
    int heard = -1;
    while (heard != spy.count()) {
        heard = int(spy.count());
        QTest::qWait(2 * FileWatch::kSettleMs);
    }
}

// Writes `bytes` to `path` in `pieces` writes, a short pause apart, as a
// linker writes its output.
void WriteInPieces(const QString& path, const std::string& bytes, int pieces) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::size_t piece = bytes.size() / std::size_t(pieces) + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        file.write(bytes.data() + at, qint64(std::min(piece, bytes.size() - at)));
        file.flush();
        QTest::qWait(FileWatch::kSettleMs / 8);
    }
}

void Rename(const QString& from, const QString& to) {
    ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()),
              0);
}

struct WatchCase {
    const char* name;
    std::function<void(const TempDir&, const QString& watched)> change;
    int changes; // Changed signals once all is quiet
};

class FileWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(FileWatchTest, ToldOnceABurstSettles) {
    const WatchCase& c = GetParam();
    TempDir dir;
    const QString path = dir.Write("game.nes", "before");
    FileWatch watch;
    QSignalSpy changed(&watch, &FileWatch::Changed);
    // As the document does after each look at the files.
    QObject::connect(&watch, &FileWatch::Changed, [&] { watch.Watch({path, QString()}); });
    watch.Watch({path, QString()});
    c.change(dir, path);
    WaitUntilQuiet(changed);
    EXPECT_EQ(changed.count(), c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileWatchTest,
    ::testing::Values(
        WatchCase{"WrittenInPlace",
                  [](const TempDir&, const QString& path) { WriteFileBytes(path, "after"); }, 1},
        WatchCase{"WrittenInManyPieces",
                  [](const TempDir&, const QString& path) {
                      WriteInPieces(path, std::string(4096, 'x'), 16);
                  },
                  1},
        WatchCase{"ReplacedByRename",
                  [](const TempDir& dir, const QString& path) {
                      Rename(dir.Write("new.nes", "after"), path);
                  },
                  1},
        // The build's `rm -f game.nes`, then a while later its linker.
        WatchCase{"DeletedThenWrittenAgain",
                  [](const TempDir&, const QString& path) {
                      ASSERT_TRUE(QFile::remove(path));
                      QTest::qWait(3 * FileWatch::kSettleMs);
                      WriteInPieces(path, std::string(4096, 'y'), 8);
                  },
                  2},
        WatchCase{"AnotherFileOfTheFolder",
                  [](const TempDir& dir, const QString&) {
                      dir.Write("game.o", "object");
                      ASSERT_TRUE(QFile::remove(dir.Path("game.o")));
                  },
                  0}),
    CaseName());

// 2 x 2 blocks at $10 and the tiles after them: enough to start editing.
std::string MakeRom(char firstCell) {
    std::string rom(0x50, '\0');
    rom[0x10] = firstCell;
    return rom + std::string(4096, '\0');
}

const char* const kDefinition = "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                "PatternTableLocation=50\nTSADataLocation=10\n"
                                "NumberOfBlocksToLoad=4\n";

// The build deletes the ROM and links it again: the document takes it up.
TEST(WatchedDocument, ReloadsARomDeletedAndWrittenAgainOnce) {
    TempDir dir;
    const QString rom = dir.Write("game.nes", MakeRom(1));
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Write("game.ini", kDefinition));
    doc.OpenRom(rom);
    QSignalSpy notices(&doc, &QuelmoDocument::Notice);
    ASSERT_TRUE(QFile::remove(rom));
    QTest::qWait(3 * FileWatch::kSettleMs);
    WriteInPieces(rom, MakeRom(2), 16);
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc.RomData()[0x10] == 2; }, 5000));
    WaitUntilQuiet(notices);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("game.nes changed on disk and was reloaded"));

    // Still watched: the next build is taken up too.
    WriteInPieces(rom, MakeRom(3), 16);
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc.RomData()[0x10] == 3; }, 5000));
}

// A document that does not watch (the command-line tool's) never reloads.
TEST(WatchedDocument, ADocumentNotWatchingKeepsWhatItRead) {
    TempDir dir;
    const QString rom = dir.Write("game.nes", MakeRom(1));
    QuelmoDocument doc(nullptr, QuelmoDocument::FileWatching::Off);
    doc.OpenDefinition(dir.Write("game.ini", kDefinition));
    doc.OpenRom(rom);
    WriteInPieces(rom, MakeRom(2), 16);
    QTest::qWait(3 * FileWatch::kSettleMs);
    EXPECT_EQ(doc.RomData()[0x10], 1);
}

// A look at the ROM runs on another thread; what the document does meanwhile
// decides what it takes in.
struct LookCase {
    const char* name;
    // Runs right after the look starts, before its result can arrive.
    std::function<void(QuelmoDocument&, const TempDir&)> meanwhile;
    int firstCell;  // the block's first cell, once all is quiet
    QString notice; // the one notice, or empty for none
};

class RomLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(RomLookTest, TakesInOnlyWhatIsStillCurrent) {
    const LookCase& c = GetParam();
    TempDir dir;
    const QString rom = dir.Write("game.nes", MakeRom(1));
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Write("game.ini", kDefinition));
    doc.OpenRom(rom);
    QSignalSpy notices(&doc, &QuelmoDocument::Notice);
    WriteFileBytes(rom, MakeRom(2));
    doc.LookAtFilesOnDisk();
    ASSERT_TRUE(doc.IsLookingAtRom());
    c.meanwhile(doc, dir);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !doc.IsLookingAtRom(); }, 5000));
    WaitUntilQuiet(notices);
    EXPECT_EQ(int(doc.TSABlocks()[0][0][0]), c.firstCell);
    QStringList told;
    for (const QList<QVariant>& notice : notices)
        told.append(notice[0].toString());
    EXPECT_EQ(told, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, RomLookTest,
    ::testing::Values(LookCase{"Nothing", [](QuelmoDocument&, const TempDir&) {}, 2,
                               "game.nes changed on disk and was reloaded"},
                      // The edit is kept, and only told of the change.
                      LookCase{"AnEdit",
                               [](QuelmoDocument& doc, const TempDir&) {
                                   doc.SelectTile(7);
                                   doc.SetCell(0, 0);
                               },
                               7, "game.nes changed on disk"},
                      // The file's content the look measured against is gone.
                      LookCase{"AReload",
                               [](QuelmoDocument& doc, const TempDir&) { doc.ReloadRom(); }, 2, ""},
                      LookCase{"AnotherRom",
                               [](QuelmoDocument& doc, const TempDir& dir) {
                                   doc.OpenRom(dir.Write("other.nes", MakeRom(5)));
                               },
                               5, ""},
                      // The later change wins, and is taken in once.
                      LookCase{"AnotherChange",
                               [](QuelmoDocument& doc, const TempDir& dir) {
                                   WriteFileBytes(dir.Path("game.nes"), MakeRom(3));
                                   doc.LookAtFilesOnDisk();
                               },
                               3, "game.nes changed on disk and was reloaded"}),
    CaseName());

} // namespace
} // namespace quelmo::testing
