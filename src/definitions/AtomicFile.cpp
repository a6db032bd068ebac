// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "definitions/Error.h"

namespace quelmo {

namespace {

// Large writes go in pieces so that a failing one is noticed early.
constexpr std::size_t kChunk = std::size_t(1) << 20;

// A file descriptor that is closed when it goes out of scope.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    // False when close reports an error (some file systems report a failed
    // write only there).
    bool Close() {
        if (fd_ < 0)
            return true;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

  private:
    int fd_ = -1;
};

// "<folder>/.<name>.quelmo-": how every scratch file of `target` begins.
std::string ScratchPrefix(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, start) + '.' + target.substr(start) + ".quelmo-";
}

// Removes the scratch files a killed save of `target` left behind: those
// whose process is gone. A file that cannot be removed is left alone.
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
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1LL << 40))
            pid = pid * 10 + (name[at++] - '0');
        if (at == namePrefix.size() || at >= name.size() || name[at] != '-')
            continue; // not a scratch file of this program
        if (pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            stale.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale)
        ::unlink((slash == std::string::npos ? name : folder + name).c_str());
}

// A file beside the target, removed when it goes out of scope unless it was
// renamed or must be kept.
class ScratchFile {
  public:
    ScratchFile() = default;
    ~ScratchFile() {
        descriptor_.Close();
        if (!path_.empty() && !keep_)
            ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Creates ".<name>.quelmo-<pid>-<six random letters>" beside the target,
    // with `mode` less the umask; false when no such file can be created.
    // Hidden, and named after its process so that a later save can tell a
    // leftover of a killed save from the file of a save still running.
    bool Create(const std::string& target, mode_t mode) {
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        thread_local std::minstd_rand random(std::random_device{}() ^ unsigned(::getpid()));
        const std::string stem = ScratchPrefix(target) + std::to_string(::getpid()) + '-';
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = stem;
            for (int i = 0; i < 6; ++i)
                candidate += kLetters[random() % (sizeof(kLetters) - 1)];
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

    int Get() const { return descriptor_.Get(); }
    const std::string& Path() const { return path_; }
    bool Close() { return descriptor_.Close(); }
    // The file was renamed over the target: there is nothing left to remove.
    void Release() { path_.clear(); }
    // The file holds the only good copy of the old content: it gets a name
    // that no later save takes for a leftover.
    void Keep() {
        keep_ = true;
        const std::string kept = path_.substr(0, path_.rfind(".quelmo-")) + ".quelmo-kept" +
                                 path_.substr(path_.rfind('-'));
        if (::rename(path_.c_str(), kept.c_str()) == 0)
            path_ = kept;
    }

  private:
    Descriptor descriptor_;
    std::string path_;
    bool keep_ = false;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, std::min(size, kChunk));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= std::size_t(put);
    }
    return true;
}

// Copies everything from `from`'s start to `to`'s current position.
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

// Replaces the content of the open file `fd` with other bytes, from its start.
template <typename Fill> bool Overwrite(int fd, Fill&& fill) {
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && fill() && ::fsync(fd) == 0;
}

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
        std::vector<char> list(std::size_t(needed) + 1);
        const ssize_t got = path ? ::listxattr(path, list.data(), list.size())
                                 : ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // an attribute was added meanwhile
        if (got < 0)
            return AttributeNotCarried(errno);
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
            value.resize(std::size_t(needed) + 1);
            const ssize_t got = ::getxattr(from, name.c_str(), value.data(), value.size());
            if (got < 0 && errno == ERANGE)
                continue;
            if (got < 0) {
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
    if (::fchmod(to, info.st_mode & 07777) != 0)
        return false;
    return CopyAttributes(from, to);
}

// The folder's entries reach the disk too, so that a rename survives a crash.
void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

// Follows a chain of symlinks to the name to write, even when the last
// target does not exist yet.
std::string FinalName(const QString& fileName) {
    QFileInfo info(fileName);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return QFile::encodeName(depth > 0 ? info.filePath() : fileName).toStdString();
}

