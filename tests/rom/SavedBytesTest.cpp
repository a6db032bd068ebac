// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <gtest/gtest.h>

#include "rom/Crc32.h"
#include "rom/SavedBytes.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks that an edited image plus the pieces set aside in SavedBytes can always answer for the
// file as it was: which bytes differ, its CRC-32, and whether given content equals it. Keep has to
// be called before each write, because it saves what the image holds at that moment. Clear drops
// what was saved and makes the present image the new file content. The last test covers the CRC
// carried from piece to piece.
QUELMO_PRINT_CASES_BY_NAME()

constexpr std::size_t kPiece = SavedBytes::kPieceBytes;

// Two and a half pieces, so that the last is short.
RomImage FileContent() {
    RomImage rom(2 * kPiece + kPiece / 2);
    // The cases rely on this formula to write a byte's own value back, such as 5 * 7 + 3 = 38 at
    // position 5.
    for (std::size_t i = 0; i < rom.size(); ++i)
        rom[i] = std::uint8_t(i * 7 + 3);
    return rom;
}

struct WritesCase {
    const char* name;
    std::vector<std::pair<std::int64_t, std::uint8_t>> writes; // position, value
    std::vector<std::size_t> changed;                          // where the image then differs
};

class SavedBytesWrites : public ::testing::TestWithParam<WritesCase> {};

// Whatever was written, the image and what was set aside give back the file:
// its bytes, its CRC-32 and the places that differ from it.
TEST_P(SavedBytesWrites, GiveTheFileBackBesideTheImage) {
    const RomImage file = FileContent();
    RomImage image = file;
    SavedBytes saved;
    for (const auto& [position, value] : GetParam().writes) {
        // Positions outside the image are handed to Keep as well, which must take them without
        // harm; only the write itself is guarded.
        saved.Keep(image, position);
        if (position >= 0 && std::size_t(position) < image.size())
            image[std::size_t(position)] = value;
    }
    std::vector<std::size_t> changed;
    saved.EachChange(image, [&](std::size_t at, std::uint8_t fileByte) {
        changed.push_back(at);
        EXPECT_EQ(fileByte, file[at]) << at;
    });
    EXPECT_EQ(changed, GetParam().changed);
    EXPECT_EQ(saved.Differs(image), !changed.empty());
    EXPECT_EQ(saved.FileCrc32(image), RomCrc32(file));
    EXPECT_TRUE(saved.IsFileContent(image, file));
    // The edited image counts as the file's content only if no byte differs.
    EXPECT_EQ(saved.IsFileContent(image, image), changed.empty());
    // Equal bytes are not enough: content that is one byte short must be refused.
    RomImage shorter(file.begin(), file.end() - 1);
    EXPECT_FALSE(saved.IsFileContent(image, shorter));

    // A look with more written for a moment leaves the image as it was.
    const RomImage before = image;
    // Copies the image's present bytes in the kept pieces. Each changed byte lies in such a piece,
    // so putting these back undoes the flips made in between.
    const std::vector<std::uint8_t> aside = saved.KeptPiecesOf(image);
    saved.EachChange(image, [&](std::size_t at, std::uint8_t) { image[at] ^= 0xFF; });
    saved.PutBackKeptPieces(aside, image);
    EXPECT_EQ(image, before);
}

// WrittenAndPutBack keeps the same piece twice: if the second Keep replaced the saved bytes, 0xAA
// would pass for the file's value and position 5 would be reported. PiecesInAnyOrder writes the
// later piece first, yet the changes come in rising order.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedBytesWrites,
    ::testing::Values(
        WritesCase{"Nothing", {}, {}}, WritesCase{"OneByte", {{5, 0xAA}}, {5}},
        WritesCase{"TheSameValueAgain", {{5, std::uint8_t(5 * 7 + 3)}}, {}},
        WritesCase{"WrittenAndPutBack", {{5, 0xAA}, {5, std::uint8_t(5 * 7 + 3)}}, {}},
        WritesCase{"BothSidesOfAPieceEdge", {{kPiece - 1, 0}, {kPiece, 0}}, {kPiece - 1, kPiece}},
        WritesCase{
            "TheLastShortPiece", {{2 * kPiece + kPiece / 2 - 1, 0}}, {2 * kPiece + kPiece / 2 - 1}},
        WritesCase{"PiecesInAnyOrder", {{2 * kPiece + 1, 0}, {3, 0}}, {3, 2 * kPiece + 1}},
        WritesCase{"OutsideTheImage", {{-1, 0}, {2 * kPiece + kPiece / 2, 0}}, {}}),
    CaseName());

TEST(SavedBytes, ClearMakesTheImageTheFileContent) {
    RomImage image = FileContent();
    SavedBytes saved;
    saved.Keep(image, 10);
    // Flipping one bit is sure to change the byte, whatever it held.
    image[10] ^= 1;
    ASSERT_TRUE(saved.Differs(image));
    saved.Clear();
    EXPECT_TRUE(saved.Empty());
    EXPECT_FALSE(saved.Differs(image));
    EXPECT_EQ(saved.FileCrc32(image), RomCrc32(image));
}

TEST(Crc32, OfPiecesInTurnIsTheCrcOfTheWhole) {
    const RomImage bytes = FileContent();
    // Cuts at 0 and at the full size leave one part empty, which must pass the running CRC on
    // unchanged.
    for (const std::size_t cut :
         {std::size_t(0), std::size_t(1), std::size_t(4097), bytes.size()}) {
        const std::uint32_t first = Crc32(bytes.data(), cut);
        EXPECT_EQ(Crc32(bytes.data() + cut, bytes.size() - cut, first), RomCrc32(bytes)) << cut;
    }
}

} // namespace
} // namespace quelmo::testing
