// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <sys/stat.h>

#include "definitions/LargeMemory.h"

namespace quelmo {

// What a file was when it was read, to tell later whether anything changed
// it since: its identity, size and times, and when they were looked at.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    timespec changed{};  // ctime
    timespec modified{}; // mtime
    timespec taken{};    // the clock when the stamp was taken
};

// Reads the whole content of the regular file `fileName` (a symlink to one
// counts) into Bytes, which is std::string, std::vector<std::uint8_t> or FileBytes.
// Nothing when no file exists there (the file or a folder on its path is
// missing). The kind of file is checked before it is opened, so a FIFO or a
// device can never block or stream without end, and at most maxBytes are
// read even when the file grows meanwhile. `what` names the kind of file in
// messages, e.g. "definition files". Raises:
//   "'<name>' is not a regular file." for a FIFO, device or socket;
//   "'<name>' is <n> bytes; Quelmo reads <what> of at most <limit>." when the
//     file is larger than maxBytes (or "... grew past <limit> while it was
//     read; ...");
// `stamp`, when given, gets the file as it was just before the read.
//   "Cannot open file <name>" when it cannot be examined or opened, a folder
//     included; "Stream read error" when a read fails; "Out of memory".
template <typename Bytes>
[[nodiscard]] std::optional<Bytes> ReadRegularFile(const QString& fileName, std::uint64_t maxBytes,
                                                   std::string_view what,
                                                   FileStamp* stamp = nullptr);

extern template std::optional<std::string>
ReadRegularFile<std::string>(const QString&, std::uint64_t, std::string_view, FileStamp*);
extern template std::optional<std::vector<std::uint8_t>>
ReadRegularFile<std::vector<std::uint8_t>>(const QString&, std::uint64_t, std::string_view,
                                           FileStamp*);
extern template std::optional<FileBytes> ReadRegularFile<FileBytes>(const QString&, std::uint64_t,
                                                                    std::string_view, FileStamp*);

// The stamp of a file as `info` (from stat) shows it, taken now.
[[nodiscard]] FileStamp StampOf(const struct stat& info);

// Whether `now` (from stat) shows a file other than `stamp`, or the same one
// changed since: another identity, size, or time. A change within the
// clock's last tick before the stamp was taken may leave every time as it
// was; `recent` is then set, and only the content can tell.
[[nodiscard]] bool StampMoved(const FileStamp& stamp, const struct stat& now, bool* recent);

} // namespace quelmo
