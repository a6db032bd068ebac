// SPDX-License-Identifier: GPL-3.0-or-later
// A save onto the file as it was read: written only when nothing changed
// it since, with what another program writes in the instant of the commit
// taken along.
#include "definitions/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/RangeWrite.h"
#include "definitions/ScratchFile.h"

namespace quelmo {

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

} // namespace quelmo
