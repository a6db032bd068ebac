// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/IniFile.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <unistd.h>

#include "definitions/Error.h"
#include "support/CaseName.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Pins down how INI text is parsed, looked up, edited in memory and written back to disk. Lookups
// ignore the case of names and take the last match, and edits go through WriteString, after which
// Bytes gives the whole text with everything else unchanged. Text in UTF-16 or UTF-32 or with NUL
// bytes is refused with an exact message. The tests at the end use real files in a temporary
// folder and check that UpdateFile either replaces the target fully or leaves the folder as it
// was.
QUELMO_PRINT_CASES_BY_NAME()

using namespace std::string_literals;
using quelmo::testing::FileSizeLimit;
using quelmo::testing::ReadFileBytes;
using quelmo::testing::TempDir;

struct LookupCase {
    std::string name;
    std::string bytes;
    std::string section;
    std::string key;
    // std::nullopt means that the entry is not found, which differs from an entry with an empty
    // value: "k=" gives "".
    std::optional<std::string> expected;
};

class IniLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupTest, FindsTheEntryThatCounts) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(MemIniFile::FromBytes(c.bytes).Value(c.section, c.key), c.expected);
}

// The last section of a name hides the earlier ones completely instead of merging with them: with
// "[A] j=1" followed by "[a] k=2", looking up j in A finds nothing. A line such as "[B] ; main" is
// not a header, so the entries after it still belong to [A]. CR, LF and CRLF all end a line, even
// mixed in one text, and a semicolon starts a comment only at the start of a line, after optional
// spaces.
INSTANTIATE_TEST_SUITE_P(
    IniFile, IniLookupTest,
    ::testing::Values(
        LookupCase{"CrLf", "[General]\r\nGameName=X\r\n", "General", "GameName", "X"},
        LookupCase{"CaseOfNames", "[general]\ngamename=X\n", "GENERAL", "GameName", "X"},
        LookupCase{"CrOnly", "[A]\rk=v\rj=w", "A", "j", "w"},
        LookupCase{"MixedEnds", "[A]\r\nk=v\n\r\rj=w\r\n", "A", "j", "w"},
        LookupCase{"Trimmed", "  [ A ]  \n \t k \x01= \t v v \t \n", "A", "k", "v v"},
        LookupCase{"ValueHoldsEquals", "[A]\nk = a=b\n", "A", "k", "a=b"},
        LookupCase{"NoTrailingComment", "[A]\nk=0F ; black\n", "A", "k", "0F ; black"},
        LookupCase{"CommentLine", "[A]\n   ;k=v\n", "A", "k", std::nullopt},
        LookupCase{"BeforeFirstSection", "k=v\n[A]\n", "A", "k", std::nullopt},
        LookupCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
        LookupCase{"ByteOrderMarkOnlyAtTheStart", "[B]\n\xEF\xBB\xBF[A]\nk=v\n", "A", "k",
                   std::nullopt},
        LookupCase{"LineWithoutEquals", "[A]\nk\n", "A", "k", std::nullopt},
        LookupCase{"LaterKeyWins", "[A]\nk=1\nK=2\n", "A", "k", "2"},
        LookupCase{"LaterSectionWins", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "2"},
        LookupCase{"EarlierSectionUnseen", "[A]\nj=1\n[a]\nk=2\n", "A", "j", std::nullopt},
        LookupCase{"TextAfterBracket", "[A]\n[B] ; main\nk=v\n", "A", "k", "v"},
        LookupCase{"TextAfterBracketNoSection", "[A]\n[B] ; main\nk=v\n", "B", "k", std::nullopt},
        LookupCase{"EmptyValue", "[A]\nk=\n", "A", "k", ""},
        LookupCase{"BytesKept", "[A]\nk=Caf\xE9\x80\n", "A", "k", "Caf\xE9\x80"}),
    [](const auto& param) { return param.param.name; });

