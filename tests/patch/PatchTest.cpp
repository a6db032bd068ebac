// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/Patch.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "rom/Crc32.h"

namespace quelmo {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

// Checks the creating, applying and describing of IPS and BPS patches from three sides. Round
// trips create a patch and apply it to the original, expecting the modified file back. Writer
// tests compare whole patches with bytes set out by hand, while IpsRecords parses the writer's IPS
// output separately from the code under test. Reader tests assemble BPS patches from PutNumber,
// Action, Offset and Bps, including broken ones, and expect a QuelmoError whose text names the
// fault.
Bytes Counting(std::size_t size) {
    Bytes bytes(size);
    // Neighbouring bytes differ, so the data has no runs of its own, and i / 256 keeps one
    // 256-byte page from repeating the last: byte 0 is 0 but byte 256 is 1.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7 + i / 256);
    return bytes;
}

// Copies the image into a plain vector so that it can be compared with the expected Bytes.
Bytes Of(const RomImage& image) {
    return Bytes(image.begin(), image.end());
}

Bytes Str(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The records of an IPS patch as (offset, size, rle), read here by the
// format's own description so that the writer's choices can be seen.
struct Record {
    std::uint32_t offset;
    // For an RLE record this is the number of bytes it writes, not the one byte it stores.
    std::uint32_t size;
    bool rle;
};
// The patch must be whole, since the loop ends only at the EOF mark.
std::vector<Record> IpsRecords(const Bytes& patch) {
    std::vector<Record> records;
    // Skips the five letters PATCH.
    std::size_t pos = 5;
    // The end mark stands where the next record's offset would, so it is looked for before a
    // record is read.
    while (!(patch[pos] == 'E' && patch[pos + 1] == 'O' && patch[pos + 2] == 'F')) {
        // IPS numbers have their highest byte first: three bytes of offset, then two of size.
        Record r{std::uint32_t(patch[pos] << 16 | patch[pos + 1] << 8 | patch[pos + 2]),
                 std::uint32_t(patch[pos + 3] << 8 | patch[pos + 4]), false};
        pos += 5;
        // A size of 0 marks an RLE record: a two-byte count and the byte to repeat follow, which
        // is why the position moves on by 3.
        if (r.size == 0) {
            r.size = std::uint32_t(patch[pos] << 8 | patch[pos + 1]);
            r.rle = true;
            pos += 3;
        } else {
            pos += r.size;
        }
        records.push_back(r);
    }
    return records;
}

struct RoundTrip {
    const char* name;
    // A function rather than the bytes themselves, so that inputs of several MiB are built only
    // when their case runs.
    std::function<Bytes()> original;
    std::function<Bytes(Bytes)> modify; // given a copy of the original
};

const std::vector<RoundTrip>& RoundTrips() {
    static const std::vector<RoundTrip> cases = {
        {"one byte", [] { return Counting(4096); },
         [](Bytes b) {
             b[1000] ^= 0x5A;
             return b;
         }},
        {"identical", [] { return Counting(4096); }, [](Bytes b) { return b; }},
        {"a run of 70,000 equal bytes", [] { return Counting(200000); },
         [](Bytes b) {
             // The run is longer than 65,535, the most a two-byte size can hold, so one IPS record
             // cannot cover it.
             std::fill(b.begin() + 1000, b.begin() + 71000, 0x42);
             return b;
         }},
        {"a change at 0x454F46", [] { return Counting(0x460000); },
         [](Bytes b) {
             // As bytes, this offset is 45 4F 46, the letters EOF. An IPS record starting here
             // would look like the end of the patch, so the writer has to start it elsewhere.
             b[0x454F46] ^= 0xFF;
             return b;
         }},
        {"a run starting at 0x454F46", [] { return Counting(0x460000); },
         [](Bytes b) {
             // The byte here was 0x39, so the change really begins at the offset an IPS record
             // must not have.
             std::fill(b.begin() + 0x454F46, b.begin() + 0x454F46 + 300, 0x11);
             return b;
         }},
        {"a record split at 0x454F46", [] { return Counting(0x460000); },
         [](Bytes b) {
             // A first record of the full 65,535 bytes would end just before 0x454F46, and the
             // next would start right on it. Flipping the top bit changes every byte without
             // making a run.
             for (std::size_t i = 0x454F46 - 65535; i < 0x454F46 + 10; ++i)
                 b[i] ^= 0x80;
             return b;
         }},
        {"a shorter target", [] { return Counting(5000); },
         [](Bytes b) {
             // No data record can shorten a file, so the IPS patch also has to carry the new
             // length after EOF.
             b.resize(3000);
             b[10] = 0;
             return b;
         }},
        {"a longer target ending in zeros", [] { return Counting(5000); },
         [](Bytes b) {
             // The zeros after byte 6000 lie past the original's end, so they have to be written:
             // leaving them out as unchanged would make the file too short.
             b.resize(9000, 0);
             b[6000] = 9;
             return b;
         }},
        {"an empty target", [] { return Counting(100); }, [](Bytes) { return Bytes(); }},
        {"from nothing", [] { return Bytes(); }, [](Bytes) { return Counting(300); }},
        {"a 4 MiB ROM with scattered changes", [] { return Counting(4 << 20); },
         [](Bytes b) {
             // The fixed seed gives the same changes on every run, so a failure can be repeated.
             std::mt19937 random(7);
             for (int i = 0; i < 1000; ++i) {
                 // Staying 8 bytes short of the end leaves room for the longest change, which
                 // touches at + 7.
                 const std::size_t at = random() % (b.size() - 8);
                 for (std::size_t k = 0, n = 1 + random() % 8; k < n; ++k)
                     b[at + k] = std::uint8_t(random());
             }
             return b;
         }},
    };
    return cases;
}

TEST(PatchTest, CreatedPatchesApplyToTheModifiedFile) {
    for (const RoundTrip& c : RoundTrips()) {
        const Bytes original = c.original();
        // modify gets its own copy, so original stays intact for both creating and applying the
        // patch.
        const Bytes modified = c.modify(original);
        for (PatchFormat format : {PatchFormat::Ips, PatchFormat::Bps}) {
            // Names the case and the format in a failure, since every combination runs in this one
            // test.
            SCOPED_TRACE(std::string(c.name) + ", " + PatchFormatName(format));
            const PatchBytes patch = CreatePatch(format, original, modified);
            EXPECT_EQ(Of(ApplyPatch(patch, original)), modified);
            EXPECT_EQ(ReadPatchInfo(patch).format, format);
            if (format == PatchFormat::Ips) {
                for (const Record& r : IpsRecords(patch))
                    EXPECT_NE(r.offset, 0x454F46u);
            }
        }
    }
}

TEST(PatchTest, IpsMakesRunsIntoRleRecordsWhereThatIsShorter) {
    const Bytes original = Counting(200000);
    Bytes modified = original;
    std::fill(modified.begin() + 1000, modified.begin() + 71000, 0x42);
    const PatchBytes patch = CreatePatch(PatchFormat::Ips, original, modified);
    const std::vector<Record> records = IpsRecords(patch);
    ASSERT_EQ(records.size(), 2u); // 65,535 and 4,465
    EXPECT_TRUE(records[0].rle && records[1].rle);
    EXPECT_EQ(records[0].size + records[1].size, 70000u);
    // Three equal bytes alone cost less as a literal; four, as a run.
    for (std::size_t run : {3u, 4u}) {
        Bytes changed = original;
        std::fill(changed.begin() + 10, changed.begin() + 10 + std::ptrdiff_t(run), 0x42);
        // A literal record takes 5 + n bytes and an RLE record 8. At three bytes they tie and the
        // literal is expected; at four the run saves one byte.
        EXPECT_EQ(IpsRecords(CreatePatch(PatchFormat::Ips, original, changed))[0].rle, run == 4);
    }
}

// --- The writers, byte by byte, from the formats' descriptions ----------------------

TEST(PatchTest, IpsWriterGivesTheBytesTheFormatDescribes) {
    Bytes original(32);
    for (std::size_t i = 0; i < 32; ++i)
        original[i] = std::uint8_t(i);
    Bytes modified = original;
    // Bytes 3 to 5 go out as one record because carrying the unchanged 04 costs one byte, while a
    // second record would cost five for its offset and size.
    modified[3] = 0xFF;
    modified[5] = 0xEE; // one unchanged byte between: one record
    std::fill(modified.begin() + 16, modified.begin() + 26, 0x77);
    // The cut falls after the last change, so it shows only as the three-byte length 00 00 1E
    // behind EOF.
    modified.resize(30);
    const Bytes expected = {
        'P',  'A',  'T',  'C',  'H',                    // header
        0x00, 0x00, 0x03, 0x00, 0x03, 0xFF, 0x04, 0xEE, // 3 bytes at 3
        0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x0A, 0x77, // 10 x 77 at $10
        'E',  'O',  'F',  0x00, 0x00, 0x1E,             // cut to 30 bytes
    };
    EXPECT_EQ(CreatePatch(PatchFormat::Ips, original, modified), expected);
}

TEST(PatchTest, BpsWriterGivesTheBytesTheFormatDescribes) {
    Bytes original(203);
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = std::uint8_t(i);
    Bytes modified = original;
    modified[200] = 0xFF;
    // The new byte has no counterpart in the source, so it must come from a TargetRead even though
    // bytes 201 and 202 before it are read from the source.
    modified.push_back('Z');
    // A BPS number has its lowest seven bits first, and the high bit marks its last byte. An
    // action holds (length - 1) << 2 plus its kind: 796 is 28 + 128 x (5 + 1), hence 1C 85. The
    // CRCs have their lowest byte first.
    const Bytes expected = {
        'B',  'P',  'S',  '1',  // header
        0x4B, 0x80,             // source 203: 75 + 128 x (0 + 1)
        0x4C, 0x80,             // target 204
        0x82, 'h',  'i',        // metadata
        0x1C, 0x85,             // SourceRead 200: (199 << 2) = 796
        0x81, 0xFF,             // TargetRead 1
        0x84,                   // SourceRead 2
        0x81, 'Z',              // TargetRead 1
        0xFA, 0x90, 0x7C, 0x92, // source CRC-32 927C90FA
        0xED, 0xF0, 0xBA, 0x69, // target CRC-32 69BAF0ED
        0x9D, 0x63, 0x93, 0x53, // CRC-32 of all the above
    };
    EXPECT_EQ(CreateBpsPatch(original, modified, "hi"), expected);
}

TEST(PatchTest, BpsWriterRepeatsARunWithATargetCopy) {
    const Bytes original = Str("ABCDEFGHIJKLMNOPQRST");
    Bytes modified = original;
    // Only the first z is stored. The copy then reads from position 2 while writing at 3, so each
    // byte it reads is one already in place, and 11 steps fill the run.
    std::fill(modified.begin() + 2, modified.begin() + 14, 'z');
    const Bytes expected = {
        'B',  'P',  'S',  '1',  0x94, 0x94, 0x80, // 20 bytes to 20, no metadata
        0x84,                                     // SourceRead 2
        0x81, 'z',                                // TargetRead 1
        0xAB, 0x84,                               // TargetCopy 11 from 2 (+2)
        0x94,                                     // SourceRead 6
        0xEE, 0xF9, 0x16, 0x21,                   // source CRC-32 2116F9EE
        0xCE, 0x34, 0x6C, 0x1D,                   // target CRC-32 1D6C34CE
        0xA1, 0xDA, 0xB4, 0xC9,                   // CRC-32 of all the above
    };
    EXPECT_EQ(CreateBpsPatch(original, modified, ""), expected);
}

// --- Reading patches -----------------------------------------------------------

void PutNumber(Bytes& out, std::uint64_t value) {
    while (true) {
        const std::uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | low);
            return;
        }
        out.push_back(low);
        // A further byte already implies at least one more 128, so that one is taken off. This
        // gives each number a single encoding: 128 becomes 00 80, not 00 81.
        --value;
    }
}

