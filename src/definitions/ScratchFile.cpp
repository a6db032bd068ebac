// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/ScratchFile.h"

#include <cerrno>
#include <csignal>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <sys/xattr.h>

#include "definitions/Error.h"

namespace quelmo {

// Saves go through a scratch file created beside the target under a name that carries the process
// number, so that it can later be renamed over the target within one folder. ReplaceByRename runs
// the whole sequence: create, copy the old identity, write, sync, close, rename, sync the folder.
// The scratch names built here are also what the cleanup parses to tell leftovers of ended
// processes from files still in use. Until Release or Keep is called, the ScratchFile destructor
// removes the file, so leaving early on an error needs no cleanup code.
std::string ScratchPrefix(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, start) + '.' + target.substr(start) + ".quelmo-";
}

void RemoveStaleScratchFiles(const std::string& target) {
    const std::string prefix = ScratchPrefix(target);
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
    const std::string namePrefix = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, namePrefix.size(), namePrefix) != 0)
            continue;
        std::size_t at = namePrefix.size();
        long long pid = 0;
        // The bound stops the digits well before the multiplication could overflow a long long.
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1LL << 40))
            pid = pid * 10 + (name[at++] - '0');
        if (at == namePrefix.size() || at >= name.size() || name[at] != '-')
            continue; // not a scratch file of this program
        // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves it
        // gone: EPERM means it runs under another user, so its file stays.
        if (pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            stale.push_back(name);
    }
    ::closedir(dir);
    // Unlinked only after the listing is closed, so the folder does not change under readdir.
    for (const std::string& name : stale)
        ::unlink((slash == std::string::npos ? name : folder + name).c_str());
}

bool ScratchFile::Create(const std::string& target, mode_t mode) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random(std::random_device{}() ^ unsigned(::getpid()));
    const std::string stem = ScratchPrefix(target) + std::to_string(::getpid()) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem;
        for (int i = 0; i < 6; ++i)
            candidate += kLetters[random() % (sizeof(kLetters) - 1)];
        // O_EXCL makes the open fail when the name exists, so a file or symlink already there is
        // never reused. Only that clash (EEXIST) is worth another set of letters; other errors end
        // the attempts.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            path_ = candidate;
            descriptor_.Reset(fd);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool ScratchFile::Keep() {
    // Searched from the end because the target's own name may contain the same mark, while the
    // process number and letters after it cannot. The mark is 8 characters long, so
    // ".a.quelmo-12-AbCdEf" becomes ".a.quelmo-kept-12-AbCdEf". The cleanup skips that name, as it
    // finds no digit after the prefix.
    const std::size_t mark = path_.rfind(".quelmo-");
    const std::string kept = path_.substr(0, mark) + ".quelmo-kept-" + path_.substr(mark + 8);
    // When the rename fails, path_ and keep_ stay as they were, and the destructor still removes
    // the file under its old name.
    if (::rename(path_.c_str(), kept.c_str()) != 0)
        return false;
    path_ = kept;
    keep_ = true;
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, std::min(size, kChunk));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too, or the loop could spin without progress.
        if (put <= 0)
            return false;
        data += put;
        size -= std::size_t(put);
    }
    return true;
}

bool CopyContent(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0)
        return false;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer.data(), std::size_t(got)))
            return false;
    }
}

