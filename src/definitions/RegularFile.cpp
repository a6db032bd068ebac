// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <type_traits>

#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/LargeMemory.h"

namespace quelmo {

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;
constexpr std::uint64_t kReadChunk = 64 * kKiB;

std::string SizeText(std::uint64_t bytes) {
    if (bytes > 0 && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    if (bytes > 0 && bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

[[noreturn]] void RaiseNotRegular(const std::string& name) {
    throw QuelmoError(Quoted(name) + " is not a regular file.");
}

[[noreturn]] void RaiseTooLarge(const std::string& name, std::string_view size,
                                std::uint64_t maxBytes, std::string_view what) {
    throw QuelmoError(Quoted(name) + " " + std::string(size) + "; Quelmo reads " +
                      std::string(what) + " of at most " + SizeText(maxBytes) + ".");
}

// Folders keep the message they have always had; anything else that is not
// a regular file (FIFO, device, socket) is refused as such.
void CheckKind(const struct stat& info, const std::string& name, std::uint64_t maxBytes,
               std::string_view what) {
    if (S_ISDIR(info.st_mode))
        RaiseCannotOpenFile(name);
    if (!S_ISREG(info.st_mode))
        RaiseNotRegular(name);
    if (info.st_size > 0 && std::uint64_t(info.st_size) > maxBytes)
        RaiseTooLarge(name, "is " + std::to_string(info.st_size) + " bytes", maxBytes, what);
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// A buffer that the read fills: file buffers skip zeroing what it overwrites.
template <typename Bytes> Bytes EmptyBuffer() {
    if constexpr (std::is_same_v<Bytes, FileBytes>)
        return Bytes(FileBytes::allocator_type::ForOverwrite());
    else
        return Bytes();
}

template <typename Bytes> void ResizeBuffer(Bytes& bytes, std::uint64_t size) {
    try {
        if (size > bytes.capacity()) {
            bytes.reserve(std::size_t(size));
            AdviseLargePages(bytes.data(), bytes.capacity());
        }
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    } catch (const std::length_error&) {
        RaiseOutOfMemory();
    }
}

} // namespace

FileStamp StampOf(const struct stat& info) {
    FileStamp stamp;
    ::clock_gettime(CLOCK_REALTIME, &stamp.taken);
    stamp.device = std::uint64_t(info.st_dev);
    stamp.inode = std::uint64_t(info.st_ino);
    stamp.size = std::int64_t(info.st_size);
    stamp.changed = info.st_ctim;
    stamp.modified = info.st_mtim;
    return stamp;
}

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::int64_t Nanoseconds(const timespec& t) {
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// File times come from a clock that moves in ticks of a few milliseconds, so
// a write that soon after another one may leave them as they were. This is
// longer than any tick Linux uses.
constexpr std::int64_t kTimeTickNs = 50'000'000;

} // namespace

bool StampMoved(const FileStamp& stamp, const struct stat& now, bool* recent) {
    if (recent) {
        const std::int64_t last = std::max(Nanoseconds(stamp.changed), Nanoseconds(stamp.modified));
        *recent = Nanoseconds(stamp.taken) - last < kTimeTickNs;
    }
    return stamp.size < 0 || std::uint64_t(now.st_dev) != stamp.device ||
           std::uint64_t(now.st_ino) != stamp.inode || std::int64_t(now.st_size) != stamp.size ||
           !SameTime(now.st_ctim, stamp.changed) || !SameTime(now.st_mtim, stamp.modified);
}

template <typename Bytes>
std::optional<Bytes> ReadRegularFile(const QString& fileName, std::uint64_t maxBytes,
                                     std::string_view what, FileStamp* stamp) {
    const std::string name = fileName.toStdString();
    const QByteArray path = QFile::encodeName(fileName);

    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        RaiseCannotOpenFile(name);
    }
    CheckKind(info, name, maxBytes, what);

    // Should the path have become a FIFO since the check, O_NONBLOCK keeps
    // open() from waiting for a writer, and the check on the open file
    // refuses it.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        RaiseCannotOpenFile(name);
    const Descriptor file(fd);
    if (::fstat(file.Get(), &info) != 0)
        RaiseCannotOpenFile(name);
    CheckKind(info, name, maxBytes, what);
    if (stamp)
        *stamp = StampOf(info);

    // The stated size is only a hint: files in /proc state 0, and a file may
    // grow while it is read. One byte beyond the limit shows that it did.
    Bytes bytes = EmptyBuffer<Bytes>();
    ResizeBuffer(bytes, std::min<std::uint64_t>(std::uint64_t(info.st_size), maxBytes) + 1);
    std::uint64_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                break;
            ResizeBuffer(bytes, std::min(std::max(used * 2, kReadChunk), maxBytes + 1));
        }
        const ssize_t got = ::read(file.Get(), reinterpret_cast<char*>(bytes.data()) + used,
                                   bytes.size() - std::size_t(used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            RaiseStreamReadError();
        }
        if (got == 0)
            break;
        used += std::uint64_t(got);
    }
    if (used > maxBytes)
        RaiseTooLarge(name, "grew past " + SizeText(maxBytes) + " while it was read", maxBytes,
                      what);
    bytes.resize(std::size_t(used));
    return bytes;
}

template std::optional<std::string> ReadRegularFile<std::string>(const QString&, std::uint64_t,
                                                                 std::string_view, FileStamp*);
template std::optional<std::vector<std::uint8_t>>
ReadRegularFile<std::vector<std::uint8_t>>(const QString&, std::uint64_t, std::string_view,
                                           FileStamp*);
template std::optional<FileBytes> ReadRegularFile<FileBytes>(const QString&, std::uint64_t,
                                                             std::string_view, FileStamp*);

} // namespace quelmo