TEST(IniFileTest, ReadsFallBackToTheDefault) {
    // The values cover what counts as a number: 0x40 is read as 64, while 40h and an empty value
    // are not numbers and give the default.
    const MemIniFile ini = MemIniFile::FromBytes("[A]\nempty=\nhex=0x40\nbad=40h\nword=True\n"
                                                 "two=2\nminus=-1\nzero=0\n");
    EXPECT_EQ(ini.ReadString("A", "absent", "d"), "d");
    // An entry that is present but empty is a string in its own right, so the default is not used,
    // unlike for ReadInteger below.
    EXPECT_EQ(ini.ReadString("A", "empty", "d"), "");
    EXPECT_EQ(ini.ReadInteger("A", "absent", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "hex", 7), 64);
    // Booleans are read as numbers. "True" is not one, so the result follows the default, which is
    // why it is tried with both; any of the non-zero values 2 and -1 is true.
    EXPECT_FALSE(ini.ReadBool("A", "word", false));
    EXPECT_TRUE(ini.ReadBool("A", "word", true));
    EXPECT_TRUE(ini.ReadBool("A", "two", false));
    EXPECT_TRUE(ini.ReadBool("A", "minus", false));
    EXPECT_FALSE(ini.ReadBool("A", "zero", true));
}

// One WriteString call; a case applies its list in order to the same MemIniFile.
struct Write {
    std::string section, key, value;
};

struct RewriteCase {
    std::string name;
    std::string bytes;
    std::vector<Write> writes;
    std::string expected;
};

class IniRewriteTest : public ::testing::TestWithParam<RewriteCase> {};

// Writes change only the bytes they must, and the file read back gives the
// values written.
TEST_P(IniRewriteTest, IsByteExact) {
    // The expected text is compared whole, so a changed line end, space or letter case outside the
    // written value fails the test.
    MemIniFile ini = MemIniFile::FromBytes(GetParam().bytes);
    for (const Write& w : GetParam().writes)
        ini.WriteString(w.section, w.key, w.value);
    EXPECT_EQ(ini.Bytes(), GetParam().expected);

    // Parses the result afresh, so that a value which is only right in the in-memory state is
    // caught. No case writes one key twice, so each value written must still be there at the end.
    const MemIniFile reread = MemIniFile::FromBytes(ini.Bytes());
    for (const Write& w : GetParam().writes)
        EXPECT_EQ(reread.Value(w.section, w.key), w.value) << w.section << "." << w.key;
}

// Used on a text that has only bytes 1 and 3: those are replaced where they stand, while 2 and 4
// are added after the section's last entry, before the blank line.
const std::vector<Write> kPaletteWrites = {{"General", "PaletteByte1", "0F"},
                                           {"General", "PaletteByte2", "16"},
                                           {"General", "PaletteByte3", "27"},
                                           {"General", "PaletteByte4", "30"}};

