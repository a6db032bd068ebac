// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/RomImage.h"

#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/FileFixtures.h"
#include "support/CaseName.h"
#include "support/ErrorText.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Exercises loading and saving ROM files on real files that each test places in its own temporary
// folder or takes from the system's special files. A load must give exactly the bytes of the file,
// whatever the image held before, and a failed load must leave the old image in place. A save must
// give exactly the bytes of the image and keep the permissions of the target, and a failed save
// must leave the old file and the folder as they were. The failure cases compare the whole error
// text, so a change of wording in the loader or saver shows up here.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;
using ::quelmo::testing::ErrorText;
using ::quelmo::testing::FileSizeLimit;

using quelmo::testing::FifoRelease;
using quelmo::testing::MakeFifo;
using quelmo::testing::MakeSparseFile;
using quelmo::testing::MakeSymlink;
using quelmo::testing::ReadFileBytes;
using quelmo::testing::TempDir;
using quelmo::testing::WriteFileBytes;

// Adding i >> 8 makes each 256-byte page differ from the one before it, since i * 7 alone repeats
// every 256 bytes. With seed 3, byte 0 is 3 and byte 256 is 4, so a page that is dropped or read
// twice shows in a comparison. The whole pattern repeats only after 65536 bytes.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed + (i >> 8)) & 0xFF);
    return bytes;
}

// Copying by iterator range keeps zero bytes, which the pattern contains, instead of ending at the
// first one.
RomImage AsImage(const std::string& bytes) {
    return RomImage(bytes.begin(), bytes.end());
}

std::string AsBytes(const RomImage& image) {
    return std::string(image.begin(), image.end());
}

struct RoundTripCase {
    const char* name;
    std::size_t size;
};

class RomRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// A file of n bytes loads as exactly n bytes, and saving it again reproduces
// the file, header included.
TEST_P(RomRoundTrip, LoadThenSaveReproducesTheFile) {
    TempDir dir;
    std::string bytes = Pattern(GetParam().size, 3);
    // Shorter files keep the plain pattern. Replacing four characters in a string of 0 or 1 bytes
    // would lengthen it to 4, and the cases Empty and OneByte would no longer have their sizes.
    if (bytes.size() >= 16)
        bytes.replace(0, 4, "NES\x1A");
    const QString source = dir.Write("game.nes", bytes);

    // The image starts with five bytes, so the empty and the one-byte file also prove that a load
    // drops what was there.
    RomImage rom = AsImage("stale");
    LoadRomFile(source, rom);
    // A wrong size ends the case here, before the contents are compared and a wrong image is
    // saved.
    ASSERT_EQ(rom.size(), bytes.size());
    EXPECT_EQ(AsBytes(rom), bytes);

    // This path does not exist yet, so the save has to create the file; replacing an existing one
    // is tested further down.
    const QString copy = dir.Path("copy.nes");
    SaveRomFile(copy, rom);
    EXPECT_EQ(ReadFileBytes(copy), bytes);
}

// Small is 24592 bytes and Large is 393237. The 5 extra bytes of Large keep its length from being
// a round number, so a loader that reads or rounds to whole blocks would lose or add bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, RomRoundTrip,
                         ::testing::Values(RoundTripCase{"Empty", 0}, RoundTripCase{"OneByte", 1},
                                           RoundTripCase{"HeaderOnly", 16},
                                           RoundTripCase{"Small", 16 + 0x4000 + 0x2000},
                                           RoundTripCase{"Large", 16 + 0x40000 + 0x20000 + 5}),
                         CaseName());

// One image object goes from 5000 bytes to 40 and back to 5000. The second load would leave a tail
// of old bytes if it only overwrote the start, and the third must grow the image again.
TEST(RomImage, EachLoadReplacesTheWholeImage) {
    TempDir dir;
    const std::string longer = Pattern(5000, 1);
    const std::string shorter = Pattern(40, 2);
    RomImage rom;
    LoadRomFile(dir.Write("long.nes", longer), rom);
    LoadRomFile(dir.Write("short.nes", shorter), rom);
    EXPECT_EQ(AsBytes(rom), shorter);
    LoadRomFile(dir.Write("long2.nes", longer), rom);
    EXPECT_EQ(AsBytes(rom), longer);
}

// Files in /proc state a size of 0, so the image must come from reading to
// the end.
TEST(RomImage, LoadsAFileWhoseSizeIsNotKnownInAdvance) {
    const QString path = "/proc/self/cmdline";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An empty file would make the comparison below pass without any reading to the end, so the
    // test insists on some content first.
    ASSERT_FALSE(bytes.isEmpty());
    RomImage rom;
    LoadRomFile(path, rom);
    EXPECT_EQ(AsBytes(rom), bytes.toStdString());
}

