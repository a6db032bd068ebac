// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/AtomicFile.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <QFileInfo>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "definitions/AtomicFileFixtures.h"
#include "definitions/Error.h"
#include "support/CaseName.h"
#include "support/ErrorText.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Saves files through Replace and ReplaceFileAsWritten and checks what is on disk afterwards:
// content, mode, owner, extended attributes, inode, link count and the folder's entries. A save
// must either deliver the whole new content or leave the old one, and no scratch file may stay
// behind in either case. The parameterized suites prepare a file, save over it and compare with a
// state recorded beforehand; preparations that this machine does not allow return a reason, and
// the test is skipped. Failures are provoked with file size limits, unsuitable targets and a
// producer that raises.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;
using ::quelmo::testing::ErrorText;
using ::quelmo::testing::FileSizeLimit;
using ::quelmo::testing::FolderEntries;
using ::quelmo::testing::Native;
using ::quelmo::testing::Pattern;
using ::quelmo::testing::ReadFileBytes;
using ::quelmo::testing::Replace;
using ::quelmo::testing::SameBytes;
using ::quelmo::testing::TempDir;

// Everything about a file that a save must keep, apart from its content.
struct Identity {
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    std::map<std::string, std::string> attributes;
    bool operator==(const Identity&) const = default;
};

// Lets GoogleTest print a readable mismatch. The mode is shown in octal, and the stream goes back
// to decimal before the ids. Attribute values appear only by size, as they may be binary.
std::ostream& operator<<(std::ostream& os, const Identity& id) {
    os << "mode " << std::oct << id.mode << std::dec << ", owner " << id.owner << ":" << id.group;
    for (const auto& [name, value] : id.attributes)
        os << ", " << name << " (" << value.size() << " bytes)";
    return os;
}

// Reads the identity back from the disk, following a symlink to its target. A property that cannot
// be read is reported as a failure of the running test, and the function still returns.
Identity IdentityOf(const QString& path) {
    const std::string native = Native(path);
    Identity id;
    struct stat info {};
    EXPECT_EQ(stat(native.c_str(), &info), 0);
    // Keeps the permission bits together with the set-user-ID, set-group-ID and sticky bits, and
    // drops the file type.
    id.mode = info.st_mode & 07777;
    id.owner = info.st_uid;
    id.group = info.st_gid;
    char names[4096];
    const ssize_t length = listxattr(native.c_str(), names, sizeof names);
    // listxattr returns the names one after another, each ended by a NUL, so the step is the
    // name's length plus one: after "user.a" at 0 the next name starts at 7. A failed call returns
    // -1, and the loop does not run.
    for (ssize_t i = 0; i < length; i += ssize_t(std::strlen(names + i)) + 1) {
        char value[4096];
        const ssize_t size = getxattr(native.c_str(), names + i, value, sizeof value);
        EXPECT_GE(size, 0) << names + i;
        // The explicit size keeps NUL bytes inside a value. A failed read gives -1, which is
        // raised to 0 because it would become a huge length as a size_t.
        id.attributes[names + i] = std::string(value, std::size_t(std::max<ssize_t>(size, 0)));
    }
    return id;
}

// A POSIX access ACL as the kernel stores it in system.posix_acl_access:
// owner rw, user 4321 r, owning group r, mask r, others nothing.
std::string AccessControlList() {
    std::string blob;
    // Writes the low byte first, as the format is little-endian on every machine: 4321 = 0x10E1
    // becomes E1 10 00 00 through put32.
    auto put16 = [&](unsigned v) { blob += char(v & 0xFF), blob += char(v >> 8); };
    auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
    auto entry = [&](unsigned tag, unsigned permissions, unsigned id) {
        put16(tag);
        put16(permissions);
        put32(id);
    };
    put32(2); // version
    // Only the entry for a named user carries a real id; the others have the undefined id
    // 0xFFFFFFFF.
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
    // Root inside a user namespace can still be refused here when the ids are not mapped, so a
    // failure becomes a reason to skip and not a failed test.
    if (chown(path.c_str(), 4321, 4322) != 0)
        return std::string("cannot give the file away: ") + std::strerror(errno);
    return "";
}

