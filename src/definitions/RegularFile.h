// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "definitions/LargeMemory.h"

namespace quelmo {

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
//   "Cannot open file <name>" when it cannot be examined or opened, a folder
//     included; "Stream read error" when a read fails; "Out of memory".
template <typename Bytes>
[[nodiscard]] std::optional<Bytes> ReadRegularFile(const QString& fileName, std::uint64_t maxBytes,
                                                   std::string_view what);

extern template std::optional<std::string>
ReadRegularFile<std::string>(const QString&, std::uint64_t, std::string_view);
extern template std::optional<std::vector<std::uint8_t>>
ReadRegularFile<std::vector<std::uint8_t>>(const QString&, std::uint64_t, std::string_view);
extern template std::optional<FileBytes> ReadRegularFile<FileBytes>(const QString&, std::uint64_t,
                                                                    std::string_view);

} // namespace quelmo
