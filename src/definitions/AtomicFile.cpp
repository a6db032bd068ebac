// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/RegularFile.h"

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
    // The file holds a whole copy of the old content, made before the
    // target is changed in place: it gets a name that no later save takes
    // for a leftover, and stays there until Remove. The next open of the
    // target offers it back (FindKeptCopy) should the save never end.
    bool Keep() {
        const std::size_t mark = path_.rfind(".quelmo-");
        const std::string kept = path_.substr(0, mark) + ".quelmo-kept-" + path_.substr(mark + 8);
        if (::rename(path_.c_str(), kept.c_str()) != 0)
            return false;
        path_ = kept;
        keep_ = true;
        return true;
    }
    // The copy is no longer needed: the target holds whole content again.
    void Remove() {
        descriptor_.Close();
        ::unlink(path_.c_str());
        path_.clear();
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
// Gives the new file its content: false on a write error. It may raise.
using ScratchWriter = std::function<bool(int fd)>;

void ReplaceByRename(const std::string& target, const struct stat* existing,
                     const QString& fileName, const ScratchWriter& write) {
    ScratchFile scratch;
    if (!scratch.Create(target, 0666))
        RaiseCannotCreateFile(fileName.toStdString());
    if (existing && !CopyIdentity(target.c_str(), *existing, scratch.Get()))
        RaiseStreamWriteError();
    if (!write(scratch.Get()) || ::fsync(scratch.Get()) != 0 || !scratch.Close())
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

// A range of the file as it was before a write, to put back on a failure.
struct OldRange {
    off_t at;
    std::string bytes;
};

// Gives the open file `fd`, `oldSize` bytes long, the content `data` in
// place: the byte ranges that differ within the shorter of the two sizes
// are written one by one, and only then is the file extended by the rest of
// `data` or cut to `size`. No step shortens the file before its new bytes
// are in, so a kill leaves at most a mix of old and new bytes within those
// ranges, and a longer tail. The old bytes of each range written go to
// `written` when it is given. False on any failure.
bool WriteChanges(int fd, std::size_t oldSize, const char* data, std::size_t size,
                  std::vector<OldRange>* written) {
    const std::size_t common = std::min(oldSize, size);
    std::vector<char> buffer(std::min(kChunk, std::max<std::size_t>(common, 1)));
    for (std::size_t start = 0; start < common; start += kChunk) {
        const std::size_t length = std::min(kChunk, common - start);
        if (!PReadAll(fd, buffer.data(), length, off_t(start)))
            return false;
        for (std::size_t i = 0; i < length;) {
            if (buffer[i] == data[start + i]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < length && buffer[end] != data[start + end])
                ++end;
            if (written)
                written->push_back({off_t(start + i), std::string(buffer.data() + i, end - i)});
            if (!PWriteAll(fd, data + start + i, end - i, off_t(start + i)))
                return false;
            i = end;
        }
    }
    if (size > oldSize && !PWriteAll(fd, data + oldSize, size - oldSize, off_t(oldSize)))
        return false;
    if (size < oldSize && ::ftruncate(fd, off_t(size)) != 0)
        return false;
    return ::fsync(fd) == 0;
}

// Gives the open file `fd`, `size` bytes long already, the content `data`
// by writing only the byte ranges that differ. On a failure the old bytes
// are written back.
void UpdateSameSize(int fd, const char* data, std::size_t size) {
    std::vector<OldRange> written;
    if (WriteChanges(fd, size, data, size, &written))
        return;
    for (const OldRange& range : written)
        PWriteAll(fd, range.bytes.data(), range.bytes.size(), range.at);
    ::fsync(fd);
    RaiseStreamWriteError();
}

// The whole content of the open file `fd`; nothing on a read error.
std::optional<std::string> ContentOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    std::string bytes(std::size_t(info.st_size), '\0');
    if (!bytes.empty() && !PReadAll(fd, bytes.data(), bytes.size(), 0))
        return std::nullopt;
    return bytes;
}

// Rewrites the hard-linked file `target` in place. A change of size may
// leave, on a kill, a file that is neither old nor new, so a synced copy of
// the old content is put beside it first, under a name that marks it as a
// copy to keep; it is removed once the file is whole again.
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
    // The copy is written and synced under a scratch name, which a later save
    // removes should this one be killed meanwhile, and only then given its
    // kept name: a kept copy is always whole.
    ScratchFile copy;
    if (!copy.Create(target, 0600))
        RaiseCannotCreateFile(fileName.toStdString());
    if (!CopyContent(file.Get(), copy.Get()) || ::fsync(copy.Get()) != 0 || !copy.Keep())
        RaiseStreamWriteError();
    SyncFolderOf(target);

    if (WriteChanges(file.Get(), std::size_t(info.st_size), data, size, nullptr)) {
        copy.Remove();
        return;
    }
    struct stat now {};
    const std::optional<std::string> old = ContentOf(copy.Get());
    if (old && ::fstat(file.Get(), &now) == 0 &&
        WriteChanges(file.Get(), std::size_t(now.st_size), old->data(), old->size(), nullptr))
        copy.Remove();
    RaiseStreamWriteError(); // a copy that could not be written back stays
}

