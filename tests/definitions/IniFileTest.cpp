#include "definitions/IniFile.h"

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <sys/resource.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using namespace std::string_literals;
using quelmo::testing::ReadFileBytes;
using quelmo::testing::TempDir;

struct LookupCase {
    std::string name;
    std::string bytes;
    std::string section;
    std::string key;
    std::optional<std::string> expected;
};

class IniLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupTest, FindsTheEntryThatCounts) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(MemIniFile::FromBytes(c.bytes).Value(c.section, c.key), c.expected);
}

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
        LookupCase{"ByteOrderMarkIsNoMark", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", std::nullopt},
        LookupCase{"NulEndsText", "[A]\nk=v\0\nj=w\n"s, "A", "j", std::nullopt},
        LookupCase{"NulEndsLine", "[A]\nk=v\0w\n"s, "A", "k", "v"},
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
    const MemIniFile ini = MemIniFile::FromBytes("[A]\nempty=\nhex=0x40\nbad=40h\nword=True\n"
                                                 "two=2\nminus=-1\nzero=0\n");
    EXPECT_EQ(ini.ReadString("A", "absent", "d"), "d");
    EXPECT_EQ(ini.ReadString("A", "empty", "d"), "");
    EXPECT_EQ(ini.ReadInteger("A", "absent", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "hex", 7), 64);
    EXPECT_FALSE(ini.ReadBool("A", "word", false));
    EXPECT_TRUE(ini.ReadBool("A", "word", true));
    EXPECT_TRUE(ini.ReadBool("A", "two", false));
    EXPECT_TRUE(ini.ReadBool("A", "minus", false));
    EXPECT_FALSE(ini.ReadBool("A", "zero", true));
}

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

TEST_P(IniRewriteTest, IsByteExact) {
    MemIniFile ini = MemIniFile::FromBytes(GetParam().bytes);
    for (const Write& w : GetParam().writes)
        ini.WriteString(w.section, w.key, w.value);
    EXPECT_EQ(ini.ToBytes(), GetParam().expected);
}

const std::vector<Write> kPaletteWrites = {{"General", "PaletteByte1", "0F"},
                                           {"General", "PaletteByte2", "16"},
                                           {"General", "PaletteByte3", "27"},
                                           {"General", "PaletteByte4", "30"}};

INSTANTIATE_TEST_SUITE_P(
    IniFile, IniRewriteTest,
    ::testing::Values(
        RewriteCase{"DropsCommentsBlanksAndStrayLines",
                    "; top\r\nstray=1\r\n[General]\r\n  GameName = Sample Quest  \r\n\r\n"
                    "; note\r\n\tno equals here  \r\n",
                    {},
                    "[General]\r\nGameName=Sample Quest\r\nno equals here\r\n\r\n"},
        RewriteCase{"PaletteReplacedInPlaceAndAppended",
                    "; Sample\n[General]\nGameName=X\n\nPaletteByte1 = 0f\nPaletteByte3=27\n\n"
                    "[Level0]\nLevelName=Forest\n",
                    kPaletteWrites,
                    "[General]\r\nGameName=X\r\nPaletteByte1=0F\r\nPaletteByte3=27\r\n"
                    "PaletteByte2=16\r\nPaletteByte4=30\r\n\r\n"
                    "[Level0]\r\nLevelName=Forest\r\n\r\n"},
        RewriteCase{"WrittenKeyTakesGivenCaseOthersKeepTheirs",
                    "[general]\ngamename=x\npaletteBYTE1=0f\n",
                    {{"General", "PaletteByte1", "0F"}},
                    "[general]\r\ngamename=x\r\nPaletteByte1=0F\r\n\r\n"},
        RewriteCase{"DuplicatesStayAndTheCountingOneIsReplaced",
                    "[General]\nk=1\nK=2\n[general]\nk=3\nk=4\nj=5\n",
                    {{"GENERAL", "K", "9"}},
                    "[General]\r\nk=1\r\nK=2\r\n\r\n[general]\r\nk=3\r\nK=9\r\nj=5\r\n\r\n"},
        RewriteCase{"MissingSectionAddedAtTheEnd",
                    "[Level0]\nLevelName=A\n",
                    {{"General", "PaletteByte1", "0F"}},
                    "[Level0]\r\nLevelName=A\r\n\r\n[General]\r\nPaletteByte1=0F\r\n\r\n"},
        RewriteCase{"EmptyTextGivesNothing", "; only a comment\n", {}, ""},
        RewriteCase{"ValuesKeptAsRead",
                    "[A]\nk = a = b\nj=\n[B] ; main\nn=\xE9\x80\n",
                    {},
                    "[A]\r\nk=a = b\r\nj=\r\n[B] ; main\r\nn=\xE9\x80\r\n\r\n"}),
    [](const auto& param) { return param.param.name; });

