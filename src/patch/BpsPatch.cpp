// SPDX-License-Identifier: GPL-3.0-or-later
// BPS: actions that build the result from the source and the patch, with
// the CRC-32s of all three.
#include "patch/PatchFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "definitions/Error.h"
#include "patch/ChangedStretches.h"
#include "rom/Crc32.h"

namespace quelmo {

namespace {

constexpr std::size_t kBpsFooterBytes = 12;

std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", unsigned(value));
    return text;
}

void PutNumber(PatchBytes& out, std::uint64_t value) {
    // Seven bits a byte, lowest first, the last byte flagged; one is taken
    // off after each byte so that every number has one spelling.
    while (true) {
        const std::uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | low);
            return;
        }
        out.push_back(low);
        --value;
    }
}

void Put32(PatchBytes& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        out.push_back(std::uint8_t(value >> (8 * k)));
}

std::uint32_t Read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

[[noreturn]] void BpsTruncated() {
    throw QuelmoError("The BPS patch is truncated: it ends inside an action.");
}

// The number at `pos` (moved past it), in bytes before `end`.
std::uint64_t ReadNumber(const std::uint8_t* p, std::size_t& pos, std::size_t end) {
    const std::size_t at = pos;
    std::uint64_t value = 0;
    std::uint64_t shift = 1;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    auto tooLarge = [&]() -> void {
        throw QuelmoError("The BPS patch holds a number too large for any file at byte " +
                          std::to_string(at) + ".");
    };
    while (true) {
        if (pos >= end)
            BpsTruncated();
        const std::uint8_t x = p[pos++];
        const std::uint64_t low = x & 0x7F;
        if (low && shift > (kMax - value) / low)
            tooLarge();
        value += low * shift;
        if (x & 0x80)
            return value;
        if (shift > (kMax >> 7))
            tooLarge();
        shift <<= 7;
        if (value > kMax - shift)
            tooLarge();
        value += shift;
    }
}

} // namespace

PatchBytes CreateBps(ByteSpan original, ByteSpan modified, std::string_view metadata) {
    PatchBytes out = {'B', 'P', 'S', '1'};
    PutNumber(out, original.size());
    PutNumber(out, modified.size());
    PutNumber(out, metadata.size());
    out.insert(out.end(), metadata.begin(), metadata.end());
    auto targetRead = [&](std::size_t from, std::size_t to) {
        PutNumber(out, std::uint64_t(to - from - 1) << 2 | 1);
        out.insert(out.end(), modified.begin() + std::ptrdiff_t(from),
                   modified.begin() + std::ptrdiff_t(to));
    };
    std::uint64_t targetAt = 0; // where the next TargetCopy counts from
    // A lone unchanged byte costs less inside a TargetRead than as a
    // SourceRead and a new TargetRead.
    Changes(original, modified)
        .Stretches(
            2,
            [&](std::size_t from, std::size_t to) {
                PutNumber(out, std::uint64_t(to - from - 1) << 2);
            },
            [&](std::size_t from, std::size_t to) {
                // A run of one value longer than 9 bytes is its first byte,
                // read, then a TargetCopy that repeats it: the copy's two
                // numbers and the header of a TargetRead after it take less
                // than the rest of the run.
                std::size_t literal = from;
                std::size_t at = from;
                while (at < to) {
                    std::size_t run = at + 1;
                    while (run < to && modified[run] == modified[at])
                        ++run;
                    if (run - at > 9) {
                        targetRead(literal, at + 1);
                        const std::uint64_t length = run - at - 1;
                        PutNumber(out, (length - 1) << 2 | 3);
                        PutNumber(out,
                                  at >= targetAt ? (at - targetAt) << 1 : (targetAt - at) << 1 | 1);
                        targetAt = at + length;
                        literal = run;
                    }
                    at = run;
                }
                if (literal < to)
                    targetRead(literal, to);
            });
    Put32(out, Crc32(original.data(), original.size()));
    Put32(out, Crc32(modified.data(), modified.size()));
    Put32(out, Crc32(out.data(), out.size()));
    return out;
}

