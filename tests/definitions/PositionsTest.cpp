// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Positions.h"

#include <string>

#include <gtest/gtest.h>

#include "definitions/Definition.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Checks how a position in a definition file, written as a label or a CPU address, becomes an
// offset in the ROM file. The tests follow the path of the data: label files are read into a
// LabelTable, a CpuMapping built from the PRG layout and mapper turns CPU addresses into PRG
// offsets, and the loader combines both and adds the 16 header bytes. The loader tests write their
// definition and label files into a temporary folder first, because the Labels key names a file
// there.
QUELMO_PRINT_CASES_BY_NAME()

using testing::TempDir;

constexpr std::int64_t kKiB = 1024;

// --- Labels files -------------------------------------------------------------

struct LabelCase {
    const char* name;
    LabelFormat format;
    // The bank given for the whole text, not read from it. Only the Fceux case has one, and it
    // must come back in the label.
    std::optional<std::int64_t> bank;
    const char* text;
    // May differ from the name in the expected label, which keeps the spelling of the file.
    const char* lookedUp;
    Label expected;
};

class LabelFormatTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelFormatTest, ReadsTheLabelOfEachFormat) {
    const LabelCase& c = GetParam();
    LabelTable table;
    table.AddText(c.text, c.format, c.bank, "labels");
    const Label* label = table.Find(c.lookedUp);
    // Stops here when nothing is found, since the next line dereferences the pointer.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(*label, c.expected);
    // Comment lines, entries with an empty name such as "$C002##only a comment" and labels outside
    // PRG must not count as skipped, or a valid file would be reported as faulty.
    EXPECT_EQ(table.SkippedCount(), 0);
}