// Returns "" on success, or the reason to skip the test, since not every file system supports
// every kind of attribute. Flags of 0 let the call create the attribute or replace it.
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

// The new content differs from the old in both length and bytes, so a save that did nothing cannot
// pass. The folder listing includes hidden files and so would show a temporary file left behind.
TEST_P(SaveKeepsIdentity, ReplacesOnlyTheContent) {
    TempDir dir;
    const QString path = dir.Write("game.nes", Pattern(100, 1));
    const std::string skip = GetParam().prepare(Native(path));
    if (!skip.empty())
        GTEST_SKIP() << skip;
    // Taken after prepare and from the file itself, so the save is held to what the system really
    // stored and not to what prepare asked for.
    const Identity before = IdentityOf(path);

    Replace(path, Pattern(150, 2));

    EXPECT_TRUE(SameBytes(ReadFileBytes(path), Pattern(150, 2)));
    EXPECT_EQ(IdentityOf(path), before);
    EXPECT_EQ(FolderEntries(dir), QStringList{"game.nes"});
}

// Modes such as 0604 are unlikely to come out of the default mode and a usual umask, so a save
// that just creates a new file would be noticed.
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
                                           // Set after GiveAway, because changing the owner may
                                           // clear the bit.
                                           EXPECT_EQ(chmod(p.c_str(), 02664), 0);
                                       }
                                       return skip;
                                   }},
                      // A value with a NUL byte inside must come through whole.
                      IdentityCase{"UserAttribute",
                                   [](const std::string& p) {
                                       // The length 14 counts 6 letters, the NUL and the 7
                                       // characters of "by hand"; without it the string would end
                                       // at the NUL.
                                       return SetAttribute(p, "user.quelmo.origin",
                                                           std::string("dumped\0by hand", 14));
                                   }},
                      IdentityCase{"AccessControlList",
                                   [](const std::string& p) {
                                       // Agrees with the list set next: owner 6, mask 4 and others
                                       // 0 also give 0640, since the group bits show the mask once
                                       // a file has such a list.
                                       chmod(p.c_str(), 0640);
                                       return SetAttribute(p, "system.posix_acl_access",
                                                           AccessControlList());
                                   }}),
    CaseName());

// With the umask 027, the usual 0666 becomes 0640. A temporary file created with private
// permissions and merely renamed would show up here as 0600.
TEST(AtomicFile, ANewFileGetsTheUsualModeLessTheUmask) {
    TempDir dir;
    const mode_t saved = umask(027);
    Replace(dir.Path("new.nes"), "abc");
    // The umask belongs to the whole process, so it is put back before the checks and the tests
    // that follow.
    umask(saved);
    EXPECT_EQ(IdentityOf(dir.Path("new.nes")).mode, 0640u);
}

// A symlink stays a link; the file it names gets the content.
TEST(AtomicFile, SavingThroughASymlinkWritesItsTarget) {
    TempDir dir;
    const QString target = dir.Write("game.nes", "old");
    const QString link = dir.Path("link.nes");
    // The link's text is relative and is resolved from the folder that holds the link, not from
    // the working directory.
    ASSERT_EQ(symlink("game.nes", Native(link).c_str()), 0);
    Replace(link, "new content");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileBytes(target), "new content");
    // The entries come sorted by name, so the expected list has to be in alphabetical order.
    EXPECT_EQ(FolderEntries(dir), (QStringList{"game.nes", "link.nes"}));
}

struct RefusedCase {
    const char* name;
    // Makes `path` something a save must not replace; returns why that
    // cannot be done on this machine, or "".
    std::string (*prepare)(const std::string& path);
};

class SaveRefusesTarget : public ::testing::TestWithParam<RefusedCase> {};

