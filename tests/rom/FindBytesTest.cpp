// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/FindBytes.h"

#include <string>

#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks the reading of a byte pattern from pasted text and the search for that pattern in a byte
// vector. A pattern is a list of optional bytes, and an element without a value matches any byte.
// The reading cases cover hex, assembler and C forms; the search tests build their patterns
// directly, so the two halves fail separately.
QUELMO_PRINT_CASES_BY_NAME()

struct PatternCase {
    std::string name;
    std::string text;
    BytePattern bytes;
};

class BytePatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(BytePatternTest, ReadsTheBytesAsPasted) {
    EXPECT_EQ(ParseBytePattern(GetParam().text), GetParam().bytes);
}

constexpr std::nullopt_t any = std::nullopt;

// Labels, directives, comments and the C declaration with its [10] add no bytes. In ByteLines a
// bare 11 is decimal and %101 is binary 5.
INSTANTIATE_TEST_SUITE_P(
    Forms, BytePatternTest,
    ::testing::Values(
        PatternCase{"HexBytes", "00 0B 0b 03", {0x00, 0x0B, 0x0B, 0x03}},
        PatternCase{"HexRun", "000B03", {0x00, 0x0B, 0x03}},
        PatternCase{"Wildcard", "00 ?? 03", {0x00, any, 0x03}},
        PatternCase{"ByteLines",
                    "metatiles: .byte 0, 11, $0B ; first\n  .byte %101, 0x10\n",
                    {0, 11, 0x0B, 5, 0x10}},
        PatternCase{"DbLine", ".db $22, 7, ??", {0x22, 7, any}},
        PatternCase{"CArray",
                    "const unsigned char t[10] = { 0, 0, 0, 0, 0, /* a */ 11, 11, 11, 11, 3 }; "
                    "// end",
                    {0, 0, 0, 0, 0, 11, 11, 11, 11, 3}},
        PatternCase{"CArrayHex", "{ 0x00, 0x0B,\n 0X0b }", {0x00, 0x0B, 0x0B}}),
    CaseName());

TEST(BytePattern, NamesTheWordThatIsNoByte) {
    // "0B3" has an odd number of digits, and the last texts but one hold no bytes at all; these
    // are errors too.
    for (const char* text : {"00 0G", ".byte 256", "{ 1, two }", "", "; only a comment", "0B3"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseBytePattern(text), QuelmoError);
    }
    try {
        ParseBytePattern(".byte 1, 300");
    } catch (const QuelmoError& error) {
        // rfind from position 0 tests only how the message starts, so its remainder may change.
        EXPECT_EQ(std::string(error.what()).rfind("'300' is no byte", 0), 0u) << error.what();
    }
}

TEST(FindPattern, FindsEveryStartWithWildcardsUpToTheLimit) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 1, 9, 3, 1, 2};
    std::size_t total = 0;
    EXPECT_EQ(FindPattern(bytes, {1, any, 3}, 10, &total), (std::vector<std::int64_t>{0, 3}));
    EXPECT_EQ(total, 2u);
    // The limit shortens the list, but the total still counts both matches.
    EXPECT_EQ(FindPattern(bytes, {1, any, 3}, 1, &total), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(FindPattern(bytes, {any, 2}, 10), (std::vector<std::int64_t>{0, 6}));
    EXPECT_EQ(FindPattern(bytes, {2, 5}, 10), (std::vector<std::int64_t>{}));
    // A match may end on the last byte, never past it.
    EXPECT_EQ(FindPattern(bytes, {1, 2}, 10), (std::vector<std::int64_t>{0, 6}));
    // The 2 at index 7 is the last byte, and even a wildcard needs a byte to match.
    EXPECT_EQ(FindPattern(bytes, {2, any}, 10), (std::vector<std::int64_t>{1}));
}

} // namespace
} // namespace quelmo::testing