// Where the kept copies of `target` are, and whether one belongs to a save
// still running in another process.
struct KeptCopyName {
    std::string path;
    bool running = false;
};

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
        std::size_t at = namePrefix.size();
        long long pid = 0;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1LL << 40))
            pid = pid * 10 + (name[at++] - '0');
        const bool numbered = at > namePrefix.size() && at < name.size() && name[at] == '-';
        const bool running =
            numbered && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        copies.push_back({folder + name, running});
    }
    ::closedir(dir);
    return copies;
}

// The file a save replaces, looked at before anything is written: nothing
// when there is none yet. Raises CannotCreateFile for a name that is not to
// be replaced.
std::optional<struct stat> ReplacedFile(const std::string& target, const QString& fileName) {
    RemoveStaleScratchFiles(target);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            RaiseCannotCreateFile(fileName.toStdString());
        return std::nullopt;
    }
    // Neither a folder nor a device is replaced by a regular file, and a file
    // this process may not write is not replaced behind its owner's back.
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        RaiseCannotCreateFile(fileName.toStdString());
    return info;
}

// A file's pages, mapped for reading.
class Mapping {
  public:
    Mapping(int fd, std::size_t size) : size_(size) {
        if (size_ > 0)
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    }
    ~Mapping() {
        if (data_ != MAP_FAILED && data_ != nullptr)
            ::munmap(data_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool Failed() const { return data_ == MAP_FAILED; }
    const char* Data() const { return static_cast<const char*>(data_); }

  private:
    std::size_t size_;
    void* data_ = nullptr;
};

} // namespace

void ReplaceFileAtomically(const QString& fileName, const char* data, std::size_t size) {
    const std::string target = FinalName(fileName);
    const std::optional<struct stat> info = ReplacedFile(target, fileName);
    if (info && info->st_nlink > 1)
        ReplaceInPlace(target, fileName, data, size);
    else
        ReplaceByRename(target, info ? &*info : nullptr, fileName,
                        [&](int fd) { return WriteAll(fd, data, size); });
}

void ReplaceFileAsWritten(const QString& fileName,
                          const std::function<void(const ContentSink&)>& produce) {
    const std::string target = FinalName(fileName);
    const std::optional<struct stat> info = ReplacedFile(target, fileName);
    const auto writeTo = [&](int fd) {
        produce([fd](std::string_view part) {
            if (!WriteAll(fd, part.data(), part.size()))
                RaiseStreamWriteError();
        });
        return true;
    };
    if (!info || info->st_nlink <= 1) {
        ReplaceByRename(target, info ? &*info : nullptr, fileName, writeTo);
        return;
    }
    // Every name of a hard-linked file must see the new content, so it is
    // written in place; it is gathered in a scratch file first and read
    // back through a mapping, so that it is never held in memory whole.
    ScratchFile scratch;
    struct stat written {};
    if (!scratch.Create(target, 0600))
        RaiseCannotCreateFile(fileName.toStdString());
    if (!writeTo(scratch.Get()) || ::fstat(scratch.Get(), &written) != 0)
        RaiseStreamWriteError();
    const Mapping content(scratch.Get(), std::size_t(written.st_size));
    if (content.Failed())
        RaiseStreamWriteError();
    ReplaceInPlace(target, fileName, content.Data(), std::size_t(written.st_size));
}

namespace {

bool IsChanged(const std::vector<ChangedByte>& changes, std::size_t at) {
    const auto found =
        std::lower_bound(changes.begin(), changes.end(), at,
                         [](const ChangedByte& c, std::size_t p) { return c.at < p; });
    return found != changes.end() && found->at == at;
}

// Calls visit(position, fileByte) for every position of the first `size`
// bytes where the open file `fd` differs from the content that was read:
// `data` with the old byte of each change put back. visit returns false to
// stop. False on a read error.
template <typename Visit>
bool EachDifference(int fd, const char* data, std::size_t size,
                    const std::vector<ChangedByte>& changes, Visit&& visit) {
    std::vector<char> file(std::min(kChunk, std::max<std::size_t>(size, 1)));
    std::vector<char> read(file.size());
    auto change = changes.begin();
    for (std::size_t start = 0; start < size; start += kChunk) {
        const std::size_t length = std::min(kChunk, size - start);
        if (!PReadAll(fd, file.data(), length, off_t(start)))
            return false;
        std::memcpy(read.data(), data + start, length);
        for (; change != changes.end() && change->at < start + length; ++change)
            if (change->at >= start)
                read[change->at - start] = change->old;
        if (std::memcmp(file.data(), read.data(), length) == 0)
            continue;
        for (std::size_t i = 0; i < length; ++i)
            if (file[i] != read[i] && !visit(start + i, file[i]))
                return true;
    }
    return true;
}

// Whether the file at `target`, open as `fd`, is no longer what was read at
// `stamp`: another file took the name, or the times or size moved, or,
// where the times cannot tell, its content differs.
bool MovedSince(const std::string& target, int fd, const FileStamp& stamp, const char* data,
                std::size_t size, const std::vector<ChangedByte>& changes) {
    struct stat byName {
    }, open{};
    if (::stat(target.c_str(), &byName) != 0 || ::fstat(fd, &open) != 0 ||
        byName.st_dev != open.st_dev || byName.st_ino != open.st_ino)
        return true;
    bool recent = false;
    if (StampMoved(stamp, open, &recent) || std::uint64_t(open.st_size) != size)
        return true;
    if (!recent)
        return false;
    bool differs = false;
    if (!EachDifference(fd, data, size, changes, [&](std::size_t, char) {
            differs = true;
            return false;
        }))
        return true;
    return differs;
}

// Writes the changed bytes of `data` in place, run by run; on a failure
// the old bytes go back.
void WriteChangedBytes(int fd, const char* data, const std::vector<ChangedByte>& changes) {
    bool ok = true;
    std::size_t done = 0; // the changes written so far
    for (std::size_t i = 0; ok && i < changes.size();) {
        std::size_t end = i + 1;
        while (end < changes.size() && changes[end].at == changes[end - 1].at + 1)
            ++end;
        ok = PWriteAll(fd, data + changes[i].at, changes[end - 1].at + 1 - changes[i].at,
                       off_t(changes[i].at));
        done = end;
        i = end;
    }
    if (ok && ::fsync(fd) == 0)
        return;
    for (std::size_t i = 0; i < done; ++i)
        PWriteAll(fd, &changes[i].old, 1, off_t(changes[i].at));
    ::fsync(fd);
    RaiseStreamWriteError();
}

// Takes what another program wrote into `old` since `seen` (or all of it,
// when `other` says it is another file than the one read) into the new file
// `fresh`.
void MergeLateWrites(int old, const FileStamp& seen, bool other, int fresh, const char* data,
                     std::size_t size, const std::vector<ChangedByte>& changes, SaveOnto& result) {
    struct stat now {};
    if (::fstat(old, &now) != 0)
        return;
    bool recent = false;
    if (!StampMoved(seen, now, &recent) && !recent && !other)
        return;
    if (std::uint64_t(now.st_size) != size) {
        result.clash = true; // no byte-by-byte merge of another size
        return;
    }
    EachDifference(old, data, size, changes, [&](std::size_t at, char byte) {
        if (!IsChanged(changes, at))
            result.late.emplace_back(at, byte);
        else if (byte != data[at])
            result.clash = true;
        return true;
    });
    for (const auto& [at, byte] : result.late)
        if (!PWriteAll(fresh, &byte, 1, off_t(at)))
            RaiseStreamWriteError();
    if (!result.late.empty() && ::fsync(fresh) != 0)
        RaiseStreamWriteError();
}

} // namespace

SaveOnto ReplaceFileOnto(const QString& fileName, const char* data, std::size_t size,
                         const std::vector<ChangedByte>& changes, const FileStamp& stamp) {
    const std::string target = FinalName(fileName);
    RemoveStaleScratchFiles(target);
    SaveOnto result;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        result.again = true; // gone since it was read
        return result;
    }
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        RaiseCannotCreateFile(fileName.toStdString());

