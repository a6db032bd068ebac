// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/RegularFile.h"

#include <string>

#include <gtest/gtest.h>
#include <QDir>

#include "definitions/Error.h"
#include "definitions/FileFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;
using ::quelmo::testing::FifoRelease;
using ::quelmo::testing::MakeFifo;
using ::quelmo::testing::MakeSparseFile;
using ::quelmo::testing::MakeSymlink;
using ::quelmo::testing::TempDir;

constexpr std::uint64_t kLimit = 4096;

enum class Outcome {
    Content,           // the file's bytes are `text`
    ContentStartsWith, // for files whose content the test cannot know whole
    Missing,
    Error, // the error text is `text` with "<path>" standing for the path
};

struct ReadCase {
    const char* name;
    // Makes the file and returns its path; empty to skip on this machine.
    QString (*prepare)(const TempDir& dir);
    Outcome outcome;
    std::string text;
};

std::string WithPath(std::string text, const QString& path) {
    const std::string placeholder = "<path>";
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), path.toStdString());
    return text;
}

class ReadRegularFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRegularFileTest, ReadsRegularFilesOnly) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const QString path = c.prepare(dir);
    if (path.isEmpty())
        GTEST_SKIP() << "no such file on this machine";

    FifoRelease release(path);
    std::optional<std::string> bytes;
    std::string error;
    try {
        bytes = ReadRegularFile<std::string>(path, kLimit, "test files");
    } catch (const QuelmoError& e) {
        error = e.what();
    }

    switch (c.outcome) {
    case Outcome::Content:
        ASSERT_TRUE(bytes.has_value()) << error;
        EXPECT_EQ(*bytes, c.text);
        break;
    case Outcome::ContentStartsWith:
        ASSERT_TRUE(bytes.has_value()) << error;
        EXPECT_EQ(bytes->substr(0, c.text.size()), c.text);
        break;
    case Outcome::Missing:
        EXPECT_EQ(error, "");
        EXPECT_FALSE(bytes.has_value());
        break;
    case Outcome::Error:
        EXPECT_EQ(error, WithPath(c.text, path));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRegularFileTest,
    ::testing::Values(
        ReadCase{"RegularFile", [](const TempDir& d) { return d.Write("a.ini", "[General]\n"); },
                 Outcome::Content, "[General]\n"},
        ReadCase{"EmptyFile", [](const TempDir& d) { return d.Write("a.ini", ""); },
                 Outcome::Content, ""},
        ReadCase{"SymlinkToARegularFile",
                 [](const TempDir& d) {
                     MakeSymlink(d.Write("a.ini", "k=v"), d.Path("link.ini"));
                     return d.Path("link.ini");
                 },
                 Outcome::Content, "k=v"},
        ReadCase{"AtTheLimit",
                 [](const TempDir& d) {
                     return d.Write("a.ini", std::string(std::size_t(kLimit), 'x'));
                 },
                 Outcome::Content, std::string(std::size_t(kLimit), 'x')},
        // The size is known before reading, so nothing is read at all.
        ReadCase{"SparseFileOverTheLimit",
                 [](const TempDir& d) {
                     MakeSparseFile(d.Path("big.ini"), off_t(kLimit) + 1);
                     return d.Path("big.ini");
                 },
                 Outcome::Error,
                 "'<path>' is 4097 bytes; Quelmo reads test files of at most 4 KiB."},
        // Files in /proc state a size of 0 and have content all the same.
        ReadCase{"SizeNotKnownInAdvance",
                 [](const TempDir&) { return QString("/proc/self/status"); },
                 Outcome::ContentStartsWith, "Name:"},
        ReadCase{"Missing", [](const TempDir& d) { return d.Path("absent.ini"); }, Outcome::Missing,
                 ""},
        ReadCase{"FolderOnThePathMissing", [](const TempDir& d) { return d.Path("no/a.ini"); },
                 Outcome::Missing, ""},
        ReadCase{"DanglingSymlink",
                 [](const TempDir& d) {
                     MakeSymlink(d.Path("gone.ini"), d.Path("link.ini"));
                     return d.Path("link.ini");
                 },
                 Outcome::Missing, ""},
        ReadCase{"Fifo",
                 [](const TempDir& d) {
                     MakeFifo(d.Path("pipe.ini"));
                     return d.Path("pipe.ini");
                 },
                 Outcome::Error, "'<path>' is not a regular file."},
        ReadCase{"SymlinkToDevZero",
                 [](const TempDir& d) {
                     MakeSymlink("/dev/zero", d.Path("zero.ini"));
                     return d.Path("zero.ini");
                 },
                 Outcome::Error, "'<path>' is not a regular file."},
        ReadCase{"Folder",
                 [](const TempDir& d) {
                     QDir().mkdir(d.Path("folder.ini"));
                     return d.Path("folder.ini");
                 },
                 Outcome::Error, "Cannot open file <path>"},
        // Reading the start of a process's own address space fails after a
        // successful open, also for root.
        ReadCase{"ReadFails",
                 [](const TempDir&) {
                     QFile probe("/proc/self/mem");
                     return probe.open(QIODevice::ReadOnly) ? QString("/proc/self/mem") : QString();
                 },
                 Outcome::Error, "Stream read error"}),
    CaseName());

// A file whose stated size is below the limit but whose content goes on is
// read no further than one byte past the limit.
TEST(ReadRegularFile, StopsAFileThatGrowsPastTheLimit) {
    const QString path = "/proc/self/maps"; // states 0 bytes, holds far more than 16
    try {
        static_cast<void>(ReadRegularFile<std::vector<std::uint8_t>>(path, 16, "test files"));
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_STREQ(e.what(), "'/proc/self/maps' grew past 16 bytes while it was read; Quelmo "
                               "reads test files of at most 16 bytes.");
    }
}

} // namespace
} // namespace quelmo