namespace {

struct BpsHeader {
    PatchInfo info;
    std::size_t actions = 0; // where the actions start
};

BpsHeader ReadBpsHeader(ByteSpan patch) {
    BpsHeader h;
    PatchInfo& info = h.info;
    info.format = PatchFormat::Bps;
    info.patchBytes = patch.size();
    const std::uint8_t* p = patch.data();
    if (patch.size() < 4 + 3 + kBpsFooterBytes)
        throw QuelmoError("The BPS patch is truncated: it is too short to hold its sizes and "
                          "CRC-32s.");
    const std::size_t end = patch.size() - kBpsFooterBytes;
    info.sourceCrc = Read32(p + end);
    info.targetCrc = Read32(p + end + 4);
    info.patchCrc = Read32(p + end + 8);
    const std::uint32_t crc = Crc32(p, patch.size() - 4);
    if (crc != info.patchCrc)
        throw QuelmoError("The BPS patch is damaged: its bytes have CRC-32 " + Hex8(crc) +
                          ", but it says " + Hex8(info.patchCrc) + ".");
    std::size_t pos = 4;
    info.sourceBytes = ReadNumber(p, pos, end);
    info.targetBytes = ReadNumber(p, pos, end);
    if (info.targetBytes > kMaxRomBytes)
        throw QuelmoError("The BPS patch makes a ROM of " + std::to_string(info.targetBytes) +
                          " bytes; Quelmo reads ROMs of at most 64 MiB.");
    const std::uint64_t metadata = ReadNumber(p, pos, end);
    if (metadata > end - pos)
        throw QuelmoError("The BPS patch is truncated: its metadata runs past its end.");
    info.metadata.assign(reinterpret_cast<const char*>(p + pos), std::size_t(metadata));
    h.actions = pos + std::size_t(metadata);
    return h;
}

// Walks the actions, checking every length and offset against both sizes
// before it is used; with `source` and `target` given, builds the result
// into `target` (of info.targetBytes bytes). Returns the count of actions.
std::uint64_t WalkBps(ByteSpan patch, const BpsHeader& h, const std::uint8_t* source,
                      std::uint8_t* target) {
    const std::uint8_t* p = patch.data();
    const std::size_t end = patch.size() - kBpsFooterBytes;
    const std::uint64_t sourceSize = h.info.sourceBytes;
    const std::uint64_t targetSize = h.info.targetBytes;
    std::uint64_t out = 0, sourceAt = 0, targetAt = 0, count = 0;
    std::size_t pos = h.actions;
    while (pos < end) {
        const std::size_t at = pos;
        const std::uint64_t action = ReadNumber(p, pos, end);
        const std::uint64_t length = (action >> 2) + 1;
        auto refuse = [&](const std::string& what) -> void {
            throw QuelmoError("The BPS patch's action at byte " + std::to_string(at) + " " + what +
                              ".");
        };
        if (length > targetSize - out)
            refuse("writes past the end of the " + std::to_string(targetSize) + "-byte result");
        switch (action & 3) {
        case 0: // SourceRead: the original's bytes at the same place
            if (out + length > sourceSize)
                refuse("reads past the end of the " + std::to_string(sourceSize) +
                       "-byte original");
            if (target)
                std::memcpy(target + out, source + out, std::size_t(length));
            break;
        case 1: // TargetRead: bytes from the patch
            if (length > end - pos)
                BpsTruncated();
            if (target)
                std::memcpy(target + out, p + pos, std::size_t(length));
            pos += std::size_t(length);
            break;
        default: { // SourceCopy and TargetCopy, from a place moved relatively
            const bool fromSource = (action & 3) == 2;
            const std::uint64_t step = ReadNumber(p, pos, end);
            const std::uint64_t distance = step >> 1;
            std::uint64_t& from = fromSource ? sourceAt : targetAt;
            if (step & 1) {
                if (distance > from)
                    refuse("copies from before the start of the file");
                from -= distance;
            } else {
                // Both stay within their file, so this cannot overflow.
                from += std::min<std::uint64_t>(distance, std::max(sourceSize, targetSize) + 1);
            }
            if (fromSource) {
                if (from > sourceSize || length > sourceSize - from)
                    refuse("copies from past the end of the " + std::to_string(sourceSize) +
                           "-byte original");
                if (target)
                    std::memcpy(target + out, source + from, std::size_t(length));
            } else {
                // Each byte copied must be written already; the copy may
                // overlap the bytes it writes, repeating them.
                if (from >= out)
                    refuse("copies result bytes not yet written");
                if (target)
                    for (std::uint64_t k = 0; k < length; ++k)
                        target[out + k] = target[from + k];
            }
            from += length;
        }
        }
        out += length;
        ++count;
    }
    if (out != targetSize)
        throw QuelmoError("The BPS patch makes " + std::to_string(out) + " bytes of the " +
                          std::to_string(targetSize) + " it claims; it is truncated.");
    return count;
}

} // namespace

RomImage ApplyBps(ByteSpan patch, ByteSpan rom) {
    const BpsHeader h = ReadBpsHeader(patch);
    const std::uint32_t crc = Crc32(rom.data(), rom.size());
    if (crc != h.info.sourceCrc)
        throw QuelmoError("This patch is for a ROM with CRC-32 " + Hex8(h.info.sourceCrc) +
                          "; this one's is " + Hex8(crc) + ".");
    if (rom.size() != h.info.sourceBytes)
        throw QuelmoError("This patch is for a ROM of " + std::to_string(h.info.sourceBytes) +
                          " bytes; this one is " + std::to_string(rom.size()) + " bytes.");
    WalkBps(patch, h, nullptr, nullptr); // checked whole before the result is made
    RomImage result(std::size_t(h.info.targetBytes));
    WalkBps(patch, h, rom.data(), result.data());
    const std::uint32_t made = Crc32(result.data(), result.size());
    if (made != h.info.targetCrc)
        throw QuelmoError("The patched ROM's CRC-32 would be " + Hex8(made) +
                          ", but the patch says " + Hex8(h.info.targetCrc) +
                          "; the patch is damaged.");
    return result;
}

PatchInfo BpsInfo(ByteSpan patch) {
    BpsHeader h = ReadBpsHeader(patch);
    h.info.records = WalkBps(patch, h, nullptr, nullptr);
    return h.info;
}

} // namespace quelmo