TEST(RomImage, LoadsThroughASymlinkToARegularFile) {
    TempDir dir;
    const std::string bytes = Pattern(100, 3);
    // The link and its target share one temporary folder, and the load is given only the name of
    // the link.
    ASSERT_TRUE(MakeSymlink(dir.Write("game.nes", bytes), dir.Path("link.nes")));
    RomImage rom;
    LoadRomFile(dir.Path("link.nes"), rom);
    EXPECT_EQ(AsBytes(rom), bytes);
}

// The path depends on a temporary folder that exists only while the test runs, so a case carries a
// function that builds the path. The lambdas capture nothing, which lets them convert to plain
// function pointers.
struct FailedLoadCase {
    const char* name;
    // Returns the path to load; empty to skip the case on this machine.
    QString (*path)(const TempDir& dir);
    const char* text; // "<path>" stands for the path
};

class RomFailedLoad : public ::testing::TestWithParam<FailedLoadCase> {};

// Special files are refused before they are opened, so none can block or
// stream without end.
TEST_P(RomFailedLoad, RaisesAndKeepsThePreviousImage) {
    TempDir dir;
    const QString path = GetParam().path(dir);
    if (path.isEmpty())
        GTEST_SKIP() << "no such file on this machine";
    FifoRelease release(path);
    // The old image has 64 bytes, so a load that clears it or fills part of it before failing no
    // longer matches.
    const RomImage previous = AsImage(Pattern(64, 5));
    RomImage rom = previous;
    std::string expected = GetParam().text;
    // Just the first placeholder is replaced, and 6 is its length. A text without one, such as the
    // read error, is compared as it stands.
    if (const std::size_t at = expected.find("<path>"); at != std::string::npos)
        expected.replace(at, 6, path.toStdString());
    EXPECT_EQ(ErrorText([&] { LoadRomFile(path, rom); }), expected);
    EXPECT_EQ(rom, previous);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RomFailedLoad,
    ::testing::Values(FailedLoadCase{"MissingFile",
                                     [](const TempDir& d) { return d.Path("absent.nes"); },
                                     "Cannot open file <path>"},
                      FailedLoadCase{"Directory",
                                     [](const TempDir& d) {
                                         // The folder bears a ROM file's name, so the refusal has
                                         // to come from what it is and not from its extension.
                                         QDir().mkpath(d.Path("folder.nes"));
                                         return d.Path("folder.nes");
                                     },
                                     "Cannot open file <path>"},
                      FailedLoadCase{"Fifo",
                                     [](const TempDir& d) {
                                         MakeFifo(d.Path("pipe.nes"));
                                         return d.Path("pipe.nes");
                                     },
                                     "'<path>' is not a regular file."},
                      FailedLoadCase{"SymlinkToDevUrandom",
                                     [](const TempDir& d) {
                                         // The expected text names the link and not the device
                                         // behind it, while the kind of file is judged by the
                                         // target.
                                         MakeSymlink("/dev/urandom", d.Path("random.nes"));
                                         return d.Path("random.nes");
                                     },
                                     "'<path>' is not a regular file."},
                      FailedLoadCase{"LargerThan64MiB",
                                     [](const TempDir& d) {
                                         // One byte above the limit: 64 * 1024 * 1024 is 67108864,
                                         // and the text states 67108865. Widening to off_t comes
                                         // before the addition. The file is sparse, so the case
                                         // does not need 64 MiB of disk space.
                                         MakeSparseFile(d.Path("big.nes"), off_t(kMaxRomBytes) + 1);
                                         return d.Path("big.nes");
                                     },
                                     "'<path>' is 67108865 bytes; Quelmo reads ROM files of at "
                                     "most 64 MiB."},
                      // Reading the start of a process's own address space fails with an I/O
                      // error after a successful open: a real read failure, also for root.
                      FailedLoadCase{"ReadFails",
                                     [](const TempDir&) {
                                         // Whether this file can be opened depends on the system,
                                         // so the case tries it first. The null string returned on
                                         // failure counts as empty, which makes the test skip
                                         // itself.
                                         QFile probe("/proc/self/mem");
                                         return probe.open(QIODevice::ReadOnly)
                                                    ? QString("/proc/self/mem")
                                                    : QString();
                                     },
                                     "Stream read error"}),
    CaseName());

