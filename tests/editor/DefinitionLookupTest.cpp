// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "definitions/Notation.h"
#include "editor/DefinitionLookup.h"
#include "editor/EditorSettings.h"
#include "rom/Crc32.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

// Runs the search for a ROM's definition file, the reader of the CRC key inside such a file, and
// the settings that remember earlier choices. The first two are driven by tables: a row gives the
// files or text to write into a fresh temporary folder and the result expected, and one test body
// serves all its rows. The settings test instead builds up one store step by step, so its checks
// depend on the calls before them.
QUELMO_PRINT_CASES_BY_NAME()

const std::string kRomBytes = std::string("NES\x1A\x01\x01", 6) + std::string(40, '\x07');
// Must stay below kRomBytes and above the texts that use it: these constants are initialised in
// the order they are written.
const std::uint32_t kRomCrc = RomCrc32(RomImage(kRomBytes.begin(), kRomBytes.end()));

std::string CrcLine(std::uint32_t crc) {
    return "RomCRC32=" + HexText(crc, 8) + "\n";
}

// A definition naming this ROM, and one naming another.
const std::string kMatching = "[General]\nGameName=Match\n" + CrcLine(kRomCrc);
// Flipping the lowest bit gives a value that differs from kRomCrc whatever that is.
const std::string kOtherRom = "[General]\n" + CrcLine(kRomCrc ^ 1);

struct LookupCase {
    const char* name;
    std::vector<std::pair<QString, std::string>> besideRom; // files in the ROM's folder
    bool remembered;       // a definition elsewhere was used with this ROM before
    bool rememberedExists; // and is still there
    // Empty when no definition should be found; `found` is then not looked at.
    std::optional<DefinitionSource> source;
    QString found; // file name; "remembered.ini" is the one elsewhere
};

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, TriesBesideThenRememberedThenMatching) {
    const LookupCase& c = GetParam();
    // Two folders, so that remembered.ini can only be reached through the path passed in, not by a
    // search beside the ROM.
    TempDir romFolder;
    TempDir elsewhere;
    const QString rom = romFolder.Write("game.nes", kRomBytes);
    for (const auto& [name, text] : c.besideRom)
        romFolder.Write(name, text);
    const QString remembered = elsewhere.Path("remembered.ini");
    // The path is passed on even when no file is written, which is how RememberedFileGone gets a
    // path leading nowhere.
    if (c.rememberedExists)
        elsewhere.Write("remembered.ini", "[General]\n");

    const auto found = FindDefinitionFor(rom, kRomCrc, c.remembered ? remembered : QString());

    // Stops the test on a mismatch, so past the return below both optionals hold a value and
    // *c.source is valid.
    ASSERT_EQ(found.has_value(), c.source.has_value());
    if (!found)
        return;
    EXPECT_EQ(found->source, *c.source);
    // The temporary folder's path is not known to the table, so the name is compared here and the
    // path only checked for being absolute.
    EXPECT_EQ(QFileInfo(found->path).fileName(), c.found);
    EXPECT_TRUE(QFileInfo(found->path).isAbsolute());
}

