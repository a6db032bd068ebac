// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "rom/RomImage.h"

namespace quelmo {

// Patches as ROM hackers pass them around, so that a change can be shared
// without the ROM itself:
// - IPS: "PATCH", records of a 3-byte big-endian offset and a 2-byte size
//   with that many bytes, or a size of 0, a 2-byte run length and one byte
//   (RLE); then "EOF" and, when the result is shorter than the original, its
//   3-byte length.
// - BPS: "BPS1", the original's size, the result's size and the metadata
//   (variable-length numbers), then actions that build the result from
//   start to end, then the CRC-32s of the original, the result and the patch
//   itself, little-endian.
enum class PatchFormat { Ips, Bps };

using ByteSpan = std::span<const std::uint8_t>;
using PatchBytes = std::vector<std::uint8_t>;

// Patch files larger than this are refused unread: a patch of a ROM of
// kMaxRomBytes that replaces every byte is just under it.
inline constexpr std::uint64_t kMaxPatchBytes = kMaxRomBytes + 1024 * 1024;

// The format a file name's suffix chooses: .ips or .bps, in any case.
[[nodiscard]] std::optional<PatchFormat> PatchFormatOfName(const QString& fileName);

// "IPS" or "BPS".
[[nodiscard]] const char* PatchFormatName(PatchFormat format);

// A patch that turns `original` into `modified`. IPS runs of one value
// become RLE records where that is shorter, and no record starts at
// 0x454F46 (it would read as "EOF"). A change that IPS cannot reach (past
// 16 MiB) raises a QuelmoError that says so. BPS uses SourceRead and
// TargetRead, and TargetCopy for runs of one value, with the metadata given
// (none by default).
[[nodiscard]] PatchBytes CreatePatch(PatchFormat format, ByteSpan original, ByteSpan modified);
[[nodiscard]] PatchBytes CreateBpsPatch(ByteSpan original, ByteSpan modified,
                                        std::string_view metadata);

// The result of applying `patch` (either format, told by its first bytes) to
// `rom`. Every offset, length and size is checked before it is used; a
// patch that is damaged, truncated, reaches outside either image, claims a
// result over kMaxRomBytes, or (BPS) whose CRC-32s do not match raises a
// QuelmoError saying what is wrong, and nothing else happens. A BPS patch
// for another ROM says "This patch is for a ROM with CRC-32 1A2B3C4D; this
// one's is ...".
[[nodiscard]] RomImage ApplyPatch(ByteSpan patch, ByteSpan rom);

// What a patch holds, read without the ROM it is for; a patch that cannot
// be read raises as ApplyPatch does for faults of the patch alone.
struct PatchInfo {
    PatchFormat format = PatchFormat::Ips;
    std::uint64_t patchBytes = 0;
    std::uint64_t records = 0;    // IPS records, or BPS actions
    std::uint64_t rleRecords = 0; // IPS: of those, RLE records
    // IPS: the end of the furthest record, and the length after EOF if any.
    std::uint64_t reach = 0;
    std::optional<std::uint64_t> truncation;
    // BPS: both sizes, the three CRC-32s and the metadata.
    std::uint64_t sourceBytes = 0;
    std::uint64_t targetBytes = 0;
    std::uint32_t sourceCrc = 0;
    std::uint32_t targetCrc = 0;
    std::uint32_t patchCrc = 0;
    std::string metadata;
};
[[nodiscard]] PatchInfo ReadPatchInfo(ByteSpan patch);

// Reads a patch file (at most kMaxPatchBytes); raises what ReadRegularFile
// raises, and "Cannot open file <name>" when it is missing.
[[nodiscard]] PatchBytes ReadPatchFile(const QString& fileName);

} // namespace quelmo
