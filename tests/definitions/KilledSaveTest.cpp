// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/AtomicFile.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "definitions/AtomicFileFixtures.h"
#include "definitions/Definition.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;
using ::quelmo::testing::FolderEntries;
using ::quelmo::testing::Native;
using ::quelmo::testing::Pattern;
using ::quelmo::testing::ReadFileBytes;
using ::quelmo::testing::Replace;
using ::quelmo::testing::SameBytes;
using ::quelmo::testing::TempDir;

pid_t GonePid() {
    const pid_t child = fork();
    if (child == 0)
        std::_Exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A save killed at any point leaves the file with its old or its new content,
// and never shorter; a hard-linked file, updated in place, may hold a mix of
// old and new bytes within the changed ranges but nothing else. When its size
// changes, the file may hold anything, but then a kept copy holds the old
// content. The next save removes the scratch files the killed ones left, and
// never a kept copy.
struct KillCase {
    const char* name;
    bool hardLinked;
    std::size_t newSize; // the size of the new content; the old one is 1 MiB
};

class KilledSave : public ::testing::TestWithParam<KillCase> {};

// Set in a child that is to be killed just as its save cuts the file.
volatile bool killAtTruncation = false;

pid_t StartSave(const QString& path, const std::string& bytes, bool atTruncation = false) {
    const pid_t child = fork();
    if (child == 0) {
        killAtTruncation = atTruncation;
        try {
            Replace(path, bytes);
        } catch (...) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    return child;
}

// The old content with changes all over it (many ranges), cut or extended
// to `size`.
std::string ChangedContent(const std::string& before, std::size_t size) {
    std::string after = before;
    for (std::size_t i = 0; i < after.size(); i += 300)
        after[i] = char(after[i] ^ 0x5A);
    after.resize(size);
    for (std::size_t i = before.size(); i < size; ++i)
        after[i] = char(i * 7);
    return after;
}

// What a kill may leave of a save from `before` to `after`: the whole file,
// or, in place, a mix within the changed ranges, or a kept copy of the old
// content beside whatever the file holds.
::testing::AssertionResult WholeOrKept(const QString& path, const std::string& before,
                                       const std::string& after, bool mixAllowed) {
    const std::string now = ReadFileBytes(path);
    if (const std::optional<QString> copy = FindKeptCopy(path)) {
        if (ReadFileBytes(*copy) == before)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a kept copy without the old content";
    }
    if (now == before || now == after)
        return ::testing::AssertionSuccess();
    if (mixAllowed && before.size() == after.size() && now.size() == before.size()) {
        std::size_t i = 0;
        while (i < now.size() && (now[i] == before[i] || now[i] == after[i]))
            ++i;
        if (i == now.size())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "byte " << i << " is neither old nor new";
    }
    return ::testing::AssertionFailure()
           << now.size() << " bytes, neither old nor new, of " << before.size() << " and "
           << after.size() << ", and no kept copy";
}

TEST_P(KilledSave, LeavesTheOldOrTheNewContentOrAKeptCopy) {
    const KillCase& c = GetParam();
    constexpr std::size_t kSize = std::size_t(1) << 20;
    const std::string before = Pattern(kSize, 1);
    const std::string after = ChangedContent(before, c.newSize);
    TempDir dir;
    const QString path = dir.Write("game.nes", before);
    const QString alias = dir.Path("alias.nes");
    QStringList names{"game.nes"};
    if (c.hardLinked) {
        ASSERT_EQ(link(Native(path).c_str(), Native(alias).c_str()), 0);
        names.prepend("alias.nes");
    }

    // How long one save takes here, so that the kills land all through one.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(waitpid(StartSave(path, after), &status, 0) > 0 && status == 0, true);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();

    std::minstd_rand random(21);
    for (int round = 0; round < 30; ++round) {
        DiscardKeptCopies(path);                       // each round's copy is its own
        quelmo::testing::WriteFileBytes(path, before); // in place: the links stay
        const pid_t child = StartSave(path, after);
        ASSERT_GT(child, 0);
        usleep(useconds_t(random() % std::uint64_t(took + 1)));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ASSERT_TRUE(WholeOrKept(path, before, after, c.hardLinked)) << "round " << round;
        if (c.hardLinked) {
            ASSERT_EQ(ReadFileBytes(alias), ReadFileBytes(path)) << "round " << round;
        }
    }

    const std::optional<QString> kept = FindKeptCopy(path);
    Replace(path, after);
    EXPECT_TRUE(SameBytes(ReadFileBytes(path), after));
    EXPECT_EQ(FindKeptCopy(path), kept) << "the next save removed a kept copy";
    DiscardKeptCopies(path);
    EXPECT_EQ(FolderEntries(dir), names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledSave,
    ::testing::Values(KillCase{"SingleName", false, std::size_t(1) << 20},
                      KillCase{"HardLinked", true, std::size_t(1) << 20},
                      KillCase{"HardLinkedShorter", true, std::size_t(3) << 18},
                      KillCase{"HardLinkedLonger", true, std::size_t(5) << 18}),
    CaseName());

// A kill just as the save cuts a hard-linked file to its new size: the file
// must already hold its new bytes, or a kept copy the old ones, and the next
// save keeps that copy until it is restored.
class KilledAtTruncation : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledAtTruncation, LeavesAWholeFileOrARestorableCopy) {
    const KillCase& c = GetParam();
    const std::string before = Pattern(1000, 1);
    const std::string after = ChangedContent(before, c.newSize);
    TempDir dir;
    const QString path = dir.Write("game.ini", before);
    const QString alias = dir.Path("alias.ini");
    ASSERT_EQ(link(Native(path).c_str(), Native(alias).c_str()), 0);

    int status = 0;
    ASSERT_GT(waitpid(StartSave(path, after, true), &status, 0), 0);
    EXPECT_TRUE(WholeOrKept(path, before, after, false));
    EXPECT_EQ(ReadFileBytes(alias), ReadFileBytes(path));

    const std::optional<QString> kept = FindKeptCopy(path);
    Replace(path, "the next save");
    EXPECT_EQ(FindKeptCopy(path), kept);
    if (kept) {
        RestoreKeptCopy(path, *kept);
        EXPECT_EQ(ReadFileBytes(alias), before);
        EXPECT_EQ(FindKeptCopy(path), std::nullopt);
    }
    EXPECT_EQ(FolderEntries(dir), (QStringList{"alias.ini", "game.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledAtTruncation,
                         ::testing::Values(KillCase{"Shorter", true, 10},
                                           KillCase{"Longer", true, 3000}),
                         CaseName());

// The same kill during the saves that change a hard-linked definition's
// size: a palette save that adds a value, and check --write-crc.
struct DefinitionKillCase {
    const char* name;
    const char* before;
    void (*save)(const QString& path);
};

class KilledDefinitionSave : public ::testing::TestWithParam<DefinitionKillCase> {};

TEST_P(KilledDefinitionSave, LeavesAWholeFileOrARestorableCopy) {
    const DefinitionKillCase& c = GetParam();
    TempDir dir;
    // What the save writes, found on a file of one name.
    const QString plain = dir.Write("plain.ini", c.before);
    c.save(plain);
    const std::string after = ReadFileBytes(plain);
    ASSERT_NE(after.size(), std::string(c.before).size()) << "the save must change the size";
    QFile::remove(plain);

    const QString path = dir.Write("game.ini", c.before);
    ASSERT_EQ(link(Native(path).c_str(), Native(dir.Path("alias.ini")).c_str()), 0);
    const pid_t child = fork();
    if (child == 0) {
        killAtTruncation = true;
        try {
            c.save(path);
        } catch (...) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_GT(waitpid(child, &status, 0), 0);
    EXPECT_TRUE(WholeOrKept(path, c.before, after, false));
    EXPECT_EQ(ReadFileBytes(dir.Path("alias.ini")), ReadFileBytes(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledDefinitionSave,
    ::testing::Values(DefinitionKillCase{"PaletteValueAdded",
                                         "[General]\nGameName=Quest\nPaletteByte1=0F\n",
                                         [](const QString& p) {
                                             TSADataFileStr def;
                                             def.PaletteByte1 = 0x0F;
                                             def.PaletteByte2 = 0x21;
                                             SavePaletteConfig(p, def, {false, true, false, false});
                                         }},
                      DefinitionKillCase{"CrcAdded", "[General]\nGameName=Quest\n",
                                         [](const QString& p) { WriteRomCrc32(p, 0x12345678); }},
                      DefinitionKillCase{"CrcMendedShorter",
                                         "[General]\nRomCRC32=$0BADF00D\nGameName=Quest\n",
                                         [](const QString& p) { WriteRomCrc32(p, 0x12345678); }}),
    CaseName());

// Which kept copy the next open offers back.
struct KeptCase {
    const char* name;
    QStringList copies; // beside game.nes, oldest first; "<gone>" and "<running>" stand for pids
    QString offered;    // the one FindKeptCopy finds, or "" for none
};

class FindsKeptCopy : public ::testing::TestWithParam<KeptCase> {};

TEST_P(FindsKeptCopy, OffersTheNewestOfASaveThatEnded) {
    const KeptCase& c = GetParam();
    TempDir dir;
    const QString path = dir.Write("game.nes", "short");
    const QString gone = QString::number(GonePid());
    const QString running = QString::number(getppid());
    auto named = [&](QString name) {
        return name.replace("<gone>", gone).replace("<running>", running);
    };
    long long second = 1000000000;
    for (const QString& copy : c.copies) {
        const QString file = dir.Write(named(copy), "whole " + copy.toStdString());
        const timespec times[2] = {{second, 0}, {second, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Native(file).c_str(), times, 0), 0);
        second += 10;
    }
    const std::optional<QString> found = FindKeptCopy(path);
    if (c.offered.isEmpty()) {
        EXPECT_EQ(found, std::nullopt);
        return;
    }
    ASSERT_NE(found, std::nullopt);
    EXPECT_EQ(QFileInfo(*found).fileName(), named(c.offered));

    RestoreKeptCopy(path, *found);
    EXPECT_EQ(ReadFileBytes(path), "whole " + c.offered.toStdString());
    EXPECT_EQ(FindKeptCopy(path), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindsKeptCopy,
    ::testing::Values(
        KeptCase{"None", {}, ""},
        KeptCase{"OfAGoneProcess",
                 {".game.nes.quelmo-kept-<gone>-abcdef"},
                 ".game.nes.quelmo-kept-<gone>-abcdef"},
        KeptCase{"Unnumbered", {".game.nes.quelmo-kept-abcdef"}, ".game.nes.quelmo-kept-abcdef"},
        KeptCase{"OfASaveStillRunning", {".game.nes.quelmo-kept-<running>-abcdef"}, ""},
        KeptCase{"AScratchFile", {".game.nes.quelmo-<gone>-abcdef"}, ""},
        KeptCase{"AnotherFilesCopy", {".other.nes.quelmo-kept-<gone>-abcdef"}, ""},
        KeptCase{"TheNewest",
                 {".game.nes.quelmo-kept-<gone>-first1", ".game.nes.quelmo-kept-<gone>-second",
                  ".game.nes.quelmo-kept-<gone>-third3"},
                 ".game.nes.quelmo-kept-<gone>-third3"}),
    CaseName());

struct ScratchCase {
    const char* name;
    std::string (*fileName)(); // a file beside game.nes before the save
    bool removed;
};

class StaleScratchFiles : public ::testing::TestWithParam<ScratchCase> {};

TEST_P(StaleScratchFiles, ASaveRemovesOnlyThoseOfAGoneProcess) {
    const ScratchCase& c = GetParam();
    TempDir dir;
    const QString path = dir.Write("game.nes", "old");
    const QString other = QString::fromStdString(c.fileName());
    dir.Write(other, "scratch");
    Replace(path, "new");
    EXPECT_EQ(FolderEntries(dir).contains(other), !c.removed);
    EXPECT_EQ(ReadFileBytes(path), "new");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleScratchFiles,
    ::testing::Values(
        ScratchCase{"ProcessGone",
                    [] { return ".game.nes.quelmo-" + std::to_string(GonePid()) + "-abcdef"; },
                    true},
        ScratchCase{"ProcessRunning",
                    [] { return ".game.nes.quelmo-" + std::to_string(getpid()) + "-abcdef"; },
                    false},
        ScratchCase{"AnotherFilesScratch",
                    [] { return ".other.nes.quelmo-" + std::to_string(GonePid()) + "-abcdef"; },
                    false},
        ScratchCase{"KeptCopy", [] { return std::string(".game.nes.quelmo-kept-abcdef"); }, false},
        ScratchCase{"KeptCopyOfAGoneProcess",
                    [] { return ".game.nes.quelmo-kept-" + std::to_string(GonePid()) + "-abcdef"; },
                    false}),
    CaseName());

} // namespace
} // namespace quelmo

// The saves in this test program cut files through here, so that a test can
// kill one just after the cut, when a file that was cut first is shortest.
extern "C" int ftruncate(int fd, off_t length) noexcept {
    const long result = syscall(SYS_ftruncate, fd, length);
    if (quelmo::killAtTruncation)
        raise(SIGKILL);
    return int(result);
}