// A refusal must come before anything is touched. The inode number shows whether the target was
// replaced by another file, even one with the same mode and size.
TEST_P(SaveRefusesTarget, RaisesCannotCreateFileAndChangesNothing) {
    TempDir dir;
    const QString path = dir.Path("target");
    const std::string skip = GetParam().prepare(Native(path));
    if (!skip.empty())
        GTEST_SKIP() << skip;
    struct stat before {};
    // lstat looks at the entry itself and does not follow a link or open the target.
    ASSERT_EQ(lstat(Native(path).c_str(), &before), 0);

    EXPECT_EQ(ErrorText([&] { Replace(path, "new"); }), "Cannot create file " + Native(path));

    struct stat after {};
    ASSERT_EQ(lstat(Native(path).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(FolderEntries(dir), QStringList{"target"});
}

// Both targets need an explicit refusal. Opening a FIFO for writing would wait for a reader, and a
// rename would replace either of them, as it needs write permission on the folder and not on the
// file.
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

// The sizes of the old and new content, together with the limit, decide which step of the save
// fails.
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
        // The limit is set only after the files have been prepared, as a 10000-byte file could not
        // be written under a limit of 4096. It is held in an optional because most cases need
        // none, and it ends with this block.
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
    // The error decides which content is right: a save that raised must have left the old bytes
    // under both names.
    const std::string expected = error.empty() ? wanted : before;
    EXPECT_TRUE(SameBytes(ReadFileBytes(path), expected));
    EXPECT_TRUE(SameBytes(ReadFileBytes(alias), expected));
    struct stat after {};
    ASSERT_EQ(stat(Native(path).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, linked.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(FolderEntries(dir), (QStringList{"alias.nes", "game.nes"}));
}

// With a limit of 4096, the 1000 old bytes of RewriteFails can be copied but the 100000 new ones
// cannot be written. In CopyCannotBeWritten it is the other way round: the 10 new bytes would fit,
// but the copy of the 10000 old ones does not.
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

// The flag hardLinked requires exists, because the second name is made by linking the existing
// file.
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
        // Put in front because the folder listing is sorted, and this list is compared with it as
        // it stands.
        names.prepend("alias.json");
    }

    std::string error;
    try {
        ReplaceFileAsWritten(path, [&](const ContentSink& sink) {
            // Content of 5000 bytes goes out in eight pieces, the last of them 100 bytes long, as
            // substr stops at the end. Empty content never calls the sink, and the file must still
            // end up empty.
            for (std::size_t at = 0; at < wanted.size(); at += 700) {
                // With 5000 bytes the producer raises at offset 2800, the first multiple of 700
                // not below 2500, after four pieces have been handed over. The save thus fails
                // with part of the content already received.
                if (c.producerFails && at >= wanted.size() / 2)
                    throw QuelmoError("Out of rooms");
                sink(std::string_view(wanted).substr(at, 700));
            }
        });
    } catch (const QuelmoError& e) {
        error = e.what();
    }

    // The producer's own error must reach the caller with its text unchanged.
    EXPECT_EQ(error, c.producerFails ? "Out of rooms" : "");
    // There was no old content to keep here, so the folder must be empty: neither a partial target
    // nor a scratch file may remain.
    if (c.producerFails && !c.exists) {
        EXPECT_EQ(FolderEntries(dir), QStringList{});
        return;
    }
    const std::string expected = c.producerFails ? before : wanted;
    for (const QString& name : names)
        EXPECT_TRUE(SameBytes(ReadFileBytes(dir.Path(name)), expected)) << name.toStdString();
    EXPECT_EQ(FolderEntries(dir), names);
}

// The hard-linked cases go to more, fewer and zero bytes than the 3000 before, since a file
// rewritten in place must also be cut to its new length.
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
                // The content is far beyond the limit of 4096 bytes, so the write is bound to fail
                // partway.
                Replace(path, Pattern(100000, 6));
            } catch (const QuelmoError& e) {
                text = e.what();
            }
            std::_Exit(text == "Stream write error" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The failed save must have left the 100 old bytes in place and removed its unfinished file.
    EXPECT_TRUE(SameBytes(ReadFileBytes(path), Pattern(100, 5)));
    EXPECT_EQ(FolderEntries(dir), QStringList{"game.nes"});
}

} // namespace
} // namespace quelmo