// A replaced value covers the trimmed text only: in "k =  0f ; x" the value is "0f ; x", so all of
// it goes and the spaces around it stay. A new entry follows the section's last entry, or its
// header if it has none, and a missing section goes at the end of the text. Added lines use the
// first line end found in the text, or CRLF if there is none. An entry added after an unterminated
// last line stays unterminated itself: "[A]\nk=1" becomes "[A]\nk=1\nj=2".
INSTANTIATE_TEST_SUITE_P(
    IniFile, IniRewriteTest,
    ::testing::Values(
        RewriteCase{"NothingWrittenNothingChanged",
                    "; top\r\nstray=1\r\n[General]\r\n  GameName = Sample Quest  \r\n\r\n"
                    "; note\r\n\tno equals here  \r\n[A]\nk = a = b\nj=\n[B] ; main\nn=\xE9\x80",
                    {},
                    "; top\r\nstray=1\r\n[General]\r\n  GameName = Sample Quest  \r\n\r\n"
                    "; note\r\n\tno equals here  \r\n[A]\nk = a = b\nj=\n[B] ; main\nn=\xE9\x80"},
        RewriteCase{"PaletteReplacedInPlaceAndAppended",
                    "; Sample\n[General]\nGameName=X\n\nPaletteByte1 = 0f\nPaletteByte3=27\n\n"
                    "[Level0]\nLevelName=Forest\n",
                    kPaletteWrites,
                    "; Sample\n[General]\nGameName=X\n\nPaletteByte1 = 0F\nPaletteByte3=27\n"
                    "PaletteByte2=16\nPaletteByte4=30\n\n[Level0]\nLevelName=Forest\n"},
        RewriteCase{"KeyKeepsItsSpelling",
                    "[general]\ngamename=x\npaletteBYTE1=0f\n",
                    {{"General", "PaletteByte1", "0F"}},
                    "[general]\ngamename=x\npaletteBYTE1=0F\n"},
        RewriteCase{"OnlyTheCountingDuplicateChanges",
                    "[General]\nk=1\nK=2\n[general]\nk=3\nk=4\nj=5\n",
                    {{"GENERAL", "K", "9"}},
                    "[General]\nk=1\nK=2\n[general]\nk=3\nk=9\nj=5\n"},
        RewriteCase{"SpacesAroundTheValueStay",
                    "[A]\nk =  0f ; x \t\r\nj=\nm =  \n",
                    {{"A", "k", "0F"}, {"A", "j", "1"}, {"A", "m", "2"}},
                    "[A]\nk =  0F \t\r\nj=1\nm =2  \n"},
        RewriteCase{"EntryAddedBeforeTrailingComments",
                    "[A]\nk=1\n; about B\n\n[B]\n",
                    {{"A", "j", "2"}},
                    "[A]\nk=1\nj=2\n; about B\n\n[B]\n"},
        RewriteCase{"EntryAddedAfterTheHeaderOfAnEmptySection",
                    "[A]\n; nothing yet\n[B]\nk=1\n",
                    {{"A", "j", "2"}},
                    "[A]\nj=2\n; nothing yet\n[B]\nk=1\n"},
        RewriteCase{"LastLineWithoutLineEnd", "[A]\nk=1", {{"A", "j", "2"}}, "[A]\nk=1\nj=2"},
        RewriteCase{"HeaderIsTheWholeFile", "[A]", {{"A", "k", "1"}}, "[A]\r\nk=1"},
        RewriteCase{"MissingSectionAddedAtTheEnd",
                    "[Level0]\nLevelName=A\n",
                    {{"General", "PaletteByte1", "0F"}},
                    "[Level0]\nLevelName=A\n[General]\nPaletteByte1=0F\n"},
        RewriteCase{"MissingSectionAfterALastLineWithoutLineEnd",
                    "[B]\rk=1",
                    {{"A", "k", "2"}},
                    "[B]\rk=1\r[A]\rk=2\r"},
        RewriteCase{"TextWithoutLineEndsGetsCrLf",
                    "; only a comment",
                    {{"A", "k", "1"}},
                    "; only a comment\r\n[A]\r\nk=1\r\n"},
        RewriteCase{"EmptyText", "", {{"A", "k", "1"}}, "[A]\r\nk=1\r\n"},
        RewriteCase{
            "FirstLineEndIsTheFilesOwn", "[A]\r\nk=1\n", {{"A", "j", "2"}}, "[A]\r\nk=1\nj=2\r\n"},
        RewriteCase{
            "LinesBeforeTheFirstSectionStay", "k=0\n[A]\n", {{"A", "k", "1"}}, "k=0\n[A]\nk=1\n"},
        RewriteCase{"ByteOrderMarkKept",
                    "\xEF\xBB\xBF[A]\r\nk=1\r\n",
                    {{"A", "k", "2"}, {"B", "j", "3"}},
                    "\xEF\xBB\xBF[A]\r\nk=2\r\n[B]\r\nj=3\r\n"},
        RewriteCase{
            "ByteOrderMarkAlone", "\xEF\xBB\xBF", {{"A", "k", "1"}}, "\xEF\xBB\xBF[A]\r\nk=1\r\n"},
        // "[B] ; main" names no section, so [B] is added.
        RewriteCase{"LineThatIsNoSection",
                    "[A]\n[B] ; main\nk=v\n",
                    {{"B", "k", "1"}},
                    "[A]\n[B] ; main\nk=v\n[B]\nk=1\n"}),
    [](const auto& param) { return param.param.name; });

struct RefusedCase {
    std::string name;
    std::string bytes;
    // Name used in the message only, as the text comes from bytes. If it is empty the message
    // begins with "This" instead of a quoted name.
    std::string fileName;
    std::string error;
};

class IniRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(IniRefusedTest, IsNotATextDefinitionFile) {
    try {
        MemIniFile::FromBytes(GetParam().bytes, GetParam().fileName);
        // Reached only if nothing was thrown; without it a text that is accepted would let the
        // test pass.
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error);
    }
}

const std::string kNotText = "'def.ini' is not a text definition file: ";