// Writes to a new file beside `target` and renames it over `target`.
void ReplaceByRename(const std::string& target, const struct stat* existing,
                     const QString& fileName, const char* data, std::size_t size) {
    ScratchFile scratch;
    if (!scratch.Create(target, 0666))
        RaiseCannotCreateFile(fileName.toStdString());
    if (existing && !CopyIdentity(target.c_str(), *existing, scratch.Get()))
        RaiseStreamWriteError();
    if (!WriteAll(scratch.Get(), data, size) || ::fsync(scratch.Get()) != 0 || !scratch.Close())
        RaiseStreamWriteError();
    if (::rename(scratch.Path().c_str(), target.c_str()) != 0)
        RaiseStreamWriteError();
    scratch.Release();
    SyncFolderOf(target);
}

// Moves all `size` bytes at `at` with `move` (pread or pwrite), in chunks,
// through short counts and interruptions; false on an error or end of file.
template <typename Bytes, typename Move>
bool MoveAll(Move move, int fd, Bytes* data, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t moved = move(fd, data, std::min(size, kChunk), at);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        data += moved;
        size -= std::size_t(moved);
        at += moved;
    }
    return true;
}

bool PWriteAll(int fd, const char* data, std::size_t size, off_t at) {
    return MoveAll(::pwrite, fd, data, size, at);
}

bool PReadAll(int fd, char* data, std::size_t size, off_t at) {
    return MoveAll(::pread, fd, data, size, at);
}

// Gives the open file `fd`, `size` bytes long already, the content `data`
// by writing only the byte ranges that differ. The file is never shorter
// than it was, so a kill leaves at most a mix of old and new bytes within
// those ranges. On a failure the old bytes are written back.
void UpdateSameSize(int fd, const char* data, std::size_t size) {
    struct Range {
        off_t at;
        std::string old;
    };
    std::vector<Range> written;
    std::vector<char> buffer(kChunk);
    bool ok = true;
    for (std::size_t start = 0; ok && start < size; start += kChunk) {
        const std::size_t length = std::min(kChunk, size - start);
        if (!PReadAll(fd, buffer.data(), length, off_t(start))) {
            ok = false;
            break;
        }
        for (std::size_t i = 0; i < length;) {
            if (buffer[i] == data[start + i]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < length && buffer[end] != data[start + end])
                ++end;
            written.push_back({off_t(start + i), std::string(buffer.data() + i, end - i)});
            if (!PWriteAll(fd, data + start + i, end - i, off_t(start + i))) {
                ok = false;
                break;
            }
            i = end;
        }
    }
    if (ok && ::fsync(fd) == 0)
        return;
    for (const Range& range : written)
        PWriteAll(fd, range.old.data(), range.old.size(), range.at);
    ::fsync(fd);
    RaiseStreamWriteError();
}

// Rewrites the hard-linked file `target` in place, with a copy of its old
// content beside it for as long as the rewrite may fail.
void ReplaceInPlace(const std::string& target, const QString& fileName, const char* data,
                    std::size_t size) {
    Descriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    if (file.Get() < 0)
        RaiseCannotCreateFile(fileName.toStdString());
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        RaiseStreamWriteError();
    if (std::uint64_t(info.st_size) == size) {
        UpdateSameSize(file.Get(), data, size);
        return;
    }
    // Only a change of size truncates, and only once a synced copy of the
    // old content is beside the file.
    ScratchFile copy;
    if (!copy.Create(target, 0600))
        RaiseCannotCreateFile(fileName.toStdString());
    if (!CopyContent(file.Get(), copy.Get()) || ::fsync(copy.Get()) != 0)
        RaiseStreamWriteError();
    SyncFolderOf(target);

    if (Overwrite(file.Get(), [&] { return WriteAll(file.Get(), data, size); }))
        return; // the copy is removed on the way out
    const bool restored =
        Overwrite(file.Get(), [&] { return CopyContent(copy.Get(), file.Get()); });
    if (!restored)
        copy.Keep();
    RaiseStreamWriteError();
}

} // namespace

void ReplaceFileAtomically(const QString& fileName, const char* data, std::size_t size) {
    const std::string target = FinalName(fileName);
    RemoveStaleScratchFiles(target);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            RaiseCannotCreateFile(fileName.toStdString());
        ReplaceByRename(target, nullptr, fileName, data, size);
        return;
    }
    // Neither a folder nor a device is replaced by a regular file, and a file
    // this process may not write is not replaced behind its owner's back.
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        RaiseCannotCreateFile(fileName.toStdString());
    if (info.st_nlink > 1)
        ReplaceInPlace(target, fileName, data, size);
    else
        ReplaceByRename(target, &info, fileName, data, size);
}

void IgnoreFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace quelmo