namespace {

// Errors that mean "this file system or this process cannot carry that
// attribute": the attribute is skipped, not the save.
bool AttributeNotCarried(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

// The names of the extended attributes of `path` (or of the open file `fd`
// when `path` is null). Empty when the file system keeps none.
bool AttributeNames(const char* path, int fd, std::vector<std::string>& names) {
    names.clear();
    for (;;) {
        const ssize_t needed = path ? ::listxattr(path, nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (needed < 0)
            return AttributeNotCarried(errno);
        if (needed == 0)
            return true;
        // The spare zero byte ensures that even the last name is terminated when it is read as a C
        // string below.
        std::vector<char> list(std::size_t(needed) + 1);
        const ssize_t got = path ? ::listxattr(path, list.data(), list.size())
                                 : ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // an attribute was added meanwhile
        if (got < 0)
            return AttributeNotCarried(errno);
        // Names lie back to back, each ended by a zero byte. For "user.a" and "user.bc", got is 15
        // and i goes 0, 7, 15.
        for (ssize_t i = 0; i < got;) {
            const std::string name(list.data() + i);
            i += ssize_t(name.size()) + 1;
            if (!name.empty())
                names.push_back(name);
        }
        return true;
    }
}

// Gives the open file `to` every extended attribute of `from` (POSIX ACLs
// are the system.posix_acl_* ones) and drops any it inherited that `from`
// lacks, such as a folder's default ACL. Attributes the file system or the
// process cannot carry are skipped; false on any other failure.
bool CopyAttributes(const char* from, int to) {
    std::vector<std::string> names;
    if (!AttributeNames(from, -1, names))
        return false;
    std::vector<char> value;
    for (const std::string& name : names) {
        for (;;) {
            const ssize_t needed = ::getxattr(from, name.c_str(), nullptr, 0);
            if (needed < 0) {
                if (errno == ENODATA || AttributeNotCarried(errno))
                    break;
                return false;
            }
            // One byte more than needed, so an empty value is still really read: with a size of 0
            // getxattr would only report the length again. A value that grew past the buffer gives
            // ERANGE and is measured anew.
            value.resize(std::size_t(needed) + 1);
            const ssize_t got = ::getxattr(from, name.c_str(), value.data(), value.size());
            if (got < 0 && errno == ERANGE)
                continue;
            if (got < 0) {
                // ENODATA means the attribute was removed after the names were listed, so there is
                // nothing left to copy.
                if (errno == ENODATA || AttributeNotCarried(errno))
                    break;
                return false;
            }
            if (::fsetxattr(to, name.c_str(), value.data(), std::size_t(got), 0) != 0 &&
                !AttributeNotCarried(errno))
                return false;
            break;
        }
    }

    std::vector<std::string> inherited;
    if (AttributeNames(nullptr, to, inherited)) {
        for (const std::string& name : inherited) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                ::fremovexattr(to, name.c_str());
        }
    }
    return true;
}

} // namespace

// Owner and group first, as changing them clears the set-user-ID and
// set-group-ID bits; then the mode; then the attributes, because an ACL also
// sets the group bits of the mode. A process that may not give the file away
// still tries to keep the group.
bool CopyIdentity(const char* from, const struct stat& info, int to) {
    if (::fchown(to, info.st_uid, info.st_gid) != 0) {
        if (errno != EPERM)
            return false;
        if (::fchown(to, uid_t(-1), info.st_gid) != 0 && errno != EPERM)
            return false;
    }
    // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644 gives
    // 0644.
    if (::fchmod(to, info.st_mode & 07777) != 0)
        return false;
    return CopyAttributes(from, to);
}

void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that a file in the root, such as "/a", gives "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

std::string FinalName(const QString& fileName) {
    QFileInfo info(fileName);
    // Bounds the walk so that a loop of symlinks ends. A chain of up to 126 links is resolved;
    // with a longer one depth reaches 0 and the name is returned as it was given.
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return QFile::encodeName(depth > 0 ? info.filePath() : fileName).toStdString();
}

void ReplaceByRename(const std::string& target, const struct stat* existing,
                     const QString& fileName, const ScratchWriter& write) {
    ScratchFile scratch;
    if (!scratch.Create(target, 0666))
        RaiseCannotCreateFile(fileName.toStdString());
    // With no existing file the scratch file keeps its creation mode, 0666 less the umask.
    if (existing && !CopyIdentity(target.c_str(), *existing, scratch.Get()))
        RaiseStreamWriteError();
    // The content must be on disk before the rename, or a crash could leave the target's name on a
    // file with missing data. Close is checked as well, since some write errors show only there.
    if (!write(scratch.Get()) || ::fsync(scratch.Get()) != 0 || !scratch.Close())
        RaiseStreamWriteError();
    if (::rename(scratch.Path().c_str(), target.c_str()) != 0)
        RaiseStreamWriteError();
    // The scratch name is gone after the rename, so the destructor must no longer unlink it.
    scratch.Release();
    SyncFolderOf(target);
}

} // namespace quelmo
