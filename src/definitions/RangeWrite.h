// SPDX-License-Identifier: GPL-3.0-or-later
// Writes into a file in place, range by range, for a file with several
// hard links: every name must see the new content.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <QString>
#include <sys/types.h>

namespace quelmo {

// All `size` bytes at `at`, through short counts and interruptions; false
// on an error or end of file.
bool PWriteAll(int fd, const char* data, std::size_t size, off_t at);
bool PReadAll(int fd, char* data, std::size_t size, off_t at);

// The whole content of the open file `fd`; nothing on a read error.
std::optional<std::string> ContentOf(int fd);

// Rewrites the hard-linked file `target` in place. A change of size may
// leave, on a kill, a file that is neither old nor new, so a synced copy of
// the old content is put beside it first, under a name that marks it as a
// copy to keep; it is removed once the file is whole again.
void ReplaceInPlace(const std::string& target, const QString& fileName, const char* data,
                    std::size_t size);

} // namespace quelmo