TEST(RomImage, SavingAnEmptyImageWritesAnEmptyFile) {
    TempDir dir;
    // The target already holds 100 bytes, so the save must cut it down to nothing. With a new
    // file, a save that skipped the writing could pass.
    const QString path = dir.Write("game.nes", Pattern(100, 1));
    SaveRomFile(path, RomImage{});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(RomImage, SaveKeepsTheFilesPermissions) {
    TempDir dir;
    const QString path = dir.Write("game.nes", Pattern(100, 1));
    const QByteArray native = QFile::encodeName(path);
    // The mode is set after the file is written and differs from 0644, which a new file commonly
    // gets under a umask of 022. A save that swaps in a new file without carrying the mode over is
    // therefore noticed.
    ASSERT_EQ(chmod(native.constData(), 0640), 0);
    SaveRomFile(path, AsImage(Pattern(200, 2)));
    // Shows that the save took place; a save that did nothing would keep the permissions too.
    EXPECT_EQ(ReadFileBytes(path), Pattern(200, 2));
    struct stat info {};
    ASSERT_EQ(stat(native.constData(), &info), 0);
    // The mask removes the file type from st_mode and keeps the permission bits along with setuid,
    // setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// As with the loads, a function builds the path, because it may first have to create something in
// the test's own folder.
struct FailedCreateCase {
    const char* name;
    // Prepares the folder and returns the target path.
    QString (*prepare)(const TempDir& dir);
};

class RomFailedCreate : public ::testing::TestWithParam<FailedCreateCase> {};

TEST_P(RomFailedCreate, RaisesCannotCreateFileAndLeavesTheFolderAsItWas) {
    TempDir dir;
    const QString path = GetParam().prepare(dir);
    // The listing is taken after the case is prepared, so a folder made as the target belongs to
    // both lists. Hidden entries are included so that a leftover temporary file with a leading dot
    // is seen.
    const QStringList before = QDir(dir.Path("")).entryList(QDir::AllEntries | QDir::Hidden);
    EXPECT_EQ(ErrorText([&] { SaveRomFile(path, AsImage(Pattern(50, 1))); }),
              "Cannot create file " + path.toStdString());
    EXPECT_EQ(QDir(dir.Path("")).entryList(QDir::AllEntries | QDir::Hidden), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RomFailedCreate,
                         ::testing::Values(FailedCreateCase{"MissingParentFolder",
                                                            [](const TempDir& d) {
                                                                // Two levels are missing here. If the save created
                                                                // parent folders on its own, "no" would appear in
                                                                // the second listing.
                                                                return d.Path("no/such/game.nes");
                                                            }},
                                           FailedCreateCase{"TargetIsAFolder",
                                                            [](const TempDir& d) {
                                                                QDir().mkpath(d.Path("game.nes"));
                                                                return d.Path("game.nes");
                                                            }}),
                         CaseName());

TEST(RomImage, FailedWriteLeavesTheFileByteIdentical) {
    TempDir dir;
    const std::string original = Pattern(1000, 4);
    const QString path = dir.Write("game.nes", original);
    {
        // The limit lies above the 1000 bytes of the original and below the 100000 of the new
        // image, so the save can start writing and fails part of the way through.
        FileSizeLimit limit(4096);
        // Without a limit in force the save would succeed and overwrite the file, and the checks
        // below would say nothing about a failed write.
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(ErrorText([&] { SaveRomFile(path, AsImage(Pattern(100000, 8))); }),
                  "Stream write error");
    }
    EXPECT_EQ(ReadFileBytes(path), original);
    // The original must be the one file left, so a partly written temporary file, hidden or not,
    // has to be gone after the failure.
    EXPECT_EQ(QDir(dir.Path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"game.nes"});
}

// Root ignores folder permissions, so this case only runs for other users.
TEST(RomImage, SaveInAReadOnlyFolderLeavesTheFileByteIdentical) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    // Old and new contents have the same length and differ by their seed alone, so the final
    // comparison depends on the bytes.
    const std::string original = Pattern(300, 6);
    const QString path = dir.Write("game.nes", original);
    const QString folder = dir.Path("");
    // Read and execute still let the file be found and opened, but no entry can be added to the
    // folder. The save must fail although the file itself is writable, so it needs write access to
    // the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const std::string text = ErrorText([&] { SaveRomFile(path, AsImage(Pattern(300, 7))); });
    // Write access returns before anything is checked, so that the folder's contents can be
    // deleted again whatever the checks say. That is why the error text is kept in a variable.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(text, "Cannot create file " + path.toStdString());
    EXPECT_EQ(ReadFileBytes(path), original);
}

} // namespace
} // namespace quelmo
