// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/Patch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "definitions/Error.h"
#include "definitions/RegularFile.h"
#include "rom/Crc32.h"

namespace quelmo {

namespace {

constexpr std::uint64_t kIpsEofOffset = 0x454F46; // "EOF" read as an offset
constexpr std::uint64_t kIpsMaxOffset = 0xFFFFFF;
constexpr std::size_t kIpsMaxRecord = 0xFFFF;
constexpr std::size_t kBpsFooterBytes = 12;

std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", unsigned(value));
    return text;
}

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

bool StartsWith(ByteSpan bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// --- Finding the changes -----------------------------------------------------------
// Both writers skip the unchanged stretches, which are nearly all of a ROM,
// 64 bytes at a time.

// The first position in [from, to) where the images differ, else `to`.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t from,
                            std::size_t to) {
    std::size_t i = from;
    for (; i + 64 <= to; i += 64) {
        std::uint64_t any = 0;
        for (std::size_t k = 0; k < 64; k += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i + k, 8);
            std::memcpy(&y, b + i + k, 8);
            any |= x ^ y;
        }
        if (any)
            break;
    }
    while (i < to && a[i] == b[i])
        ++i;
    return i;
}

// The positions of `modified` that differ from `original`; those past the
// original's end all count as changed.
class Changes {
  public:
    Changes(ByteSpan original, ByteSpan modified)
        : a_(original.data()), b_(modified.data()),
          common_(std::min(original.size(), modified.size())), size_(modified.size()) {}

    std::size_t Size() const { return size_; }

    // The first changed position at or after `from`, else Size().
    std::size_t NextChanged(std::size_t from) const {
        return from >= common_ ? std::min(from, size_) : FirstDifference(a_, b_, from, common_);
    }

    // The first unchanged position at or after `from`, else Size().
    std::size_t NextUnchanged(std::size_t from) const {
        while (from < common_ && a_[from] != b_[from])
            ++from;
        return from < common_ ? from : size_;
    }

    // Calls `stretch(start, end)` for each changed stretch, where gaps of
    // fewer than `gap` unchanged bytes do not end a stretch, and
    // `same(start, end)` for each gap between them.
    void Stretches(std::size_t gap, const std::function<void(std::size_t, std::size_t)>& same,
                   const std::function<void(std::size_t, std::size_t)>& stretch) const {
        std::size_t at = 0;
        std::size_t next = NextChanged(0);
        while (at < size_) {
            if (next > at && same)
                same(at, next);
            at = next;
            if (at >= size_)
                break;
            std::size_t end = NextUnchanged(at);
            next = NextChanged(end);
            while (next < size_ && next - end < gap) {
                end = NextUnchanged(next);
                next = NextChanged(end);
            }
            stretch(at, end);
            at = end;
        }
    }

  private:
    const std::uint8_t* a_;
    const std::uint8_t* b_;
    std::size_t common_;
    std::size_t size_;
};

// --- IPS ---------------------------------------------------------------------------

class IpsWriter {
  public:
    explicit IpsWriter(ByteSpan target) : target_(target) { Put("PATCH"); }

    // The changed bytes [from, to): runs of one value become RLE records
    // when that is shorter. A literal record costs 5 bytes and its data, an
    // RLE record 8; a run cut out of a literal also costs the header of the
    // literal that follows it.
    void Stretch(std::size_t from, std::size_t to) {
        std::size_t literal = from;
        std::size_t at = from;
        while (at < to) {
            std::size_t run = at + 1;
            while (run < to && target_[run] == target_[at])
                ++run;
            const bool before = at > literal;
            const bool after = run < to;
            const std::size_t worthIt = before && after ? 13 : before || after ? 8 : 3;
            if (run - at > worthIt) {
                if (before)
                    Literal(literal, at);
                Run(at, run);
                literal = run;
            }
            at = run;
        }
        if (literal < to)
            Literal(literal, to);
    }

