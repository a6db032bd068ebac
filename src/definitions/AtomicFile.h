// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "definitions/RegularFile.h"

namespace quelmo {

// Replaces the file's whole content with `size` bytes, keeping what makes it
// the user's file: its mode, owner and group (where this process may set
// them) and every extended attribute, ACLs included. A symlink is followed
// and its target written.
// - A file with one name gets the bytes in a new file beside it, renamed over
//   it only once every byte is on disk.
// - A file with several hard links is updated in place so that every name
//   sees the new content: only the byte ranges that differ are written
//   (pwrite), and the file is extended or cut only once they are in, then
//   synced. It is never truncated first. When its size stays, a kill can
//   leave at most a mix of old and new bytes within those ranges.
//   When its size changes, a synced copy of the old content is put beside
//   it first, named ".<name>.quelmo-kept-<pid>-XXXXXX", and removed once
//   the file holds its new content; on a failure it restores the file. A
//   save that is killed leaves it there, and no later save removes it: the
//   next open of the file offers it back (FindKeptCopy).
// Scratch files are hidden and named ".<name>.quelmo-<pid>-XXXXXX"; each save
// first removes those of the same file whose process is gone.
// Raises "Cannot create file <name>" (the file or a file beside it cannot be
// created or opened for writing, or the name is not a regular file) or
// "Stream write error". On any failure the file keeps its old content and no
// temporary file is left behind (except a kept copy that could not be
// restored from, which then holds the old content).
void ReplaceFileAtomically(const QString& fileName, const char* data, std::size_t size);

// Where new content goes, a piece at a time.
using ContentSink = std::function<void(std::string_view)>;

// As ReplaceFileAtomically, for content that `produce` hands to its sink a
// piece at a time, so that it is never held whole: it goes into the new
// file beside the old one as it comes (for a hard-linked file, into a
// scratch file that then updates it in place). What `produce` raises goes
// on, and the file keeps its old content.
void ReplaceFileAsWritten(const QString& fileName,
                          const std::function<void(const ContentSink&)>& produce);

// A byte of the new content that differs from the file's content as it was
// read: the file held `old` at `at`.
struct ChangedByte {
    std::size_t at;
    char old;
};

// What ReplaceFileOnto did.
struct SaveOnto {
    // Nothing was written, or not to the file now at that name: it changed
    // since it was read, before the commit, or another file took the name
    // from the new one. Read it again and merge again.
    bool again = false;
    // Bytes another program wrote into the file in the instant it was
    // replaced, merged into the new file: (position, byte).
    std::vector<std::pair<std::size_t, char>> late;
    // Such a byte was left out, as it fell on a byte of the new content.
    bool clash = false;
};

// As ReplaceFileAtomically, for new content that is the file's content as
// it was read (`stamp`, from ReadRegularFile) with `changes` made to it, in
// increasing order of position; the size stays. Just before the commit the
// file is looked at again (its identity, size and times, and its content
// where the times cannot tell): if anything changed it, nothing is written
// and `again` is set. A hard-linked file gets only the changed bytes, so a
// write elsewhere meanwhile stays. A file replaced by a rename is looked at
// once more after it: what another program wrote into it in that instant
// goes into the new file too (`late`), unless it falls on a changed byte.
// Raises as ReplaceFileAtomically.
[[nodiscard]] SaveOnto ReplaceFileOnto(const QString& fileName, const char* data, std::size_t size,
                                       const std::vector<ChangedByte>& changes,
                                       const FileStamp& stamp);

// The newest copy of `fileName`'s content that a save set aside before
// changing it in place and never removed, because the save was killed or
// could not put it back (the file may then be short, or a mix of old and new
// bytes). Copies of a save still running in another process are left out.
// Symlinks are followed as a save follows them.
[[nodiscard]] std::optional<QString> FindKeptCopy(const QString& fileName);

// Writes the copy's content over `fileName` (as ReplaceFileAtomically does),
// then removes every kept copy of it. Raises what ReadRegularFile and
// ReplaceFileAtomically raise; the copies then stay.
void RestoreKeptCopy(const QString& fileName, const QString& copy);

// Removes every kept copy of `fileName`, save those of a save still running.
void DiscardKeptCopies(const QString& fileName);

// Makes a write beyond the process's file-size limit (RLIMIT_FSIZE) fail
// with an error instead of killing the process, so that a save reports
// "Stream write error". Process-wide; call once at start-up.
void IgnoreFileSizeSignal();

} // namespace quelmo
