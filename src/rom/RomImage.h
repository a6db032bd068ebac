// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "definitions/AtomicFile.h"
#include "definitions/LargeMemory.h"
#include "definitions/RegularFile.h"

namespace quelmo {

// The whole ROM file as bytes; position i is the file's byte i (an .nes
// file's 16-byte header included). Nothing in it is interpreted.
// A large image lies in huge pages (see FileBufferAllocator).
using RomImage = FileBytes;

// ROM files larger than this are refused unread.
inline constexpr std::uint64_t kMaxRomBytes = 64 * 1024 * 1024;

// Replaces `RomData` with the whole content of the regular file (read through
// ReadRegularFile, at most kMaxRomBytes). A missing file raises
// "Cannot open file <name>"; otherwise raises what ReadRegularFile raises.
// On error `RomData` is left exactly as it was.
// `stamp`, when given, gets the file as it was read, for SaveRomFileOnto.
void LoadRomFile(const QString& fileName, RomImage& RomData, FileStamp* stamp = nullptr);

// A copy of the image. A large one lies in huge pages, so it costs a few
// page faults instead of one per 4 KiB.
RomImage CopyOfRom(const RomImage& rom);

// Replaces the file's content with `RomData`, atomically: the new content is
// written beside the file and renamed over it, keeping its permissions.
// Raises "Cannot create file <name>" or "Stream write error"; on error the
// file on disk is left byte-identical.
void SaveRomFile(const QString& fileName, const RomImage& RomData);

// Writes `RomData`, the file's content as read at `stamp` with `changes`
// made to it, through ReplaceFileOnto: nothing is written when the file
// changed since, and what another program writes as it is replaced is kept.
[[nodiscard]] SaveOnto SaveRomFileOnto(const QString& fileName, const RomImage& RomData,
                                       const std::vector<ChangedByte>& changes,
                                       const FileStamp& stamp);

} // namespace quelmo
