// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <stop_token>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "check/CheckFixtures.h"
#include "check/DefinitionCheck.h"
#include "definitions/Definition.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// Levels of rooms at the room cap: 16776450 cells each.
std::string LevelsOfBigRooms(int levels, bool roomsApart) {
    std::string text =
        "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=" + std::to_string(levels) +
        "\nRoomLocation=100\nRoomWidth=255\nRoomHeight=255\nNumberOfRooms=258\n";
    for (int n = 0; n < levels; ++n) {
        text += "[Level" + std::to_string(n) + "]\nTSADataLocation=10\nPatternTableLocation=4010\n";
        if (roomsApart)
            text += "RoomLocation=" + std::to_string(100 + n) + "\n";
    }
    return text;
}

std::vector<Finding> CheckText(const std::string& text, std::stop_token stop = {}) {
    TempDir dir;
    const QString file = dir.Write("d.ini", text);
    TSADataFileStr def;
    LoadDefinitionFile(file, def);
    return CheckDefinitionFile(file, def, MakeRom(), std::move(stop));
}

std::vector<std::string> CodesOf(const std::vector<Finding>& findings) {
    std::vector<std::string> codes;
    for (const Finding& f : findings)
        codes.push_back(f.code);
    return codes;
}

// However many levels there are, the check ends: past its bound it begins
// no level, and says which were left out.
TEST(DefinitionCheck, StopsAtItsBoundAndSaysSo) {
    const std::vector<Finding> findings = CheckText(LevelsOfBigRooms(1000, true));
    ASSERT_FALSE(findings.empty());
    const Finding& last = findings.back();
    EXPECT_EQ(last.code, "check-truncated");
    EXPECT_EQ(last.severity, Severity::Warning);
    // 16 levels of 16776450 room cells (and 64 table cells) reach 2^28.
    EXPECT_THAT(last.message, ::testing::StartsWith("The check stopped before level 16, "));
    EXPECT_THAT(last.message, ::testing::EndsWith("; 984 levels were not checked."));
    for (const Finding& f : findings)
        EXPECT_LT(f.level.value_or(0), 16) << f.message;
}

// Levels whose rooms lie alike are walked once: a thousand of them stay
// within the bound, and each still has its findings.
TEST(DefinitionCheck, WalksTheRoomsOfLevelsAlikeOnce) {
    const std::vector<Finding> findings = CheckText(LevelsOfBigRooms(1000, false));
    const std::vector<std::string> codes = CodesOf(findings);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "check-truncated"), 0);
    // Each level's rooms run past the image: 100 listed, 900 counted.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "room-outside-file"), 101);
    EXPECT_EQ(findings.back().message, "900 more room-outside-file findings are not listed.");
}

TEST(DefinitionCheck, EndsWhenItsResultIsNoLongerWanted) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW((void)CheckText(LevelsOfBigRooms(2, true), stop.get_token()), CheckStopped);
    EXPECT_THROW((void)CheckText(kGood, stop.get_token()), CheckStopped);
}

TEST(DefinitionCheck, ListsAHundredFindingsOfACodeAndCountsTheRest) {
    std::string text = kGood;
    for (int i = 0; i < 130; ++i)
        text += "Extra" + std::to_string(i) + "=1\n";
    const std::vector<Finding> findings = Check(text, {}, Rom::Good);
    ASSERT_EQ(findings.size(), 101u);
    EXPECT_EQ(findings[99].place.key, "Extra99");
    EXPECT_EQ(findings[100].code, "unknown-key");
    EXPECT_EQ(findings[100].message, "30 more unknown-key findings are not listed.");
}

} // namespace
} // namespace quelmo::testing