// Lowest byte first, as the BPS checksums are stored.
void Put32(Bytes& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        out.push_back(std::uint8_t(value >> (8 * k)));
}

std::uint32_t CrcOf(const Bytes& bytes) {
    return Crc32(bytes.data(), bytes.size());
}

// A BPS patch from `source` to a target of `targetSize` bytes whose CRC-32
// is `targetCrc`, with the actions `body`, and a right patch CRC-32.
Bytes Bps(const Bytes& source, std::uint64_t targetSize, std::uint32_t targetCrc, const Bytes& body,
          std::uint64_t metadataSize = 0) {
    Bytes out = Str("BPS1");
    PutNumber(out, source.size());
    PutNumber(out, targetSize);
    // Only the size is written, never any metadata, so a size above 0 claims bytes that belong to
    // whatever follows.
    PutNumber(out, metadataSize);
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, CrcOf(source));
    Put32(out, targetCrc);
    // The argument is worked out before Put32 appends to the vector, so this CRC covers everything
    // ahead of it, the other two CRCs included.
    Put32(out, CrcOf(out));
    return out;
}

// The length must be at least 1, because it is stored less one. A SourceCopy of 4 is 3 << 2 | 2 =
// 14, written as 8E.
Bytes Action(int kind, std::uint64_t length) {
    Bytes out;
    PutNumber(out, (length - 1) << 2 | std::uint64_t(kind));
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The sign goes in the lowest bit and the distance above it: 4 becomes 8, and -8 becomes 17.
Bytes Offset(std::int64_t step) {
    Bytes out;
    PutNumber(out, std::uint64_t(step < 0 ? -step : step) << 1 | (step < 0 ? 1 : 0));
    return out;
}

// The order matters, since the values 0 to 3 are the action codes that go into the patch.
enum { kSourceRead, kTargetRead, kSourceCopy, kTargetCopy };

TEST(PatchTest, BpsCopiesFromBothFilesRelatively) {
    const Bytes source = Str("ABCDEFGH");
    const Bytes target = Str("EFGHABABABC");
    // Source and target copies each keep their own position, and an offset moves it from where the
    // last copy ended. After EFGH the source position is 8, so -8 returns to 0. The target copy
    // starts at 4 with only AB written there, so its last two bytes are ones it has just made
    // itself. The last copy finds the source position at 2, the C.
    const Bytes body = Join({Action(kSourceCopy, 4), Offset(4),   // EFGH
                             Action(kSourceCopy, 2), Offset(-8),  // AB, from 0
                             Action(kTargetCopy, 4), Offset(4),   // ABAB, overlapping
                             Action(kSourceCopy, 1), Offset(0)}); // C, after AB
    EXPECT_EQ(Of(ApplyPatch(Bps(source, target.size(), CrcOf(target), body), source)), target);
}

TEST(PatchTest, HostilePatchesAreRefusedSayingWhy) {
    const Bytes rom = Str("ABCDEFGH");
    const Bytes good = CreateBpsPatch(rom, Str("ABXDEFGH"), "");
    Bytes badCrc = good;
    // Byte 5 holds the target size, yet the expected message is about damage, so the patch CRC has
    // to be judged before that size is acted on.
    badCrc[5] ^= 1;
    // This patch is sound but made from a ROM with another last byte, so only its source CRC fails
    // to match.
    Bytes otherRom = CreateBpsPatch(Str("ABCDEFGI"), Str("ABXDEFGH"), "");
    const std::uint32_t crc = CrcOf(rom);
    Bytes tooLarge = Str("BPS1");
    tooLarge.insert(tooLarge.end(), 10, 0x00); // no last byte within 64 bits
    tooLarge.push_back(0x80);
    // The three closing CRCs are present and the last one is right, so the patch gets past the
    // damage check and the overlong number is what stops it.
    Put32(tooLarge, crc);
    Put32(tooLarge, 0);
    Put32(tooLarge, CrcOf(tooLarge));

    // Patches made with Bps carry matching source and patch CRCs, so the reader gets as far as the
    // fault in the body. The unwritten-bytes case copies from position 2 when just positions 0 and
    // 1 exist. The last case has a correct body and a target CRC one bit off, so nothing but the
    // final comparison can refuse it.
    struct Case {
        const char* name;
        Bytes patch;
        // A part of the error text that is enough to tell this refusal from the others.
        std::string message;
    } cases[] = {
        {"neither format", Str("PATCX"), "neither an IPS patch"},
        {"empty", Bytes(), "neither an IPS patch"},
        {"IPS without EOF", Str("PATCH"), "truncated"},
        {"IPS record header cut", Join({Str("PATCH"), {0, 0, 1, 0}}), "truncated"},
        {"IPS record data cut", Join({Str("PATCH"), {0, 0, 1, 0, 5, 'x', 'y'}}), "truncated"},
        {"IPS RLE record cut", Join({Str("PATCH"), {0, 0, 1, 0, 0, 0, 4}}), "truncated"},
        {"IPS RLE of no bytes", Join({Str("PATCH"), {0, 0, 1, 0, 0, 0, 0, 'x'}, Str("EOF")}),
         "repeats its byte 0 times"},
        {"IPS bytes after EOF", Join({Str("PATCH"), Str("EOF"), {0, 0}}), "2 bytes after"},
        {"IPS cut past the end", Join({Str("PATCH"), Str("EOF"), {0, 0, 9}}),
         "cuts the file to 9 bytes, past its end at 8"},
        {"BPS too short", Str("BPS1"), "truncated"},
        {"BPS wrong patch CRC", badCrc, "The BPS patch is damaged"},
        {"BPS for another ROM", otherRom,
         "This patch is for a ROM with CRC-32 " +
             [] {
                 // Eight hex digits and the closing zero.
                 char text[9];
                 const Bytes other = Str("ABCDEFGI");
                 std::snprintf(text, sizeof text, "%08X", unsigned(CrcOf(other)));
                 return std::string(text);
             }() +
             "; this one's is " +
             [&] {
                 char text[9];
                 std::snprintf(text, sizeof text, "%08X", unsigned(crc));
                 return std::string(text);
             }() +
             "."},
        {"BPS of a 4 GiB target", Bps(rom, 1ull << 32, 0, Action(kSourceRead, 8)),
         "makes a ROM of 4294967296 bytes; Quelmo reads ROMs of at most 64 MiB"},
        {"BPS number overflowing", tooLarge, "number too large"},
        {"BPS metadata past the end", Bps(rom, 8, crc, {}, 5), "metadata runs past its end"},
        {"BPS TargetRead cut", Bps(rom, 8, crc, Join({Action(kTargetRead, 8), Str("ABC")})),
         "truncated"},
        {"BPS writing past the target", Bps(rom, 4, crc, Action(kSourceRead, 8)),
         "writes past the end of the 4-byte result"},
        {"BPS SourceRead past the source", Bps(rom, 9, crc, Action(kSourceRead, 9)),
         "reads past the end of the 8-byte original"},
        {"BPS SourceCopy before the start",
         Bps(rom, 8, crc, Join({Action(kSourceCopy, 8), Offset(-1)})),
         "copies from before the start"},
        {"BPS SourceCopy past the end", Bps(rom, 8, crc, Join({Action(kSourceCopy, 4), Offset(5)})),
         "copies from past the end of the 8-byte original"},
        {"BPS SourceCopy far past the end",
         Bps(rom, 8, crc, Join({Action(kSourceCopy, 4), Offset(std::int64_t(1) << 62)})),
         "copies from past the end"},
        {"BPS TargetCopy of unwritten bytes",
         Bps(rom, 8, crc, Join({Action(kSourceRead, 2), Action(kTargetCopy, 2), Offset(2)})),
         "copies result bytes not yet written"},
        {"BPS making fewer bytes than claimed", Bps(rom, 8, crc, Action(kSourceRead, 7)),
         "makes 7 bytes of the 8 it claims"},
        {"BPS wrong target CRC", Bps(rom, 8, crc ^ 1, Action(kSourceRead, 8)),
         "The patched ROM's CRC-32 would be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ApplyPatch(c.patch, rom);
            // Reached only when ApplyPatch did not throw; without it an accepted patch would pass
            // unnoticed.
            ADD_FAILURE() << "applied";
        } catch (const QuelmoError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    // The sound patch the damaged ones come from applies.
    EXPECT_EQ(Of(ApplyPatch(good, rom)), Str("ABXDEFGH"));
}

TEST(PatchTest, IpsRefusesChangesPast16MiB) {
    const Bytes original((16 << 20) + 100, 0);
    Bytes modified = original;
    // An IPS offset has three bytes, so no record can start later than 0xFFFFFF, and this change
    // lies 51 bytes beyond that.
    modified[(16 << 20) + 50] = 1;
    try {
        (void)CreatePatch(PatchFormat::Ips, original, modified);
        ADD_FAILURE() << "created";
    } catch (const QuelmoError& e) {
        EXPECT_THAT(e.what(), HasSubstr("only the first 16 MiB"));
        // The message has to point to the format that can hold the change.
        EXPECT_THAT(e.what(), HasSubstr(".bps"));
    }
    // A record may start below 16 MiB and run past it.
    modified[(16 << 20) + 50] = 0;
    // This is the last offset an IPS record can have. The change two bytes on can be stored only
    // if the same record runs over the unchanged byte between them.
    modified[0xFFFFFF] = 1;
    modified[(16 << 20) + 1] = 1;
    EXPECT_EQ(Of(ApplyPatch(CreatePatch(PatchFormat::Ips, original, modified), original)),
              modified);
}

TEST(PatchTest, InfoCountsRecordsAndReadsBpsFields) {
    const Bytes original = Counting(1000);
    Bytes modified = original;
    modified[10] ^= 1;
    // These 100 zeros make the one RLE record, and the change at 10 makes the literal one. The
    // reach is where the last record ends, 500 + 100, which is less than the length of 900 the
    // file is cut to.
    std::fill(modified.begin() + 500, modified.begin() + 600, 0);
    modified.resize(900);

    const PatchInfo ips = ReadPatchInfo(CreatePatch(PatchFormat::Ips, original, modified));
    EXPECT_EQ(ips.records, 2u);
    EXPECT_EQ(ips.rleRecords, 1u);
    EXPECT_EQ(ips.reach, 600u);
    EXPECT_EQ(ips.truncation, 900u);

    const PatchBytes patch = CreateBpsPatch(original, modified, "<notes/>");
    const PatchInfo bps = ReadPatchInfo(patch);
    EXPECT_EQ(bps.format, PatchFormat::Bps);
    EXPECT_EQ(bps.patchBytes, patch.size());
    // The lengths are 10, 1, 489, 1, 99 and 300, which add up to the 900 bytes of the target.
    EXPECT_EQ(bps.records, 6u); // read, 1 byte, read, a zero and 99 more copied, read
    EXPECT_EQ(bps.sourceBytes, 1000u);
    EXPECT_EQ(bps.targetBytes, 900u);
    EXPECT_EQ(bps.sourceCrc, CrcOf(original));
    EXPECT_EQ(bps.targetCrc, CrcOf(modified));
    EXPECT_EQ(bps.metadata, "<notes/>");
}

// The ending counts in either case, and only the last one does, so hack.ips.txt is no patch name.
TEST(PatchTest, FileNamesChooseTheFormat) {
    EXPECT_EQ(PatchFormatOfName(QStringLiteral("a/hack.IPS")), PatchFormat::Ips);
    EXPECT_EQ(PatchFormatOfName(QStringLiteral("hack.bps")), PatchFormat::Bps);
    EXPECT_EQ(PatchFormatOfName(QStringLiteral("hack.ips.txt")), std::nullopt);
}

} // namespace
} // namespace quelmo