// The little-endian UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one
// has to be tested first. Without a mark the first NUL is reported: "[A]" and its line end take
// offsets 0 to 3 and "k=v" takes 4 to 6, which puts it at 7. The s suffix is needed because a
// plain literal would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    IniFile, IniRefusedTest,
    ::testing::Values(RefusedCase{"Utf16LittleEndian", "\xFF\xFE[\0G\0]\0"s, "def.ini",
                                  kNotText + "it starts with a UTF-16 byte-order mark."},
                      RefusedCase{"Utf16BigEndian", "\xFE\xFF\0[\0G\0]"s, "def.ini",
                                  kNotText + "it starts with a UTF-16 byte-order mark."},
                      RefusedCase{"Utf32LittleEndian", "\xFF\xFE\0\0[\0\0\0"s, "def.ini",
                                  kNotText + "it starts with a UTF-32 byte-order mark."},
                      RefusedCase{"Utf32BigEndian", "\0\0\xFE\xFF\0\0\0["s, "def.ini",
                                  kNotText + "it starts with a UTF-32 byte-order mark."},
                      RefusedCase{"Utf16WithoutMark", "[\0G\0]\0"s, "def.ini",
                                  kNotText + "it holds a NUL byte at offset 1."},
                      RefusedCase{"NulInAValue", "[A]\nk=v\0w\n"s, "def.ini",
                                  kNotText + "it holds a NUL byte at offset 7."},
                      RefusedCase{
                          "NulWithoutAName", "\0"s, "",
                          "This is not a text definition file: it holds a NUL byte at offset 0."}),
    [](const auto& param) { return param.param.name; });

// Line numbers count every line after a byte-order mark, whatever ends it.
TEST(IniFileTest, KnowsTheLineOfEachSectionAndEntry) {
    const MemIniFile ini = MemIniFile::FromBytes(
        "\xEF\xBB\xBF; top\r\n[General]\r\nk=1\n\n[Level0]\rLevelName=A\r\n  [general] \n"
        "k=2\nno equals\nm = 3");
    // Sections come in file order with their own spelling, and a repeated name is listed again,
    // not merged.
    const std::vector<IniSection> sections = ini.Sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "General");
    EXPECT_EQ(sections[0].line, 2);
    EXPECT_EQ(sections[1].name, "Level0");
    EXPECT_EQ(sections[1].line, 5);
    EXPECT_EQ(sections[2].name, "general");
    EXPECT_EQ(sections[2].line, 7);

    // The later [general] is the one that counts.
    const std::vector<IniEntry> entries = ini.Entries("GENERAL");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "k");
    EXPECT_EQ(entries[0].value, "2");
    EXPECT_EQ(entries[0].line, 8);
    EXPECT_EQ(entries[1].key, "m");
    EXPECT_EQ(entries[1].value, "3");
    EXPECT_EQ(entries[1].line, 10);
    const std::vector<IniEntry> level = ini.Entries("Level0");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].line, 6);
}

// A missing file is not an error: it gives an empty text that can then be filled and saved.
TEST(IniFileTest, MissingFileReadsAsEmpty) {
    TempDir dir;
    const MemIniFile ini = MemIniFile::FromFile(dir.Path("absent.ini"));
    EXPECT_EQ(ini.Bytes(), "");
    EXPECT_TRUE(ini.SectionNames().empty());
}

TEST(IniFileTest, UnreadableFileCannotBeOpened) {
    TempDir dir;
    const QString path = dir.Path("folder.ini");
    // A folder exists but cannot be read as a file, and unlike a file without read permission this
    // also holds for root.
    ASSERT_TRUE(QDir().mkdir(path));
    try {
        MemIniFile::FromFile(path);
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.toStdString());
    }
}

TEST(IniFileTest, UpdateFileWritesTheBytesAndKeepsPermissions) {
    TempDir dir;
    const QString path = dir.Write("def.ini", "; c\n[General]\nGameName = X\n");
    // Gives the file a mode of its own, so that losing it during the update shows up in the
    // comparison below.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    const auto permissions = QFile::permissions(path); // 0640, with the user flags

    // Read, change, write back: WriteString touches only the memory, and the file changes when
    // UpdateFile runs.
    MemIniFile ini = MemIniFile::FromFile(path);
    ini.WriteString("General", "PaletteByte1", "0F");
    ini.UpdateFile(path);

    EXPECT_EQ(ReadFileBytes(path), "; c\n[General]\nGameName = X\nPaletteByte1=0F\n");
    EXPECT_EQ(QFile::permissions(path), permissions);
    // Nothing else may remain in the folder, such as a temporary file used for the update.
    EXPECT_EQ(QDir(dir.Path("")).entryList(QDir::Files), QStringList{"def.ini"});
}