// Ld65 and Fceux labels hold CPU addresses, while the Mesen ones here hold PRG offsets, so the
// same spot is 0xAB41 in one and 0x2B41 in the other. The "/10" after an Fceux address and the end
// of the range 2B41-2B50 do not move the label: its first address counts.
INSTANTIATE_TEST_SUITE_P(
    Formats, LabelFormatTest,
    ::testing::Values(
        LabelCase{"Ld65",
                  LabelFormat::Ld65,
                  std::nullopt,
                  "al 00AB41 .metatiles1\nal 000300 .buffer\n",
                  "metatiles1",
                  {"metatiles1", Label::Space::Cpu, std::nullopt, 0xAB41}},
        // cc65 prefixes C names with "_"; the name without it finds them.
        LabelCase{"Ld65CName",
                  LabelFormat::Ld65,
                  std::nullopt,
                  "al 00AB41 ._metatiles1\r\n",
                  "metatiles1",
                  {"_metatiles1", Label::Space::Cpu, std::nullopt, 0xAB41}},
        LabelCase{"Fceux",
                  LabelFormat::Fceux,
                  3,
                  "$C000#reset#start\n\\more comment\n$C002##only a comment\n$AB41/10#rooms#\n",
                  "rooms",
                  {"rooms", Label::Space::Cpu, 3, 0xAB41}},
        LabelCase{"Mesen",
                  LabelFormat::Mesen,
                  std::nullopt,
                  "R:0300:buffer\nP:2B41:metatiles1:comment\n",
                  "metatiles1",
                  {"metatiles1", Label::Space::Prg, std::nullopt, 0x2B41}},
        LabelCase{"Mesen2Range",
                  LabelFormat::Mesen,
                  std::nullopt,
                  "NesPrgRom:2B41-2B50:metatiles1\n",
                  "metatiles1",
                  {"metatiles1", Label::Space::Prg, std::nullopt, 0x2B41}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LabelFiles, SkipsAndCountsLinesThatAreNoLabel) {
    LabelTable table;
    table.AddText("al 00AB41 .good\nnonsense\nal ZZZZ .bad\n\nal 00AB42 .\n", LabelFormat::Ld65,
                  std::nullopt, "labels.txt");
    EXPECT_NE(table.Find("good"), nullptr);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.SkippedCount(), 3);
    EXPECT_EQ(table.SkippedLines().front(), "labels.txt line 2");
}

// The ending decides the format without regard to case, and labels.txt falls to Ld65. The bank is
// the hexadecimal part before ".nl", so 1F gives 31; "ram" is no number and gives no bank.
TEST(LabelFiles, TellsTheFormatAndTheBankByTheFileName) {
    EXPECT_EQ(LabelFormatOf("game.nes.3.nl"), LabelFormat::Fceux);
    EXPECT_EQ(LabelFormatOf("game.MLB"), LabelFormat::Mesen);
    EXPECT_EQ(LabelFormatOf("labels.txt"), LabelFormat::Ld65);
    EXPECT_EQ(FceuxBankOf("dir/game.nes.1F.nl"), 0x1F);
    EXPECT_EQ(FceuxBankOf("game.nes.ram.nl"), std::nullopt);
    EXPECT_EQ(FceuxBankOf("game.nl"), std::nullopt);
}

// A missing letter or a different case is near enough, while "palettes" is too far from both
// names. The suggestion drops the leading underscore of the file's "_metatiles1", giving a name
// that a lookup accepts.
TEST(LabelFiles, SuggestsTheNearestName) {
    LabelTable table;
    table.AddText("al 00AB41 ._metatiles1\nal 00C000 .reset\n", LabelFormat::Ld65, std::nullopt,
                  "l");
    EXPECT_EQ(table.Nearest("metatile1"), "metatiles1");
    EXPECT_EQ(table.Nearest("Metatiles1"), "metatiles1");
    EXPECT_EQ(table.Nearest("palettes"), std::nullopt);
}

// --- CPU mapping ----------------------------------------------------------------

struct CpuCase {
    const char* name;
    int mapper;
    std::int64_t prgKiB;
    // Stands for the PrgBankSize key of a definition; only the mapper that is not known by number
    // needs it here.
    std::optional<int> bankKiB;
    std::int64_t address;
    // The bank named with the address; without it, an address in a switchable window has several
    // candidates.
    std::optional<std::int64_t> bank;
    std::optional<std::int64_t> prgOffset; // none: fails
    CpuResolution::Problem problem;
};

class CpuMappingTest : public ::testing::TestWithParam<CpuCase> {};

TEST_P(CpuMappingTest, ResolvesAsTheMapperShowsPrg) {
    const CpuCase& c = GetParam();
    // The 16 is where PRG starts in the file. It plays no part in the expected values, which count
    // from the start of PRG.
    const CpuMapping mapping = MakeCpuMapping(PrgLayout{16, c.prgKiB * kKiB, c.mapper}, c.bankKiB);
    const CpuResolution resolved = ResolveCpu(mapping, c.address, c.bank);
    EXPECT_EQ(resolved.prgOffset, c.prgOffset) << resolved.why;
    EXPECT_EQ(resolved.problem, c.problem);
}

using P = CpuResolution::Problem;
// A 16 KiB NROM shows its PRG twice: $D234 - $8000 = $5234, which wraps at $4000 to $1234. With
// 128 KiB, MMC1 has 16 KiB banks 0 to 7 and keeps bank 7 at $C000, so $C010 needs no bank but
// $8010 does. MMC3 has sixteen 8 KiB banks, with 14 at $C000 and 15 at $E000. AxROM with 32 KiB
// has a single bank, so nothing is ambiguous. In the last case bank 1 starts at 0x8000, so the
// offset happens to equal the address.
INSTANTIATE_TEST_SUITE_P(
    Mappers, CpuMappingTest,
    ::testing::Values(CpuCase{"Nrom128Low", 0, 16, {}, 0x9234, {}, 0x1234, P::None},
                      CpuCase{"Nrom128Mirror", 0, 16, {}, 0xD234, {}, 0x1234, P::None},
                      CpuCase{"Nrom256", 0, 32, {}, 0xD234, {}, 0x5234, P::None},
                      CpuCase{"Nrom256High", 0, 32, {}, 0xFFFF, {}, 0x7FFF, P::None},
                      CpuCase{"RamIsNoPrg", 0, 32, {}, 0x0300, {}, {}, P::OutsidePrg},
                      CpuCase{"Mmc1FixedLast", 1, 128, {}, 0xC010, {}, 7 * 0x4000 + 0x10, P::None},
                      CpuCase{"Mmc1NeedsTheBank", 1, 128, {}, 0x8010, {}, {}, P::Ambiguous},
                      CpuCase{
                          "Mmc1WithTheBank", 1, 128, {}, 0x9234, 5, 5 * 0x4000 + 0x1234, P::None},
                      CpuCase{"BankPastPrg", 2, 128, {}, 0x9234, 8, {}, P::OutsidePrg},
                      CpuCase{"Mmc3SecondLast", 4, 128, {}, 0xC001, {}, 14 * 0x2000 + 1, P::None},
                      CpuCase{"Mmc3Last", 4, 128, {}, 0xE001, {}, 15 * 0x2000 + 1, P::None},
                      CpuCase{"Mmc3A000Switchable", 4, 128, {}, 0xA001, {}, {}, P::Ambiguous},
                      CpuCase{"AxromOneBankOnly", 7, 32, {}, 0x8123, {}, 0x123, P::None},
                      CpuCase{"UnknownMapperWithKey", 66, 64, 32, 0x8123, 1, 0x8123, P::None}),
    [](const auto& param) { return std::string(param.param.name); });

// The message lists each candidate with its offset, bank 1 being $4000 + $1234 = $5234, and shows
// the notation that settles the choice.
TEST(CpuMapping, AnAmbiguousAddressNamesItsCandidates) {
    const CpuMapping mapping = MakeCpuMapping(PrgLayout{16, 128 * kKiB, 1}, std::nullopt);
    const CpuResolution resolved = ResolveCpu(mapping, 0x9234, std::nullopt);
    EXPECT_NE(resolved.why.find("bank 0 (PRG $1234), 1 (PRG $5234)"), std::string::npos)
        << resolved.why;
    EXPECT_NE(resolved.why.find("cpu:BANK:9234"), std::string::npos) << resolved.why;
}

TEST(CpuMapping, AnUnknownMapperNeedsPrgBankSize) {
    EXPECT_THROW(MakeCpuMapping(PrgLayout{16, 64 * kKiB, 66}, std::nullopt), QuelmoError);
    // Mapper 0 is known and needs no bank size, so it is the 12 that throws: a bad size is
    // rejected even where it is not needed.
    EXPECT_THROW(MakeCpuMapping(PrgLayout{16, 64 * kKiB, 0}, 12), QuelmoError);
}

// The reverse direction, giving text only when one address can be named. In a 16 KiB NROM, 0x2B46
// shows at $AB46 and again at $EB46, and the lower one is given; an offset of 16 KiB is already
// one past the end. For MMC1 a switchable bank is put in front, as in "3:$AB46", while bank 7 is
// fixed and needs no prefix.
TEST(CpuMapping, ShowsTheCpuAddressOfAPrgOffsetWhenOneShowsIt) {
    const CpuMapping nrom = MakeCpuMapping(PrgLayout{16, 16 * kKiB, 0}, std::nullopt);
    EXPECT_EQ(nrom.CpuText(0x2B46), "$AB46");
    EXPECT_EQ(nrom.CpuText(16 * kKiB), std::nullopt);
    const CpuMapping mmc1 = MakeCpuMapping(PrgLayout{16, 128 * kKiB, 1}, std::nullopt);
    EXPECT_EQ(mmc1.CpuText(3 * 0x4000 + 0x2B46), "3:$AB46");
    EXPECT_EQ(mmc1.CpuText(7 * 0x4000 + 0x10), "$C010");
    const CpuMapping mmc3 = MakeCpuMapping(PrgLayout{16, 128 * kKiB, 4}, std::nullopt);
    EXPECT_EQ(mmc3.CpuText(0x10), std::nullopt); // at $8000 or $A000
}

// --- The loader -------------------------------------------------------------------

struct Loaded {
    TSADataFileStr def;
    // Empty when the load went through, so tests check it before relying on the record.
    std::string error;
};

// Writes both label files, puts [General] in front of the given keys and loads the result. Each
// call overwrites def.ini in the same folder, so one test can load several texts in turn. With the
// default ROM, 32 KiB of mapper 0, a CPU address from $8000 up becomes a file offset by
// subtracting $8000 and adding $10.
Loaded Load(const TempDir& dir, const std::string& general, bool romOpen = true,
            PrgLayout rom = PrgLayout{16, 32 * kKiB, 0}) {
    dir.Write("labels.txt", "al 00AB41 ._metatiles1\nal 00C000 .patterns\nal 000300 .buffer\n");
    dir.Write("game.nes.5.nl", "$9000#rooms5#\n");
    Loaded loaded;
    try {
        LoadDefinitionFile(dir.Write("def.ini", "[General]\n" + general), loaded.def, romOpen, rom);
    } catch (const QuelmoError& error) {
        loaded.error = error.what();
    }
    return loaded;
}

// Both texts must reach the same file offsets. metatiles1 lies at $AB41, so its offset is $2B41 +
// $10 = $2B51; cpu:C000 gives $4000 + $10 = $4010. What follows the label is hexadecimal: +10
// gives $2B61, and -2B41 leaves $10. Plain hexadecimal values are file offsets already and leave
// UsesRomPositions false.
TEST(PositionLoader, NotationsGiveTheSamePositionsAsHex) {
    const TempDir dir;
    const Loaded hex = Load(dir, "TSADataLocation=2B51\nPatternTableLocation=4010\n"
                                 "AttributeLocation=2B61\nRoomLocation=10\n");
    const Loaded named = Load(dir, "Labels=labels.txt\nTSADataLocation=label:metatiles1\n"
                                   "PatternTableLocation=cpu:C000\n"
                                   "AttributeLocation=label:metatiles1+10\n"
                                   "RoomLocation=label:metatiles1-2B41\n");
    ASSERT_EQ(hex.error, "");
    ASSERT_EQ(named.error, "");
    EXPECT_EQ(named.def.TSADataLocation, hex.def.TSADataLocation);
    EXPECT_EQ(named.def.PatternTableLocations[0], hex.def.PatternTableLocations[0]);
    EXPECT_EQ(named.def.GamePalettes.AttributeLocation, hex.def.GamePalettes.AttributeLocation);
    EXPECT_EQ(named.def.Rooms.RoomLocation, hex.def.Rooms.RoomLocation);
    EXPECT_TRUE(named.def.UsesRomPositions);
    EXPECT_FALSE(hex.def.UsesRomPositions);
}

TEST(PositionLoader, ABankedLabelFileGivesItsBank) {
    const TempDir dir;
    const Loaded loaded = Load(dir, "Labels=game.nes.5.nl\nTSADataLocation=label:rooms5\n", true,
                               PrgLayout{16, 128 * kKiB, 2});
    ASSERT_EQ(loaded.error, "");
    // Header, then five 16 KiB banks, then $9000 - $8000. The 5 comes from the name game.nes.5.nl
    // alone, as the label line carries no bank.
    EXPECT_EQ(loaded.def.TSADataLocation, 16 + 5 * 0x4000 + 0x1000);
}

struct LoadErrorCase {
    const char* name;
    const char* general;
    const char* message; // a part of the error
};

class PositionLoadErrorTest : public ::testing::TestWithParam<LoadErrorCase> {};

TEST_P(PositionLoadErrorTest, StopsTheLoadNamingKeyValueAndFix) {
    const TempDir dir;
    // MMC1 with 128 KiB is needed by the table: it makes $9000 ambiguous and limits the banks to 0
    // through 7.
    const Loaded loaded = Load(dir, GetParam().general, true, PrgLayout{16, 128 * kKiB, 1});
    // A load that wrongly succeeds leaves the error empty, so the search finds nothing and the
    // test fails.
    EXPECT_NE(loaded.error.find(GetParam().message), std::string::npos) << loaded.error;
}

// Where a key's value is at fault, the message starts with the key and value as written, so the
// user can find the line. "cpu:$9000" is malformed because the notation takes the address without
// a dollar sign. PrgBankSize=12 stops the load although the mapper is known.
INSTANTIATE_TEST_SUITE_P(
    Errors, PositionLoadErrorTest,
    ::testing::Values(
        LoadErrorCase{"UnknownLabel", "Labels=labels.txt\nTSADataLocation=label:metatile1\n",
                      "TSADataLocation=label:metatile1: no label metatile1 in labels.txt; did "
                      "you mean metatiles1?"},
        LoadErrorCase{"NoLabelsKey", "TSADataLocation=label:metatiles1\n", "add Labels=FILE"},
        LoadErrorCase{"MissingLabelsFile", "Labels=gone.txt\nRoomLocation=label:x\n",
                      "The labels file gone.txt does not exist"},
        LoadErrorCase{"RamLabel", "Labels=labels.txt\nRoomLocation=label:buffer\n",
                      "RoomLocation=label:buffer: $0300 is not in PRG ROM"},
        LoadErrorCase{"Ambiguous", "TSADataLocation=cpu:9000\n",
                      "TSADataLocation=cpu:9000: $9000 lies in a switchable 16 KiB bank"},
        LoadErrorCase{"BankPastPrg", "TSADataLocation=cpu:8:9000\n", "banks 0 to 7"},
        LoadErrorCase{"Malformed", "BackgroundPaletteLocation=cpu:$9000\n",
                      "BackgroundPaletteLocation=cpu:$9000 is no position"},
        LoadErrorCase{"BadBankSize", "PrgBankSize=12\nTSADataLocation=cpu:9000\n",
                      "PrgBankSize=12 is no PRG bank size"}),
    [](const auto& param) { return std::string(param.param.name); });

// With no ROM open the labels file is not needed, so the missing gone.txt raises no error here,
// though it does with a ROM. The position reads as 0, and UsesRomPositions tells that placeholder
// apart from a 0 written in the file.
TEST(PositionLoader, WithoutARomNotationsWaitAndReadAsZero) {
    const TempDir dir;
    const Loaded loaded = Load(dir, "Labels=gone.txt\nTSADataLocation=label:anything\n", false);
    ASSERT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.def.TSADataLocation, 0);
    EXPECT_TRUE(loaded.def.UsesRomPositions);
    // Their form is still checked at once.
    EXPECT_NE(Load(dir, "TSADataLocation=cpu:\n", false).error, "");
}