    PatchBytes Finish(std::optional<std::size_t> truncation) {
        Put("EOF");
        if (truncation) {
            if (*truncation > kIpsMaxOffset)
                throw QuelmoError("An IPS patch can shorten a file only to at most 16 MiB, and the "
                                  "modified file is " +
                                  std::to_string(*truncation) +
                                  " bytes: make a .bps patch instead.");
            Put24(*truncation);
        }
        return std::move(out_);
    }

  private:
    void Put(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
    void Put16(std::size_t value) {
        out_.push_back(std::uint8_t(value >> 8));
        out_.push_back(std::uint8_t(value));
    }
    void Put24(std::uint64_t value) {
        out_.push_back(std::uint8_t(value >> 16));
        Put16(std::size_t(value & 0xFFFF));
    }
    void Offset(std::uint64_t at) {
        if (at > kIpsMaxOffset)
            throw QuelmoError(
                "An IPS patch reaches only the first 16 MiB, and the files differ at " + Hex(at) +
                ": make a .bps patch instead.");
        Put24(at);
    }

    // Records of at most 65,535 bytes; one that would start at 0x454F46
    // starts a byte earlier, with that byte as it already is.
    void Literal(std::size_t from, std::size_t to) {
        std::size_t at = from;
        while (at < to) {
            const std::size_t start = at == kIpsEofOffset ? at - 1 : at;
            const std::size_t size = std::min(kIpsMaxRecord, to - start);
            Offset(start);
            Put16(size);
            out_.insert(out_.end(), target_.begin() + std::ptrdiff_t(start),
                        target_.begin() + std::ptrdiff_t(start + size));
            at = start + size;
        }
    }

    void Run(std::size_t from, std::size_t to) {
        std::size_t at = from;
        while (at < to) {
            if (at == kIpsEofOffset) {
                Literal(at, at + 1);
                ++at;
                continue;
            }
            const std::size_t size = std::min(kIpsMaxRecord, to - at);
            Offset(at);
            Put16(0);
            Put16(size);
            out_.push_back(target_[at]);
            at += size;
        }
    }

    ByteSpan target_;
    PatchBytes out_;
};

PatchBytes CreateIpsPatch(ByteSpan original, ByteSpan modified) {
    IpsWriter writer(modified);
    // A gap of fewer than 5 bytes costs less inside a record than a new header.
    Changes(original, modified).Stretches(5, {}, [&](std::size_t from, std::size_t to) {
        writer.Stretch(from, to);
    });
    return writer.Finish(modified.size() < original.size() ? std::optional(modified.size())
                                                           : std::nullopt);
}

struct IpsRecord {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    const std::uint8_t* data = nullptr; // null for an RLE record
    std::uint8_t value = 0;
};

[[noreturn]] void IpsTruncated() {
    throw QuelmoError("The IPS patch is truncated: it ends before its EOF trailer.");
}

// Reads every record, checking each before it is passed on; returns the
// length after EOF, if any.
std::optional<std::uint64_t> ReadIps(ByteSpan patch,
                                     const std::function<void(const IpsRecord&)>& record) {
    const std::uint8_t* p = patch.data();
    const std::size_t end = patch.size();
    auto number = [&](std::size_t at, int bytes) {
        std::uint64_t value = 0;
        for (int k = 0; k < bytes; ++k)
            value = value << 8 | p[at + std::size_t(k)];
        return value;
    };
    std::size_t pos = 5;
    while (true) {
        if (end - pos < 3)
            IpsTruncated();
        if (std::memcmp(p + pos, "EOF", 3) == 0) {
            pos += 3;
            if (end == pos)
                return std::nullopt;
            if (end - pos == 3)
                return number(pos, 3);
            throw QuelmoError("The IPS patch has " + std::to_string(end - pos) +
                              " bytes after its EOF trailer, where only a 3-byte length may "
                              "follow.");
        }
        const std::size_t at = pos;
        if (end - pos < 5)
            IpsTruncated();
        IpsRecord r;
        r.offset = number(pos, 3);
        r.size = number(pos + 3, 2);
        pos += 5;
        if (r.size == 0) {
            if (end - pos < 3)
                IpsTruncated();
            r.size = number(pos, 2);
            r.value = p[pos + 2];
            pos += 3;
            if (r.size == 0)
                throw QuelmoError("The IPS patch's RLE record at byte " + std::to_string(at) +
                                  " repeats its byte 0 times.");
        } else {
            if (end - pos < r.size)
                IpsTruncated();
            r.data = p + pos;
            pos += r.size;
        }
        record(r);
    }
}

PatchInfo IpsInfo(ByteSpan patch) {
    PatchInfo info;
    info.format = PatchFormat::Ips;
    info.patchBytes = patch.size();
    info.truncation = ReadIps(patch, [&](const IpsRecord& r) {
        ++info.records;
        info.rleRecords += r.data ? 0 : 1;
        info.reach = std::max(info.reach, r.offset + r.size);
    });
    return info;
}

RomImage ApplyIps(ByteSpan patch, ByteSpan rom) {
    const PatchInfo info = IpsInfo(patch); // every record checked before anything is made
    const std::uint64_t grown = std::max<std::uint64_t>(rom.size(), info.reach);
    if (info.truncation && *info.truncation > grown)
        throw QuelmoError("The IPS patch cuts the file to " + std::to_string(*info.truncation) +
                          " bytes, past its end at " + std::to_string(grown) + " bytes.");
    if (grown > kMaxRomBytes)
        throw QuelmoError("The IPS patch makes the ROM " + std::to_string(grown) +
                          " bytes; Quelmo reads ROMs of at most 64 MiB.");
    RomImage result(rom.begin(), rom.end());
    result.resize(std::size_t(grown)); // a record past the end leaves zeros before it
    ReadIps(patch, [&](const IpsRecord& r) {
        std::uint8_t* to = result.data() + r.offset;
        if (r.data)
            std::memcpy(to, r.data, r.size);
        else
            std::memset(to, r.value, r.size);
    });
    if (info.truncation)
        result.resize(std::size_t(*info.truncation));
    return result;
}

// --- BPS ---------------------------------------------------------------------------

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

PatchFormat FormatOf(ByteSpan patch) {
    if (StartsWith(patch, "PATCH"))
        return PatchFormat::Ips;
    if (StartsWith(patch, "BPS1"))
        return PatchFormat::Bps;
    throw QuelmoError("This is neither an IPS patch (which starts with PATCH) nor a BPS patch "
                      "(which starts with BPS1).");
}

} // namespace