TEST(IniFileTest, MissingFileReadsAsEmpty) {
    TempDir dir;
    const MemIniFile ini = MemIniFile::FromFile(dir.Path("absent.ini"));
    EXPECT_EQ(ini.ToBytes(), "");
    EXPECT_TRUE(ini.SectionNames().empty());
}

TEST(IniFileTest, UnreadableFileCannotBeOpened) {
    TempDir dir;
    const QString path = dir.Path("folder.ini");
    ASSERT_TRUE(QDir().mkdir(path));
    try {
        MemIniFile::FromFile(path);
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.toStdString());
    }
}

TEST(IniFileTest, UpdateFileWritesTheRewrittenFormAndKeepsPermissions) {
    TempDir dir;
    const QString path = dir.Write("def.ini", "; c\n[General]\nGameName = X\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    const auto permissions = QFile::permissions(path); // 0640, with the user flags

    MemIniFile ini = MemIniFile::FromFile(path);
    ini.WriteString("General", "PaletteByte1", "0F");
    ini.UpdateFile(path);

    EXPECT_EQ(ReadFileBytes(path), "[General]\r\nGameName=X\r\nPaletteByte1=0F\r\n\r\n");
    EXPECT_EQ(QFile::permissions(path), permissions);
    EXPECT_EQ(QDir(dir.Path("")).entryList(QDir::Files), QStringList{"def.ini"});
}

// Makes writes beyond `limit` bytes fail with EFBIG instead of killing the
// process; root ignores permissions but not this limit.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

enum class Failure { TargetIsFolder, ParentMissing, WriteFails, ReadOnlyFolder };

struct UpdateFailureCase {
    std::string name;
    Failure failure;
    std::string expectedPrefix; // the file name follows for the "Cannot" errors
};

class UpdateFileFailureTest : public ::testing::TestWithParam<UpdateFailureCase> {};

TEST_P(UpdateFileFailureTest, LeavesTheOriginalAsItWas) {
    const UpdateFailureCase& c = GetParam();
    if (c.failure == Failure::ReadOnlyFolder && geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";

    TempDir dir;
    const std::string original = "; keep me\n[General]\nPaletteByte1 = 0f\n";
    QString folder = dir.Path("sub");
    ASSERT_TRUE(QDir().mkdir(folder));
    QString target = folder + "/def.ini";
    quelmo::testing::WriteFileBytes(target, original);
    if (c.failure == Failure::TargetIsFolder) {
        target = folder + "/folder.ini";
        ASSERT_TRUE(QDir().mkdir(target));
    } else if (c.failure == Failure::ParentMissing) {
        target = dir.Path("missing/def.ini");
    }

    MemIniFile ini = MemIniFile::FromBytes(original);
    for (int i = 0; i < 200; ++i)
        ini.WriteString("General", "Key" + std::to_string(i), std::string(40, 'x'));

    std::string message;
    {
        std::optional<FileSizeLimit> limit;
        if (c.failure == Failure::WriteFails)
            limit.emplace(16);
        if (c.failure == Failure::ReadOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        try {
            ini.UpdateFile(target);
        } catch (const QuelmoError& e) {
            message = e.what();
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }

    const std::string expected =
        c.expectedPrefix.empty() ? "Stream write error" : c.expectedPrefix + target.toStdString();
    EXPECT_EQ(message, expected);
    EXPECT_EQ(ReadFileBytes(folder + "/def.ini"), original);
    // No temporary file is left beside the original.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"def.ini"});
    EXPECT_FALSE(QFile::exists(dir.Path("missing")));
}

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