    if (info.st_nlink > 1) {
        Descriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
        if (file.Get() < 0)
            RaiseCannotCreateFile(fileName.toStdString());
        if (MovedSince(target, file.Get(), stamp, data, size, changes)) {
            result.again = true;
            return result;
        }
        // Only the changed bytes: whatever another program writes elsewhere
        // meanwhile stays.
        WriteChangedBytes(file.Get(), data, changes);
        // Unless a rename took the name from this file meanwhile.
        struct stat byName {
        }, open{};
        result.again = ::stat(target.c_str(), &byName) != 0 || ::fstat(file.Get(), &open) != 0 ||
                       byName.st_ino != open.st_ino || byName.st_dev != open.st_dev;
        return result;
    }

    Descriptor old(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    if (old.Get() < 0)
        RaiseCannotCreateFile(fileName.toStdString());
    ScratchFile scratch;
    if (!scratch.Create(target, 0666))
        RaiseCannotCreateFile(fileName.toStdString());
    if (!CopyIdentity(target.c_str(), info, scratch.Get()))
        RaiseStreamWriteError();
    Descriptor fresh(::dup(scratch.Get())); // the new file, for late bytes after the rename
    if (fresh.Get() < 0 || !WriteAll(scratch.Get(), data, size) || ::fsync(scratch.Get()) != 0 ||
        !scratch.Close())
        RaiseStreamWriteError();

    // The last look before the commit.
    if (MovedSince(target, old.Get(), stamp, data, size, changes)) {
        result.again = true;
        return result;
    }
    struct stat checked {};
    if (::fstat(old.Get(), &checked) != 0)
        RaiseStreamWriteError();
    const FileStamp seen = StampOf(checked);

    // Exchanged rather than renamed where the file system can: the scratch
    // name then holds whatever had the name at that instant, even a file
    // another program renamed there after the last look.
    Descriptor replaced;
    if (::renameat2(AT_FDCWD, scratch.Path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) ==
        0) {
        replaced.Reset(::open(scratch.Path().c_str(), O_RDONLY | O_CLOEXEC));
        ::unlink(scratch.Path().c_str());
    } else if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP &&
               errno != ENOENT) { // ENOENT: the file was removed since the last look
        RaiseStreamWriteError();
    } else if (::rename(scratch.Path().c_str(), target.c_str()) != 0) {
        RaiseStreamWriteError();
    }
    scratch.Release();
    SyncFolderOf(target);

