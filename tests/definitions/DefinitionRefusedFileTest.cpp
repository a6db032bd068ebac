// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Definition.h"

#include <string>

#include <gtest/gtest.h>
#include <QFileInfo>

#include "definitions/DefinitionFixtures.h"
#include "definitions/Error.h"
#include "definitions/FileFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Checks that loading and palette saving refuse the same unusable files with the same exact
// message, leaving the record and the file untouched. Each case brings a function that makes its
// file in a fresh temporary folder, and one shared test body runs both operations on the returned
// path. A separate test shows the other side: a symlink to a regular file is read normally.
QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::FifoRelease;
using quelmo::testing::LoadFile;
using quelmo::testing::MakeFifo;
using quelmo::testing::MakeSparseFile;
using quelmo::testing::MakeSymlink;
using quelmo::testing::OldRecord;
using quelmo::testing::ReadFileBytes;
using quelmo::testing::TempDir;

// prepare is a plain function pointer, so the lambdas given as cases cannot capture anything and
// work from dir alone.
struct RefusedFileCase {
    std::string name;
    // Makes the file and returns its path.
    QString (*prepare)(const TempDir& dir);
    std::string error; // "<path>" stands for the path
};

class DefinitionRefusedFileTest : public ::testing::TestWithParam<RefusedFileCase> {};

// Neither the load nor the palette save blocks, reads without end or changes
// anything.
TEST_P(DefinitionRefusedFileTest, ChangesNothing) {
    TempDir dir;
    const QString path = GetParam().prepare(dir);
    std::string error = GetParam().error;
    // Every error text must hold the marker: without it find() gives npos and replace() throws
    // std::out_of_range.
    error.replace(error.find("<path>"), 6, path.toStdString());
    // isFile() follows symlinks, so it is false for the FIFO and for the link to /dev/zero.
    // Reading those here could block or never end.
    const bool regular = QFileInfo(path).isFile();
    const std::string bytes = regular ? ReadFileBytes(path) : std::string();
    // Must come after the file is made and before the first load, so that it covers both calls
    // below. On a regular file its open neither truncates nor writes.
    FifoRelease release(path);

    TSADataFileStr def = OldRecord();
    EXPECT_EQ(LoadFile(path, def), error);
    EXPECT_TRUE(def == OldRecord());

    // Stays empty if the save throws nothing, which then fails the comparison with error.
    std::string saveError;
    try {
        SavePaletteConfig(path, def);
    } catch (const QuelmoError& e) {
        saveError = e.what();
    }
    EXPECT_EQ(saveError, error);
    if (regular) {
        EXPECT_TRUE(ReadFileBytes(path) == bytes);
    }
}

const std::string kNotText = "'<path>' is not a text definition file: ";

INSTANTIATE_TEST_SUITE_P(
    Definition, DefinitionRefusedFileTest,
    ::testing::Values(
        RefusedFileCase{"Fifo",
                        [](const TempDir& d) {
                            MakeFifo(d.Path("pipe.ini"));
                            return d.Path("pipe.ini");
                        },
                        "'<path>' is not a regular file."},
        RefusedFileCase{"SymlinkToDevZero",
                        [](const TempDir& d) {
                            MakeSymlink("/dev/zero", d.Path("zero.ini"));
                            return d.Path("zero.ini");
                        },
                        "'<path>' is not a regular file."},
        RefusedFileCase{"LargerThan16MiB",
                        [](const TempDir& d) {
                            // One byte over the limit: 16 * 1024 * 1024 is 16777216, and the
                            // message gives 16777217.
                            MakeSparseFile(d.Path("big.ini"), 16 * 1024 * 1024 + 1);
                            return d.Path("big.ini");
                        },
                        "'<path>' is 16777217 bytes; Quelmo reads definition files of at most "
                        "16 MiB."},
        RefusedFileCase{"Utf16",
                        [](const TempDir& d) {
                            using namespace std::string_literals;
                            return d.Write("wide.ini", "\xFF\xFE[\0G\0]\0\r\0\n\0"s);
                        },
                        kNotText + "it starts with a UTF-16 byte-order mark."},
        RefusedFileCase{"Utf32",
                        [](const TempDir& d) {
                            using namespace std::string_literals;
                            // The first byte is already NUL, yet the message must name the mark,
                            // so marks have to be recognised before NUL bytes are looked for.
                            return d.Write("wide.ini", "\0\0\xFE\xFF\0\0\0["s);
                        },
                        kNotText + "it starts with a UTF-32 byte-order mark."},
        RefusedFileCase{"NulByte",
                        [](const TempDir& d) {
                            using namespace std::string_literals;
                            // "[General]" and its line end take offsets 0 to 9, "GameName=A" takes
                            // 10 to 19, so the NUL is at 20. The s suffix keeps the text after it.
                            return d.Write("nul.ini",
                                           "[General]\nGameName=A\0B\nPaletteByte1=01\n"s);
                        },
                        kNotText + "it holds a NUL byte at offset 20."}),
    [](const auto& param) { return param.param.name; });

TEST(DefinitionTest, ReadsThroughASymlinkToARegularFile) {
    TempDir dir;
    ASSERT_TRUE(
        MakeSymlink(dir.Write("real.ini", "[General]\nGameName=Linked\n"), dir.Path("link.ini")));
    TSADataFileStr def;
    ASSERT_EQ(LoadFile(dir.Path("link.ini"), def), "");
    EXPECT_EQ(def.GameName, "Linked");
}

} // namespace
} // namespace quelmo
