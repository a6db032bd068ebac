// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <QFileInfo>

#include "cli/CliFixture.h"
#include "rom/Crc32.h"

namespace quelmo::testing {
namespace {

// Creates, applies and describes IPS and BPS patches through the command-line tool, with a pair of
// images that the fixture builds anew for each test. The pair differs in a single byte, a run of
// one value and four bytes past the end, so a patch has to carry an edit, a fill and a growth.
// Files are read back to check both successes and refusals. Hex8 gives a CRC-32 as the tool prints
// it, eight upper-case digits with leading zeros; the ninth byte of its buffer is for the
// terminating NUL.
std::string Hex8(const std::string& bytes) {
    char text[9];
    std::snprintf(
        text, sizeof text, "%08X",
        unsigned(Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    return text;
}

class CliPatchTest : public ::testing::Test {
  protected:
    CliPatchTest() : original(MakeRom()), modified(original) {
        modified[0x10] = char(0x99);
        // 300 bytes replace 300, so later offsets stay put and only the four appended bytes change
        // the size.
        modified.replace(0x2000, 300, 300, char(7));
        modified += "more";
    }

    // Must stay declared before modified: members are initialised in this order, and modified
    // copies original.
    std::string original;
    std::string modified;
    TempDir dir;
};

TEST_F(CliPatchTest, CreateThenApplyGivesTheModifiedFile) {
    const QString a = dir.Write("a.nes", original);
    const QString b = dir.Write("b.nes", modified);
    // The extension is all that tells create which format to write, and an upper-case one has to
    // work too.
    for (const char* name : {"p.ips", "p.BPS"}) {
        SCOPED_TRACE(name);
        const QString patch = dir.Path(QString::fromLatin1(name));
        const QString out = dir.Path(QStringLiteral("out.nes"));
        ASSERT_EQ(RunTool({"patch", "create", a, b, "-o", patch}).status, kExitOk);
        const CliResult applied = RunTool({"patch", "apply", a, patch, "-o", out});
        EXPECT_EQ(applied.status, kExitOk) << applied.err;
        EXPECT_EQ(ReadFileBytes(out), modified);
        EXPECT_EQ(ReadFileBytes(a), original);
        // Without -o the ROM itself is saved.
        const QString rom = dir.Write("rom.nes", original);
        // rom.nes was written again just above, because the pass before left it patched.
        EXPECT_EQ(RunTool({"patch", "apply", rom, patch}).status, kExitOk);
        EXPECT_EQ(ReadFileBytes(rom), modified);
    }
}

TEST_F(CliPatchTest, ARefusedPatchWritesNothing) {
    const QString a = dir.Write("a.nes", original);
    const QString b = dir.Write("b.nes", modified);
    const QString bps = dir.Path(QStringLiteral("p.bps"));
    ASSERT_EQ(RunTool({"patch", "create", a, b, "-o", bps}).status, kExitOk);
    std::string other = original;
    // One flipped bit keeps the size and changes the CRC-32, so only the checksum can reveal the
    // wrong ROM.
    other[100] ^= 1;
    const QString rom = dir.Write("other.nes", other);
    const QString out = dir.Path(QStringLiteral("out.nes"));

    CliResult result = RunTool({"patch", "apply", rom, bps, "-o", out});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(result.err, "This patch is for a ROM with CRC-32 " + Hex8(original) +
                              "; this one's is " + Hex8(other) + ".\n");
    EXPECT_FALSE(QFileInfo::exists(out));
    result = RunTool({"patch", "apply", rom, bps});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(ReadFileBytes(rom), other);

    // The length is given because the text contains NUL bytes. After PATCH come the offset $000010
    // and the size 5, but only two data bytes, and not even those may reach the ROM.
    const QString cut = dir.Write("cut.ips", std::string("PATCH\0\0\x10\0\x05xy", 12));
    result = RunTool({"patch", "apply", rom, cut});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(FirstLine(result.err), "The IPS patch is truncated: it ends before its EOF trailer.");
    EXPECT_EQ(ReadFileBytes(rom), other);
}

TEST_F(CliPatchTest, AnOutputThatIsAnInputIsRefused) {
    // A ROM image under a patch's name: the extension suits an output, so the refusal has to come
    // from its being an input.
    const QString a = dir.Write("a.ips", original);
    const QString b = dir.Write("b.nes", modified);
    CliResult result = RunTool({"patch", "create", a, b, "-o", a});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(FirstLine(result.err), "'" + a.toStdString() +
                                         "' is the original being read; nothing was written. "
                                         "Choose another output file.");
    const QString patch = dir.Path(QStringLiteral("p.ips"));
    // Equal inputs still give a valid patch, so the apply below can fail only because of its
    // output.
    ASSERT_EQ(RunTool({"patch", "create", b, b, "-o", patch}).status, kExitOk);
    const std::string empty = ReadFileBytes(patch);
    result = RunTool({"patch", "apply", b, patch, "-o", patch});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(ReadFileBytes(patch), empty);
    EXPECT_EQ(ReadFileBytes(a), original);
}

TEST_F(CliPatchTest, InfoDescribesEitherFormat) {
    const QString a = dir.Write("a.nes", original);
    const QString b = dir.Write("b.nes", modified);
    const QString ips = dir.Path(QStringLiteral("p.ips"));
    const QString bps = dir.Path(QStringLiteral("p.bps"));
    ASSERT_EQ(RunTool({"patch", "create", a, b, "-o", ips}).status, kExitOk);
    ASSERT_EQ(RunTool({"patch", "create", a, b, "-o", bps}).status, kExitOk);
    const std::string size = std::to_string(modified.size());
    // A byte at $10, a run of 300 at $2000, the 4 bytes past the end.
    EXPECT_EQ(RunTool({"patch", "info", ips}).out, "format: IPS\nrecords: 3 (1 RLE)\npatch size: " +
                                                       std::to_string(ReadFileBytes(ips).size()) +
                                                       " bytes\nwrites up to: " + size +
                                                       " bytes\n");
    const std::string patch = ReadFileBytes(bps);
    // Seven actions fit this count: copy 16 bytes, one new byte, copy up to $2000, one 7, repeat
    // it 299 times, copy to the old end, four new bytes. The patch's own CRC-32 is its last four
    // bytes and covers all before them, hence the substr.
    EXPECT_EQ(RunTool({"patch", "info", bps}).out,
              "format: BPS\nactions: 7\npatch size: " + std::to_string(patch.size()) +
                  " bytes\nsource size: " + std::to_string(original.size()) +
                  " bytes\ntarget size: " + size + " bytes\nsource CRC-32: " + Hex8(original) +
                  "\ntarget CRC-32: " + Hex8(modified) + "\npatch CRC-32: " +
                  Hex8(patch.substr(0, patch.size() - 4)) + "\nmetadata: none\n");
}

} // namespace
} // namespace quelmo::testing
