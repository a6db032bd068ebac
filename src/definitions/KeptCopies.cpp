// SPDX-License-Identifier: GPL-3.0-or-later
// The copies of a file's old content that a save set aside and never
// removed, found, restored and discarded.
#include "definitions/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <dirent.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/ScratchFile.h"

namespace quelmo {

namespace {

// Where the kept copies of `target` are, and whether one belongs to a save
// still running in another process.
struct KeptCopyName {
    // The folder part of the target's prefix joined to the entry's name, so it is relative when
    // the target has no folder.
    std::string path;
    bool running = false;
};

// Matches directory entries against the scratch prefix plus "kept-". A folder that cannot be
// opened gives an empty list, the same as no copies.
std::vector<KeptCopyName> KeptCopiesOf(const std::string& target) {
    const std::string prefix = ScratchPrefix(target) + "kept-";
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
    const std::string namePrefix = prefix.substr(folder.size());
    std::vector<KeptCopyName> copies;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return copies;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= namePrefix.size() || name.compare(0, namePrefix.size(), namePrefix) != 0)
            continue;
        // The process number follows the prefix: "1234-" gives 1234, and the "-" after it is
        // required for it to count. The bound on pid stops the loop long before a long run of
        // digits could overflow.
        std::size_t at = namePrefix.size();
        long long pid = 0;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1LL << 40))
            pid = pid * 10 + (name[at++] - '0');
        const bool numbered = at > namePrefix.size() && at < name.size() && name[at] == '-';
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it
        // exists but belongs to another user. Copies made by this very process count as not
        // running.
        const bool running =
            numbered && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        copies.push_back({folder + name, running});
    }
    ::closedir(dir);
    return copies;
}

} // namespace

// Picks the copy with the latest modification time. lstat does not follow symbolic links, so a
// link is passed over like anything else that is no regular file.
std::optional<QString> FindKeptCopy(const QString& fileName) {
    std::optional<QString> newest;
    struct timespec newestTime {};
    for (const KeptCopyName& copy : KeptCopiesOf(FinalName(fileName))) {
        struct stat info {};
        if (copy.running || ::lstat(copy.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const timespec& time = info.st_mtim;
        // Nanoseconds decide only between equal seconds; on a full tie the copy listed first
        // stays.
        if (!newest || time.tv_sec > newestTime.tv_sec ||
            (time.tv_sec == newestTime.tv_sec && time.tv_nsec > newestTime.tv_nsec)) {
            newest = QFile::decodeName(QByteArray::fromStdString(copy.path));
            newestTime = time;
        }
    }
    return newest;
}

// The copies are discarded last, so an exception while reading or replacing leaves them on disk.
// All copies of the file that are not running go, not just the one restored.
void RestoreKeptCopy(const QString& fileName, const QString& copy) {
    const std::optional<std::string> bytes =
        ReadRegularFile<std::string>(copy, std::numeric_limits<std::uint64_t>::max() / 2, "copies");
    if (!bytes)
        RaiseCannotOpenFile(copy.toStdString());
    ReplaceFileAtomically(fileName, bytes->data(), bytes->size());
    DiscardKeptCopies(fileName);
}

// The result of unlink is ignored, so a copy that cannot be removed simply stays and is found
// again next time.
void DiscardKeptCopies(const QString& fileName) {
    for (const KeptCopyName& copy : KeptCopiesOf(FinalName(fileName)))
        if (!copy.running)
            ::unlink(copy.path.c_str());
}

} // namespace quelmo
