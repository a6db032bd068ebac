// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/AtomicFile.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;
using ::quelmo::testing::ReadFileBytes;
using ::quelmo::testing::TempDir;

std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + (i >> 8)) & 0xFF);
    return bytes;
}

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void Replace(const QString& path, const std::string& bytes) {
    ReplaceFileAtomically(path, bytes.data(), bytes.size());
}

// Compares file contents without dumping kilobytes of bytes on a mismatch.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                         << "; first difference at " << at;
}

// Runs `action`, which must raise a QuelmoError, and returns its text.
template <typename F> std::string ErrorText(F&& action) {
    try {
        action();
    } catch (const QuelmoError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

QStringList FolderEntries(const TempDir& dir) {
    return QDir(dir.Path(""))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Everything about a file that a save must keep, apart from its content.
struct Identity {
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    std::map<std::string, std::string> attributes;
    bool operator==(const Identity&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Identity& id) {
    os << "mode " << std::oct << id.mode << std::dec << ", owner " << id.owner << ":" << id.group;
    for (const auto& [name, value] : id.attributes)
        os << ", " << name << " (" << value.size() << " bytes)";
    return os;
}

Identity IdentityOf(const QString& path) {
    const std::string native = Native(path);
    Identity id;
    struct stat info {};
    EXPECT_EQ(stat(native.c_str(), &info), 0);
    id.mode = info.st_mode & 07777;
    id.owner = info.st_uid;
    id.group = info.st_gid;
    char names[4096];
    const ssize_t length = listxattr(native.c_str(), names, sizeof names);
    for (ssize_t i = 0; i < length; i += ssize_t(std::strlen(names + i)) + 1) {
        char value[4096];
        const ssize_t size = getxattr(native.c_str(), names + i, value, sizeof value);
        EXPECT_GE(size, 0) << names + i;
        id.attributes[names + i] = std::string(value, std::size_t(std::max<ssize_t>(size, 0)));
    }
    return id;
}

// A POSIX access ACL as the kernel stores it in system.posix_acl_access:
// owner rw, user 4321 r, owning group r, mask r, others nothing.
std::string AccessControlList() {
    std::string blob;
    auto put16 = [&](unsigned v) { blob += char(v & 0xFF), blob += char(v >> 8); };
    auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
    auto entry = [&](unsigned tag, unsigned permissions, unsigned id) {
        put16(tag);
        put16(permissions);
        put32(id);
    };
    put32(2); // version
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 4, 4321);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 4, 0xFFFFFFFF);
    entry(0x20, 0, 0xFFFFFFFF);
    return blob;
}

// Gives the file to another user and group; returns why that cannot be
// done here (not root, or a user namespace without those ids), or "".
std::string GiveAway(const std::string& path) {
    if (geteuid() != 0)
        return "only root may give a file to another user";
    if (chown(path.c_str(), 4321, 4322) != 0)
        return std::string("cannot give the file away: ") + std::strerror(errno);
    return "";
}

std::string SetAttribute(const std::string& path, const char* name, const std::string& value) {
    if (setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0)
        return "";
    return std::string("this file system refuses ") + name + ": " + std::strerror(errno);
}

struct IdentityCase {
    const char* name;
    // Gives the file the property a save must keep; returns why that cannot
    // be done on this machine, or "".
    std::string (*prepare)(const std::string& path);
};

class SaveKeepsIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(SaveKeepsIdentity, ReplacesOnlyTheContent) {
    TempDir dir;
    const QString path = dir.Write("game.nes", Pattern(100, 1));
    const std::string skip = GetParam().prepare(Native(path));
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const Identity before = IdentityOf(path);

    Replace(path, Pattern(150, 2));

    EXPECT_TRUE(SameBytes(ReadFileBytes(path), Pattern(150, 2)));
    EXPECT_EQ(IdentityOf(path), before);
    EXPECT_EQ(FolderEntries(dir), QStringList{"game.nes"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveKeepsIdentity,
    ::testing::Values(IdentityCase{"Mode",
                                   [](const std::string& p) {
                                       chmod(p.c_str(), 0604);
                                       return std::string();
                                   }},
                      IdentityCase{"SetGroupIdBit",
                                   [](const std::string& p) {
                                       chmod(p.c_str(), 02640);
                                       return std::string();
                                   }},
                      IdentityCase{"OwnerAndGroup",
                                   [](const std::string& p) { return GiveAway(p); }},
                      // Giving a file away clears its set-group-ID bit, so the mode must
                      // be set after the owner.
                      IdentityCase{"OwnerWithSetGroupIdBit",
                                   [](const std::string& p) {
                                       const std::string skip = GiveAway(p);
                                       if (skip.empty()) {
                                           EXPECT_EQ(chmod(p.c_str(), 02664), 0);
                                       }
                                       return skip;
                                   }},
                      // A value with a NUL byte inside must come through whole.
                      IdentityCase{"UserAttribute",
                                   [](const std::string& p) {
                                       return SetAttribute(p, "user.quelmo.origin",
                                                           std::string("dumped\0by hand", 14));
                                   }},
                      IdentityCase{"AccessControlList",
                                   [](const std::string& p) {
                                       chmod(p.c_str(), 0640);
                                       return SetAttribute(p, "system.posix_acl_access",
                                                           AccessControlList());
                                   }}),
    CaseName());

TEST(AtomicFile, ANewFileGetsTheUsualModeLessTheUmask) {
    TempDir dir;
    const mode_t saved = umask(027);
    Replace(dir.Path("new.nes"), "abc");
    umask(saved);
    EXPECT_EQ(IdentityOf(dir.Path("new.nes")).mode, 0640u);
}

// A symlink stays a link; the file it names gets the content.
TEST(AtomicFile, SavingThroughASymlinkWritesItsTarget) {
    TempDir dir;
    const QString target = dir.Write("game.nes", "old");
    const QString link = dir.Path("link.nes");
    ASSERT_EQ(symlink("game.nes", Native(link).c_str()), 0);
    Replace(link, "new content");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileBytes(target), "new content");
    EXPECT_EQ(FolderEntries(dir), (QStringList{"game.nes", "link.nes"}));
}

struct RefusedCase {
    const char* name;
    // Makes `path` something a save must not replace; returns why that
    // cannot be done on this machine, or "".
    std::string (*prepare)(const std::string& path);
};

class SaveRefusesTarget : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SaveRefusesTarget, RaisesCannotCreateFileAndChangesNothing) {
    TempDir dir;
    const QString path = dir.Path("target");
    const std::string skip = GetParam().prepare(Native(path));
    if (!skip.empty())
        GTEST_SKIP() << skip;
    struct stat before {};
    ASSERT_EQ(lstat(Native(path).c_str(), &before), 0);

    EXPECT_EQ(ErrorText([&] { Replace(path, "new"); }), "Cannot create file " + Native(path));

    struct stat after {};
    ASSERT_EQ(lstat(Native(path).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(FolderEntries(dir), QStringList{"target"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveRefusesTarget,
                         ::testing::Values(RefusedCase{"Fifo",
                                                       [](const std::string& p) {
                                                           EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
                                                           return std::string();
                                                       }},
                                           // Root may write any file, so only other users see this.
                                           RefusedCase{"ReadOnlyFile",
                                                       [](const std::string& p) {
                                                           quelmo::testing::WriteFileBytes(
                                                               QString::fromStdString(p), "old");
                                                           chmod(p.c_str(), 0444);
                                                           return std::string(
                                                               geteuid() == 0
                                                                   ? "root writes anything"
                                                                   : "");
                                                       }}),
                         CaseName());

// Limits the size of files this process may write, which also binds root.
// SIGXFSZ is ignored meanwhile so that a write past the limit just fails.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return active_; }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

struct LinkCase {
    const char* name;
    std::size_t oldSize;
    std::size_t newSize;
    rlim_t sizeLimit;  // 0: none
    const char* error; // "" when the save succeeds
};

class HardLinkedSave : public ::testing::TestWithParam<LinkCase> {};

// Every name of the file sees the same content afterwards: the new one, or
// the old one when the save failed.
TEST_P(HardLinkedSave, EveryNameSeesTheSameContent) {
    const LinkCase& c = GetParam();
    TempDir dir;
    const std::string before = Pattern(c.oldSize, 3);
    const std::string wanted = Pattern(c.newSize, 4);
    const QString path = dir.Write("game.nes", before);
    const QString alias = dir.Path("alias.nes");
    ASSERT_EQ(link(Native(path).c_str(), Native(alias).c_str()), 0);
    struct stat linked {};
    ASSERT_EQ(stat(Native(path).c_str(), &linked), 0);

    std::string error;
    {
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit) {
            limit.emplace(c.sizeLimit);
            ASSERT_TRUE(limit->Active());
        }
        try {
            Replace(path, wanted);
        } catch (const QuelmoError& e) {
            error = e.what();
        }
    }

    EXPECT_EQ(error, c.error);
    const std::string expected = error.empty() ? wanted : before;
    EXPECT_TRUE(SameBytes(ReadFileBytes(path), expected));
    EXPECT_TRUE(SameBytes(ReadFileBytes(alias), expected));
    struct stat after {};
    ASSERT_EQ(stat(Native(path).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, linked.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(FolderEntries(dir), (QStringList{"alias.nes", "game.nes"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HardLinkedSave,
    ::testing::Values(LinkCase{"ShorterContent", 1000, 10, 0, ""},
                      LinkCase{"LongerContent", 10, 3000, 0, ""},
                      LinkCase{"EmptyContent", 500, 0, 0, ""},
                      // The rewrite stops at the limit; the copy puts the old bytes back.
                      LinkCase{"RewriteFails", 1000, 100000, 4096, "Stream write error"},
                      // Without a complete copy there is no way back, so nothing is touched.
                      LinkCase{"CopyCannotBeWritten", 10000, 10, 4096, "Stream write error"}),
    CaseName());

struct AsWrittenCase {
    const char* name;
    bool exists;
    bool hardLinked;
    std::size_t newSize;
    bool producerFails; // it raises after writing half the content
};

class ReplaceAsWritten : public ::testing::TestWithParam<AsWrittenCase> {};

// Content handed over in pieces gives the file exactly those bytes, under
// every name it has; a producer that raises leaves the old content and no
// scratch file.
TEST_P(ReplaceAsWritten, GivesThePiecesOrKeepsTheOldContent) {
    const AsWrittenCase& c = GetParam();
    TempDir dir;
    const std::string before = Pattern(3000, 5);
    const std::string wanted = Pattern(c.newSize, 6);
    QString path = dir.Path("rooms.json");
    QStringList names{"rooms.json"};
    if (c.exists)
        path = dir.Write("rooms.json", before);
    if (c.hardLinked) {
        ASSERT_EQ(link(Native(path).c_str(), Native(dir.Path("alias.json")).c_str()), 0);
        names.prepend("alias.json");
    }

    std::string error;
    try {
        ReplaceFileAsWritten(path, [&](const ContentSink& sink) {
            for (std::size_t at = 0; at < wanted.size(); at += 700) {
                if (c.producerFails && at >= wanted.size() / 2)
                    throw QuelmoError("Out of rooms");
                sink(std::string_view(wanted).substr(at, 700));
            }
        });
    } catch (const QuelmoError& e) {
        error = e.what();
    }

    EXPECT_EQ(error, c.producerFails ? "Out of rooms" : "");
    if (c.producerFails && !c.exists) {
        EXPECT_EQ(FolderEntries(dir), QStringList{});
        return;
    }
    const std::string expected = c.producerFails ? before : wanted;
    for (const QString& name : names)
        EXPECT_TRUE(SameBytes(ReadFileBytes(dir.Path(name)), expected)) << name.toStdString();
    EXPECT_EQ(FolderEntries(dir), names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAsWritten,
    ::testing::Values(AsWrittenCase{"NewFile", false, false, 5000, false},
                      AsWrittenCase{"OneName", true, false, 5000, false},
                      AsWrittenCase{"HardLinkedLonger", true, true, 5000, false},
                      AsWrittenCase{"HardLinkedShorter", true, true, 1000, false},
                      AsWrittenCase{"HardLinkedEmpty", true, true, 0, false},
                      AsWrittenCase{"NewFileFails", false, false, 5000, true},
                      AsWrittenCase{"OneNameFails", true, false, 5000, true},
                      AsWrittenCase{"HardLinkedFails", true, true, 5000, true}),
    CaseName());

// Without IgnoreFileSizeSignal a write past the limit kills the process; with
// it the save ends with the usual error. Runs in a child process, as the
// signal disposition is process-wide.
TEST(AtomicFileDeathTest, AFileSizeLimitEndsASaveWithAWriteError) {
    TempDir dir;
    const QString path = dir.Write("game.nes", Pattern(100, 5));
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            IgnoreFileSizeSignal();
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string text;
            try {
                Replace(path, Pattern(100000, 6));
            } catch (const QuelmoError& e) {
                text = e.what();
            }
            std::_Exit(text == "Stream write error" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(SameBytes(ReadFileBytes(path), Pattern(100, 5)));
    EXPECT_EQ(FolderEntries(dir), QStringList{"game.nes"});
}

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