// In FirstMatchingByName, a.ini carries another CRC, b.ini has no key, and c.ini matches despite
// its lower-case key and digits. d.ini matches too but comes later by name, and e.txt lacks the
// extension. The length 11 in the malformed row counts the NUL after the header, where a plain
// literal would end.
INSTANTIATE_TEST_SUITE_P(
    Order, LookupTest,
    ::testing::Values(
        // The same base name wins, even when its RomCRC32 names another ROM.
        LookupCase{"BesideFirst",
                   {{"game.ini", kOtherRom}, {"a.ini", kMatching}},
                   true,
                   true,
                   DefinitionSource::Beside,
                   "game.ini"},
        LookupCase{"RememberedBeforeMatching",
                   {{"a.ini", kMatching}},
                   true,
                   true,
                   DefinitionSource::Remembered,
                   "remembered.ini"},
        LookupCase{"RememberedFileGone",
                   {{"a.ini", kMatching}},
                   true,
                   false,
                   DefinitionSource::Matching,
                   "a.ini"},
        LookupCase{"FirstMatchingByName",
                   {{"a.ini", kOtherRom},
                    {"b.ini", "[General]\nGameName=No key\n"},
                    {"c.ini", "[General]\nromcrc32=" + AsciiLowerCase(HexText(kRomCrc, 8)) + "\n"},
                    {"d.ini", kMatching},
                    {"e.txt", kMatching}},
                   false,
                   false,
                   DefinitionSource::Matching,
                   "c.ini"},
        LookupCase{"KeyOutsideGeneralOrMalformed",
                   {{"a.ini", "[Level0]\n" + CrcLine(kRomCrc)},
                    {"b.ini", "[General]\nRomCRC32=not hex\n"},
                    {"c.ini", std::string("[General]\0\n", 11) + CrcLine(kRomCrc)}},
                   false,
                   false,
                   std::nullopt,
                   ""},
        LookupCase{"NothingAtAll", {}, false, false, std::nullopt, ""}),
    CaseName());

struct CrcCase {
    const char* name;
    std::string text;
    // Empty when the text yields no usable key.
    std::optional<std::uint32_t> crc;
};

class ReadRomCrc32Test : public ::testing::TestWithParam<CrcCase> {};

// As opening the definition reads the key, up to the end of the first
// [General] section; what follows is not read.
TEST_P(ReadRomCrc32Test, ReadsTheKeyOfTheFirstGeneralSection) {
    TempDir dir;
    EXPECT_EQ(ReadRomCrc32(dir.Write("game.ini", GetParam().text)), GetParam().crc);
}

// Within the section the last key wins, so 1 then 2 gives 2, while a key under [Level0] or before
// any section counts for nothing. A NUL byte inside [General] spoils the whole read, yet the same
// byte under a later [Level0] leaves the 9 already read. The 23 in NulInGeneral is 10 bytes of
// header line, 2 for the NUL and its newline, and 11 for the key line.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadRomCrc32Test,
    ::testing::Values(
        CrcCase{"Plain", "[General]\nRomCRC32=1234ABCD\n", 0x1234ABCDu},
        CrcCase{"CrLfCaseAndSpaces", "; made by hand\r\n[ general ]\r\n  romcrc32 = 00c0ffee \r\n",
                0x00C0FFEEu},
        CrcCase{"CrOnlyAndUtf8Mark", "\xEF\xBB\xBF[General]\rGameName=x\rRomCRC32=5\r", 5u},
        CrcCase{"TheLaterOfTwoCounts", "[General]\nRomCRC32=1\nRomCRC32=2\n", 2u},
        CrcCase{"AfterOtherSections", "[Level0]\nRomCRC32=1\n[General]\nRomCRC32=3\n", 3u},
        CrcCase{"LongLines", "[General]\nGameName=" + std::string(200000, 'x') + "\nRomCRC32=7\n",
                7u},
        // The rest of the file is not read: neither its bytes nor its size matter.
        CrcCase{"NotReadPastGeneral",
                "[General]\nRomCRC32=9\n[Level0]\n" + std::string("\0", 1) + "\n", 9u},
        CrcCase{"NulInGeneral", std::string("[General]\n\0\nRomCRC32=9\n", 23), std::nullopt},
        CrcCase{"Utf16", "\xFF\xFE[\0G\0", std::nullopt},
        CrcCase{"NoKey", "[General]\nGameName=x\n[Level0]\nRomCRC32=1\n", std::nullopt},
        CrcCase{"BeforeAnySection", "RomCRC32=1\n[General]\n", std::nullopt},
        CrcCase{"NotHex", "[General]\nRomCRC32=zz\n", std::nullopt},
        CrcCase{"Empty", "", std::nullopt}),
    CaseName());

