// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Notation.h"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "support/CaseName.h"

namespace quelmo {
namespace {

// Pins down how text becomes numbers and back: strict "$" hex, the more lenient integer form,
// padded hex output, trimming of control codes and case-blind comparison. The three number
// conversions are table-driven, with each row of a case struct run through the one test body of
// its fixture. An empty optional in a row means the text must be refused, which StrToInt does by
// raising and ParseIntegerValue by returning nothing.
QUELMO_PRINT_CASES_BY_NAME()

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct StrToIntCase {
    std::string text;
    std::optional<std::int32_t> expected; // nothing: the conversion must fail
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. The quotes keep empty text and stray spaces visible in a failure message.
void PrintTo(const StrToIntCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToIntTest : public ::testing::TestWithParam<StrToIntCase> {};

TEST_P(StrToIntTest, ConvertsStrictHexOrRaisesWithTheTextAsGiven) {
    const StrToIntCase& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(StrToInt(c.text), *c.expected);
        return;
    }
    try {
        StrToInt(c.text);
        // FAIL() records the failure and returns rather than throwing, so the handler below never
        // sees it.
        FAIL() << "no error for " << c.text;
    } catch (const QuelmoError& e) {
        // The message quotes the whole input, "$" included, not just the digits after it.
        EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid integer value");
    }
}

// Hex digits fill a 32-bit pattern, so $80000000 is the lowest integer and $FFFFFFFF is -1.
// Leading zeros do not count towards the size, but the nine significant digits of $123456789 are
// too many. Without "$" even "15" fails.
INSTANTIATE_TEST_SUITE_P(
    Notation, StrToIntTest,
    ::testing::Values(StrToIntCase{"$0F", 0x0F}, StrToIntCase{"$0", 0}, StrToIntCase{"$aBc", 0xABC},
                      StrToIntCase{"$0000000000001FF", 0x1FF}, StrToIntCase{"$7FFFFFFF", kMax},
                      StrToIntCase{"$80000000", kMin}, StrToIntCase{"$FFFFFFFF", -1},
                      StrToIntCase{"$", std::nullopt}, StrToIntCase{"$0x0F", std::nullopt},
                      StrToIntCase{"$0F ; black", std::nullopt}, StrToIntCase{"$ 0F", std::nullopt},
                      StrToIntCase{"$-1", std::nullopt}, StrToIntCase{"$+1", std::nullopt},
                      StrToIntCase{"$123456789", std::nullopt}, StrToIntCase{"$G", std::nullopt},
                      StrToIntCase{"15", std::nullopt}, StrToIntCase{"", std::nullopt}));

struct IntegerCase {
    std::string text;
    std::optional<std::int32_t> expected;
};
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseIntegerValueTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerValueTest, ReadsDecimalOrPrefixedHex) {
    // Comparing the optionals checks value and refusal at once, since an empty one equals only
    // another empty one.
    EXPECT_EQ(ParseIntegerValue(GetParam().text), GetParam().expected) << GetParam().text;
}

// Decimal text is held to the signed range while hex may use all 32 bits: 2147483648 is refused,
// yet 0x80000000 gives the lowest integer. A sign goes with decimal digits only, so -1 is read and
// -0x10 is not.
INSTANTIATE_TEST_SUITE_P(
    Notation, ParseIntegerValueTest,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"336", 336}, IntegerCase{"-1", -1},
                      IntegerCase{"+7", 7}, IntegerCase{"007", 7}, IntegerCase{"2147483647", kMax},
                      IntegerCase{"-2147483648", kMin}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"-2147483649", std::nullopt},
                      IntegerCase{"99999999999999999999", std::nullopt}, IntegerCase{"$40", 64},
                      IntegerCase{"0x40", 64}, IntegerCase{"0X40", 64}, IntegerCase{"x40", 64},
                      IntegerCase{"X40", 64}, IntegerCase{"$FFFFFFFF", -1},
                      IntegerCase{"0x80000000", kMin}, IntegerCase{"0x000000001", 1},
                      IntegerCase{"0x123456789", std::nullopt}, IntegerCase{"40h", std::nullopt},
                      IntegerCase{"", std::nullopt}, IntegerCase{"True", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"0x", std::nullopt},
                      IntegerCase{"-0x10", std::nullopt}, IntegerCase{"-$10", std::nullopt},
                      IntegerCase{"+", std::nullopt}, IntegerCase{"- 1", std::nullopt},
                      IntegerCase{"1.5", std::nullopt}, IntegerCase{"12 ", std::nullopt}));

struct HexTextCase {
    std::uint32_t value;
    // A minimum, not a fixed width: 5 with 4 gives "0005", but 0xFFFFFFFF with 2 still gives all
    // eight digits.
    int minDigits;
    std::string expected;
};
void PrintTo(const HexTextCase& c, std::ostream* os) {
    *os << c.expected;
}

class HexTextTest : public ::testing::TestWithParam<HexTextCase> {};

TEST_P(HexTextTest, IsUpperCaseAndPadded) {
    EXPECT_EQ(HexText(GetParam().value, GetParam().minDigits), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Notation, HexTextTest,
                         ::testing::Values(HexTextCase{0, 2, "00"}, HexTextCase{10, 2, "0A"},
                                           HexTextCase{0x3A, 2, "3A"},
                                           HexTextCase{0x1234, 2, "1234"},
                                           HexTextCase{0xFFFFFFFF, 2, "FFFFFFFF"},
                                           HexTextCase{5, 4, "0005"}));

TEST(NotationTest, TrimControlDropsCodesUpToSpaceOnly) {
    // The explicit length of 13 keeps the bytes after the embedded NUL in the view; a bare literal
    // would end there. The space inside "abc d" must survive.
    EXPECT_EQ(TrimControl(std::string_view(" \t\x01\0abc d\x1f\r\n ", 13)), "abc d");
    // DEL and high bytes are text, not control codes to trim.
    EXPECT_EQ(TrimControl("\x7f"
                          "a\xA0"),
              "\x7f"
              "a\xA0");
    EXPECT_EQ(TrimControl(" \t "), "");
}

TEST(NotationTest, SameTextIgnoresAsciiCaseOnly) {
    EXPECT_TRUE(SameTextIgnoringCase("General", "gENERAL"));
    EXPECT_FALSE(SameTextIgnoringCase("Level1", "Level10"));
    // Characters that differ by the case bit but are no letters.
    EXPECT_FALSE(SameTextIgnoringCase("[", "{"));
    // These two sit just before 'A' and 'a', as the brackets above sit just after 'Z' and 'z', so
    // a letter range one too wide at either end is caught.
    EXPECT_FALSE(SameTextIgnoringCase("@", "`"));
    // These bytes also differ by 0x20 alone, but lie outside ASCII and so must not match.
    EXPECT_FALSE(SameTextIgnoringCase("\xC4", "\xE4"));
}

} // namespace
} // namespace quelmo
