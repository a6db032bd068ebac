// SPDX-License-Identifier: GPL-3.0-or-later
// Another program writes the ROM at the worst moments of a save. The moments
// are scripted by standing in for the system calls a save makes, so this
// file is a test program of its own.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <sys/syscall.h>
#include <unistd.h>

#include "editor/QuelmoDocument.h"
#include "EditorFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

enum class Moment { FirstReadOrWriteInPlace, Rename, AfterRename };
Moment moment = Moment::Rename;

// What another program does, once, when the save first reaches its moment.
std::function<void()> otherProgram;

void RunOtherProgramOnce() {
    if (!otherProgram)
        return;
    const std::function<void()> run = std::move(otherProgram);
    otherProgram = nullptr;
    run();
}

// Writes `byte` at `at` of the file in place, as a program that patches a
// ROM does.
void WriteInPlace(const QString& path, long at, char byte) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(syscall(SYS_pwrite64, fd, &byte, 1, at), 1);
    ::close(fd);
}

// Writes the file again as `bytes`, read from it earlier, with `byte` at
// `at`, as a program that saves by a rename does.
void WriteByRename(const QString& path, std::string bytes, long at, char byte) {
    bytes[std::size_t(at)] = byte;
    const QString fresh = path + QStringLiteral(".new");
    WriteFileBytes(fresh, bytes);
    ASSERT_EQ(syscall(SYS_rename, QFile::encodeName(fresh).constData(),
                      QFile::encodeName(path).constData()),
              0);
}

// Where two contents first differ, or -1.
long FirstDifference(const std::string& a, const std::string& b) {
    const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return at == a.end() && a.size() == b.size() ? -1 : long(at - a.begin());
}

// A ROM of 16 blocks of 2 x 2 at $10 and 256 tiles at $60.
std::string MakeRom() {
    return CountingBlocks() + ValueTiles(256);
}

const char* const kDefinition = "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                "PatternTableLocation=60\nTSADataLocation=10\n"
                                "NumberOfBlocksToLoad=16\n";

struct WriterCase {
    const char* name;
    bool hardLinked;
    Moment moment;
    bool byRename; // the other program replaces the file, else writes in place
    long at;       // where it writes; the user's byte is $10
    bool clash;    // the save says its bytes were kept over the other program's
};

class WriterDuringSave : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterDuringSave, LosesNothingOrSaysSo) {
    const WriterCase& c = GetParam();
    TempDir dir;
    const QString rom = dir.Write("game.nes", MakeRom());
    if (c.hardLinked) {
        ASSERT_EQ(::link(QFile::encodeName(rom).constData(),
                         QFile::encodeName(dir.Path("alias.nes")).constData()),
                  0);
    }
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Write("game.ini", kDefinition));
    doc.OpenRom(rom);
    doc.SelectTile(0x99);
    doc.SetCell(0, 0); // $10
    QSignalSpy notices(&doc, &QuelmoDocument::Notice);

    const std::string readBefore = ReadFileBytes(rom); // by the other program
    otherProgram = [&] {
        if (c.byRename)
            WriteByRename(rom, readBefore, c.at, char(0x5A));
        else
            WriteInPlace(rom, c.at, char(0x5A));
    };
    moment = c.moment;
    ASSERT_EQ(doc.SaveRom(), SaveOutcome::Saved);
    EXPECT_EQ(otherProgram, nullptr) << "the moment never came";
    otherProgram = nullptr;

    std::string expected = MakeRom();
    expected[std::size_t(c.at)] = char(0x5A);
    expected[0x10] = char(0x99);
    EXPECT_EQ(FirstDifference(ReadFileBytes(rom), expected), -1) << "in the file";
    EXPECT_EQ(FirstDifference(std::string(doc.RomData().begin(), doc.RomData().end()), expected),
              -1)
        << "in the document";
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(notices.count(), c.clash ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterDuringSave,
    ::testing::Values(
        WriterCase{"InPlaceBeforeTheInPlaceWrite", true, Moment::FirstReadOrWriteInPlace, false,
                   0x20, false},
        WriterCase{"InPlaceJustBeforeTheRename", false, Moment::Rename, false, 0x20, false},
        WriterCase{"ByRenameJustBeforeTheRename", false, Moment::Rename, true, 0x20, false},
        WriterCase{"OnTheUsersByteJustBeforeTheRename", false, Moment::Rename, false, 0x10, true},
        // Its file, read before the save, takes the name from the saved one.
        WriterCase{"ByRenameJustAfterTheRename", false, Moment::AfterRename, true, 0x20, false}),
    CaseName());

} // namespace
} // namespace quelmo::testing

// The system calls a save makes at its moments; each runs the other program
// first when its moment has come.
extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
    if (quelmo::testing::moment == quelmo::testing::Moment::FirstReadOrWriteInPlace)
        quelmo::testing::RunOtherProgramOnce();
    return ssize_t(syscall(SYS_pread64, fd, buffer, size, at));
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t at) {
    if (quelmo::testing::moment == quelmo::testing::Moment::FirstReadOrWriteInPlace)
        quelmo::testing::RunOtherProgramOnce();
    return ssize_t(syscall(SYS_pwrite64, fd, buffer, size, at));
}

namespace {

template <typename Rename> int AtTheRename(Rename&& rename) {
    using quelmo::testing::Moment;
    if (quelmo::testing::moment == Moment::Rename)
        quelmo::testing::RunOtherProgramOnce();
    const int result = rename();
    if (quelmo::testing::moment == Moment::AfterRename)
        quelmo::testing::RunOtherProgramOnce();
    return result;
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    return AtTheRename([&] { return int(syscall(SYS_rename, from, to)); });
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
    return AtTheRename(
        [&] { return int(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags)); });
}