TEST(ReadRomCrc32, AFifoOrAFolderIsNoMatchAndDoesNotBlock) {
    TempDir dir;
    const QString fifo = dir.Path("fifo.ini");
    // Nothing ever opens the other end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ReadRomCrc32(fifo), std::nullopt);
    EXPECT_EQ(ReadRomCrc32(dir.Path("")), std::nullopt);
    EXPECT_EQ(ReadRomCrc32(dir.Path("missing.ini")), std::nullopt);
}

// Recent pairs, newest first, at most eight; definitions by ROM CRC-32 and
// the open dialogs' folders, each kept apart.
TEST(EditorSettings, RemembersRecentPairsDefinitionsAndFolders) {
    TempDir dir;
    QSettings file(dir.Path("quelmo.conf"), QSettings::IniFormat);
    EditorSettings settings(file);
    EXPECT_TRUE(settings.RecentPairs().empty());

    // An empty definition marks a ROM opened alone.
    settings.AddRecentPair({"", "/r/lone.nes"});
    // Ten pairs are added by the end of this loop, two more than are kept, leaving 8 down to 1.
    for (int i = 0; i < 9; ++i)
        settings.AddRecentPair(
            {QStringLiteral("/d/%1.ini").arg(i), QStringLiteral("/r/%1.nes").arg(i)});
    // The order becomes 3, 8, 7, 6, 5, 4, 2, 1, still eight entries because 3 only moved.
    settings.AddRecentPair({"/d/3.ini", "/r/3.nes"}); // again: moves to the front
    std::vector<RecentPair> pairs = settings.RecentPairs();
    ASSERT_EQ(pairs.size(), 8u);
    EXPECT_EQ(pairs[0], (RecentPair{"/d/3.ini", "/r/3.nes"}));
    EXPECT_EQ(pairs[1], (RecentPair{"/d/8.ini", "/r/8.nes"}));
    EXPECT_EQ(pairs[7], (RecentPair{"/d/1.ini", "/r/1.nes"})) << "0 and the lone ROM fell off";

    // A ROM opened alone, then used with a definition, is listed once.
    settings.AddRecentPair({"", "/r/new.nes"});
    settings.AddRecentPair({"/d/new.ini", "/r/new.nes"});
    pairs = settings.RecentPairs();
    EXPECT_EQ(pairs[0], (RecentPair{"/d/new.ini", "/r/new.nes"}));
    // The lone entry was replaced, not pushed down to second place.
    EXPECT_NE(pairs[1].rom, "/r/new.nes");

    settings.RemoveRecentPair({"/d/new.ini", "/r/new.nes"});
    // Removing the front entry brings back the pair that led before new.nes was added.
    EXPECT_EQ(settings.RecentPairs()[0], (RecentPair{"/d/3.ini", "/r/3.nes"}));

    settings.RememberDefinition(0xE5224CF4u, "/d/a.ini");
    // A CRC with leading zeros must be found again as well as a full-width one.
    settings.RememberDefinition(0x00000001u, "/d/b.ini");
    EXPECT_EQ(settings.RememberedDefinition(0xE5224CF4u), "/d/a.ini");
    EXPECT_EQ(settings.RememberedDefinition(0x00000001u), "/d/b.ini");
    EXPECT_TRUE(settings.RememberedDefinition(0x00000002u).isEmpty());

    settings.SetOpenFolder(OpenDialogKind::Definition, "/defs");
    settings.SetOpenFolder(OpenDialogKind::Rom, "/roms");
    // Read only after both are set, so a folder shared between the two kinds would show up here.
    EXPECT_EQ(settings.OpenFolder(OpenDialogKind::Definition), "/defs");
    EXPECT_EQ(settings.OpenFolder(OpenDialogKind::Rom), "/roms");
}

} // namespace
} // namespace quelmo::testing
