// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/FileNames.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelmo {
namespace {

// Checks how file names that may not be UTF-8 are shown to the user, and how a command line
// holding such a name is turned into an error message. Valid UTF-8 passes through, while each byte
// that is not part of it appears as a \x escape.
QUELMO_PRINT_CASES_BY_NAME()

struct NameCase {
    const char* name;
    // Literals are split after an escape when the next letter is a hex digit: "\xA9f" would be
    // read as one longer escape.
    std::string bytes;
    const char* shown; // UTF-8
};

class ShownFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShownFileNameTest, ShowsUtf8AsItIsAndEveryOtherByteInHex) {
    EXPECT_EQ(ShownFileName(GetParam().bytes).toStdString(), GetParam().shown);
}

// Well-formed looking sequences can still be invalid: C0 AF is an overlong slash, ED A0 80 encodes
// the surrogate U+D800 and F4 90 80 80 would be U+110000. Every byte of these is escaped, not just
// the first.
INSTANTIATE_TEST_SUITE_P(
    Names, ShownFileNameTest,
    ::testing::Values(NameCase{"Ascii", "game.nes", "game.nes"},
                      NameCase{"Utf8",
                               "d\xC3\xA9"
                               "f.ini",
                               "d\xC3\xA9"
                               "f.ini"},
                      NameCase{"FourByteUtf8", "\xF0\x9F\x8E\xAE.nes", "\xF0\x9F\x8E\xAE.nes"},
                      NameCase{"Latin1",
                               "d\xE9"
                               "f.ini",
                               "d\\xE9f.ini"},
                      NameCase{"CutOffAtTheEnd", "rom\xC3", "rom\\xC3"},
                      NameCase{"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
                      NameCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                      NameCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
                      NameCase{"StrayContinuation",
                               "a\x80"
                               "b",
                               "a\\x80b"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(NonUtf8ArgumentErrorTest, NamesTheFirstArgumentThatIsNotUtf8) {
    // Index 0 is bad but skipped, index 2 is valid UTF-8, and 3 and 4 are both bad, so index 3 is
    // the one reported. A count of 3 stops before it.
    const std::vector<const char*> argv = {"quelmo-cli\xFF", "check",
                                           "d\xC3\xA9"
                                           "f.ini",
                                           "r\xE9m.nes", "x\xFE.nes"};
    EXPECT_EQ(NonUtf8ArgumentError(static_cast<int>(argv.size()), argv.data()).toStdString(),
              "Cannot open file r\\xE9m.nes: its name is not UTF-8. Rename the file to open it.");
    EXPECT_TRUE(
        NonUtf8ArgumentError(3, argv.data()).isEmpty()); // the program's name is not checked
}

} // namespace
} // namespace quelmo