// TargetIsFolder and ParentMissing point the update at another path, while WriteFails and
// ReadOnlyFolder aim at the original file itself.
enum class Failure { TargetIsFolder, ParentMissing, WriteFails, ReadOnlyFolder };

struct UpdateFailureCase {
    std::string name;
    Failure failure;
    // Empty means the message is "Stream write error", which carries no file name.
    std::string expectedPrefix; // the file name follows for the "Cannot" errors
};

class UpdateFileFailureTest : public ::testing::TestWithParam<UpdateFailureCase> {};

TEST_P(UpdateFileFailureTest, LeavesTheOriginalAsItWas) {
    const UpdateFailureCase& c = GetParam();
    // Permission bits do not stop root, so the update would succeed and the expected error would
    // never come.
    if (c.failure == Failure::ReadOnlyFolder && geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";

    TempDir dir;
    const std::string original = "; keep me\n[General]\nPaletteByte1 = 0f\n";
    QString folder = dir.Path("sub");
    ASSERT_TRUE(QDir().mkdir(folder));
    QString target = folder + "/def.ini";
    // Written for every case, even where target is changed below, so that the final checks can
    // always look at this file and its folder.
    quelmo::testing::WriteFileBytes(target, original);
    if (c.failure == Failure::TargetIsFolder) {
        target = folder + "/folder.ini";
        ASSERT_TRUE(QDir().mkdir(target));
    } else if (c.failure == Failure::ParentMissing) {
        target = dir.Path("missing/def.ini");
    }

    // Adds 200 entries of about 47 bytes, some 9500 bytes in all, so that the text does not fit
    // under the size limit of the WriteFails case.
    MemIniFile ini = MemIniFile::FromBytes(original);
    for (int i = 0; i < 200; ++i)
        ini.WriteString("General", "Key" + std::to_string(i), std::string(40, 'x'));

    std::string message;
    {
        // Held in an optional so that the limit is set for one case only, and scoped to this block
        // so that the object is gone before the checks run.
        std::optional<FileSizeLimit> limit;
        if (c.failure == Failure::WriteFails)
            limit.emplace(16);
        // Without the write bit no file can be created or renamed in the folder, while the read
        // and execute bits still let it be listed and entered.
        if (c.failure == Failure::ReadOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        try {
            ini.UpdateFile(target);
        } catch (const QuelmoError& e) {
            message = e.what();
        }
        // Gives back the write permission before the checks, since files in the folder cannot be
        // removed without it. For the other cases this has no bearing on the result.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }

    const std::string expected =
        c.expectedPrefix.empty() ? "Stream write error" : c.expectedPrefix + target.toStdString();
    // message is still empty if UpdateFile threw nothing, so an unexpected success fails here.
    EXPECT_EQ(message, expected);
    EXPECT_EQ(ReadFileBytes(folder + "/def.ini"), original);
    // No temporary file is left beside the original.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"def.ini"});
    // The update must not create a missing parent folder on its own.
    EXPECT_FALSE(QFile::exists(dir.Path("missing")));
}

// Three of the cases fail when the file is to be created, so the message names the target.
// WriteFails gets past that point and fails while the bytes are being written, which is where a
// partly written file could be left behind.
INSTANTIATE_TEST_SUITE_P(
    IniFile, UpdateFileFailureTest,
    ::testing::Values(
        UpdateFailureCase{"TargetIsFolder", Failure::TargetIsFolder, "Cannot create file "},
        UpdateFailureCase{"ParentMissing", Failure::ParentMissing, "Cannot create file "},
        UpdateFailureCase{"WriteFails", Failure::WriteFails, ""},
        UpdateFailureCase{"ReadOnlyFolder", Failure::ReadOnlyFolder, "Cannot create file "}),
    [](const auto& param) { return param.param.name; });

} // namespace
} // namespace quelmo