// A ROM is open but there is no PRG layout to map the address with, so the load throws instead of
// waiting as it does without a ROM.
TEST(PositionLoader, WithoutAHeaderNotationsFail) {
    const TempDir dir;
    TSADataFileStr def;
    EXPECT_THROW(LoadDefinitionFile(dir.Write("def.ini", "[General]\nTSADataLocation=cpu:8000\n"),
                                    def, true, std::nullopt),
                 PositionError);
}

// Labels stands in [General] but serves the keys of [Level0] too. The results are file offsets:
// $2B41 + $10 = $2B51 for the label, $10 + $10 = $20 for cpu:8010, and one byte past the label for
// the pattern table.
TEST(PositionLoader, ManualBlocksAndLevelsTakeNotations) {
    const TempDir dir;
    dir.Write("labels.txt", "al 00AB41 .metatiles1\n");
    TSADataFileStr def;
    LoadDefinitionFile(dir.Write("def.ini", "[General]\nLabels=labels.txt\nNumberOfLevels=1\n"
                                            "[Level0]\nNumberOfBlocksToLoad=2\n"
                                            "ManuallySpecifyBlockLocations=1\n"
                                            "ManualBlock0=label:metatiles1\n"
                                            "ManualBlock1=cpu:8010\n"
                                            "PatternTableLocation=label:metatiles1+1\n"),
                       def, true, PrgLayout{16, 32 * kKiB, 0});
    EXPECT_EQ(def.Levels[0].ManualBlocks[0], 0x2B51);
    EXPECT_EQ(def.Levels[0].ManualBlocks[1], 0x20);
    EXPECT_EQ(def.Levels[0].PatternTableLocations[0], 0x2B52);
}

} // namespace
} // namespace quelmo

namespace quelmo {
namespace {

TEST(RoomLineStepKey, IsReadWithTheRoomsAndMustBePositive) {
    const testing::TempDir dir;
    TSADataFileStr def;
    LoadDefinitionFile(dir.Write("def.ini", "[General]\nRoomLocation=10\nRoomHeight=14\n"
                                            "RoomCellOrder=Columns\nRoomLineStep=16\n"),
                       def);
    // The step is read as a decimal number, unlike RoomLocation, whose 10 means offset 16.
    EXPECT_EQ(def.Rooms.RoomLineStep, 16);
    // The same record is loaded again on purpose: an absent key must clear the 16 left by the
    // first load, not keep it.
    LoadDefinitionFile(dir.Write("def.ini", "[General]\nRoomLocation=10\n"), def);
    EXPECT_EQ(def.Rooms.RoomLineStep, std::nullopt);
    EXPECT_THROW(LoadDefinitionFile(
                     dir.Write("def.ini", "[General]\nRoomLocation=10\nRoomLineStep=0\n"), def),
                 QuelmoError);
}

} // namespace
} // namespace quelmo
