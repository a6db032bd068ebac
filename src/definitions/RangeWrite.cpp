// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/RangeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/ScratchFile.h"

namespace quelmo {

namespace {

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

} // namespace

bool PWriteAll(int fd, const char* data, std::size_t size, off_t at) {
    return MoveAll(::pwrite, fd, data, size, at);
}

bool PReadAll(int fd, char* data, std::size_t size, off_t at) {
    return MoveAll(::pread, fd, data, size, at);
}

namespace {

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

} // namespace

std::optional<std::string> ContentOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    std::string bytes(std::size_t(info.st_size), '\0');
    if (!bytes.empty() && !PReadAll(fd, bytes.data(), bytes.size(), 0))
        return std::nullopt;
    return bytes;
}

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

} // namespace quelmo