    struct stat outgoing {};
    const bool other = replaced.Get() >= 0 && ::fstat(replaced.Get(), &outgoing) == 0 &&
                       (outgoing.st_ino != checked.st_ino || outgoing.st_dev != checked.st_dev);
    MergeLateWrites(other ? replaced.Get() : old.Get(), seen, other, fresh.Get(), data, size,
                    changes, result);
    // Another program's rename over the new file took the name from it.
    struct stat byName {
    }, written{};
    if (::stat(target.c_str(), &byName) != 0 || ::fstat(fresh.Get(), &written) != 0 ||
        byName.st_ino != written.st_ino || byName.st_dev != written.st_dev) {
        result.again = true;
        result.late.clear();
        result.clash = false;
    }
    return result;
}

std::optional<QString> FindKeptCopy(const QString& fileName) {
    std::optional<QString> newest;
    struct timespec newestTime {};
    for (const KeptCopyName& copy : KeptCopiesOf(FinalName(fileName))) {
        struct stat info {};
        if (copy.running || ::lstat(copy.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const timespec& time = info.st_mtim;
        if (!newest || time.tv_sec > newestTime.tv_sec ||
            (time.tv_sec == newestTime.tv_sec && time.tv_nsec > newestTime.tv_nsec)) {
            newest = QFile::decodeName(QByteArray::fromStdString(copy.path));
            newestTime = time;
        }
    }
    return newest;
}

void RestoreKeptCopy(const QString& fileName, const QString& copy) {
    const std::optional<std::string> bytes =
        ReadRegularFile<std::string>(copy, std::numeric_limits<std::uint64_t>::max() / 2, "copies");
    if (!bytes)
        RaiseCannotOpenFile(copy.toStdString());
    ReplaceFileAtomically(fileName, bytes->data(), bytes->size());
    DiscardKeptCopies(fileName);
}

void DiscardKeptCopies(const QString& fileName) {
    for (const KeptCopyName& copy : KeptCopiesOf(FinalName(fileName)))
        if (!copy.running)
            ::unlink(copy.path.c_str());
}

void IgnoreFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace quelmo
