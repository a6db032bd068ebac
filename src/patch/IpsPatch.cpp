// SPDX-License-Identifier: GPL-3.0-or-later
// IPS: records of an offset, a size and bytes, or of a run of one byte.
#include "patch/PatchFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "definitions/Error.h"
#include "patch/ChangedStretches.h"

namespace quelmo {

namespace {

constexpr std::uint64_t kIpsEofOffset = 0x454F46; // "EOF" read as an offset
constexpr std::uint64_t kIpsMaxOffset = 0xFFFFFF;
constexpr std::size_t kIpsMaxRecord = 0xFFFF;

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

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

} // namespace

PatchBytes CreateIpsPatch(ByteSpan original, ByteSpan modified) {
    IpsWriter writer(modified);
    // A gap of fewer than 5 bytes costs less inside a record than a new header.
    Changes(original, modified).Stretches(5, {}, [&](std::size_t from, std::size_t to) {
        writer.Stretch(from, to);
    });
    return writer.Finish(modified.size() < original.size() ? std::optional(modified.size())
                                                           : std::nullopt);
}

namespace {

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

} // namespace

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

} // namespace quelmo