std::optional<PatchFormat> PatchFormatOfName(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".ips"), Qt::CaseInsensitive))
        return PatchFormat::Ips;
    if (fileName.endsWith(QLatin1String(".bps"), Qt::CaseInsensitive))
        return PatchFormat::Bps;
    return std::nullopt;
}

const char* PatchFormatName(PatchFormat format) {
    return format == PatchFormat::Ips ? "IPS" : "BPS";
}

PatchBytes CreatePatch(PatchFormat format, ByteSpan original, ByteSpan modified) {
    return format == PatchFormat::Ips ? CreateIpsPatch(original, modified)
                                      : CreateBps(original, modified, {});
}

PatchBytes CreateBpsPatch(ByteSpan original, ByteSpan modified, std::string_view metadata) {
    return CreateBps(original, modified, metadata);
}

RomImage ApplyPatch(ByteSpan patch, ByteSpan rom) {
    return FormatOf(patch) == PatchFormat::Ips ? ApplyIps(patch, rom) : ApplyBps(patch, rom);
}

PatchInfo ReadPatchInfo(ByteSpan patch) {
    if (FormatOf(patch) == PatchFormat::Ips)
        return IpsInfo(patch);
    BpsHeader h = ReadBpsHeader(patch);
    h.info.records = WalkBps(patch, h, nullptr, nullptr);
    return h.info;
}

PatchBytes ReadPatchFile(const QString& fileName) {
    auto bytes = ReadRegularFile<std::vector<std::uint8_t>>(fileName, kMaxPatchBytes, "patches");
    if (!bytes)
        RaiseCannotOpenFile(fileName.toStdString());
    return std::move(*bytes);
}

} // namespace quelmo
