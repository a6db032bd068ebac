// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include <QString>

namespace quelmo {

// Replaces the file's whole content with `size` bytes, keeping what makes it
// the user's file: its mode, owner and group (where this process may set
// them) and every extended attribute, ACLs included. A symlink is followed
// and its target written.
// - A file with one name gets the bytes in a new file beside it, renamed over
//   it only once every byte is on disk.
// - A file with several hard links is updated in place so that every name
//   sees the new content. When its size stays, only the byte ranges that
//   differ are written (pwrite, then fsync), and the file is never truncated;
//   a kill can leave at most a mix of old and new bytes within those ranges.
//   When its size changes, a complete copy of the old content is written
//   beside it first and used to restore the file if the rewrite fails.
// Scratch files are hidden and named ".<name>.quelmo-<pid>-XXXXXX"; each save
// first removes those of the same file whose process is gone.
// Raises "Cannot create file <name>" (the file or a file beside it cannot be
// created or opened for writing, or the name is not a regular file) or
// "Stream write error". On any failure the file keeps its old content and no
// temporary file is left behind (except a copy that could not be restored
// from, which then holds the old content).
void ReplaceFileAtomically(const QString& fileName, const char* data, std::size_t size);

// Makes a write beyond the process's file-size limit (RLIMIT_FSIZE) fail
// with an error instead of killing the process, so that a save reports
// "Stream write error". Process-wide; call once at start-up.
void IgnoreFileSizeSignal();

} // namespace quelmo
