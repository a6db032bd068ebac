// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Definition.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "definitions/DefinitionFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Checks that a definition stating enormous counts costs time and memory according to the size of
// its text, not of its counts. The speed tests load in this process and compare the elapsed time
// with a generous bound. The memory cases run through LoadInChild, which forks, caps the child's
// address space, loads there and sends the error, a short summary and the growth of the peak
// memory back through a pipe. The record itself stays in the child, so what a case wants to know
// about it has to be put into the summary text.
QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::LoadText;
using quelmo::testing::OldRecord;
using quelmo::testing::TempDir;

// What a level without a section reads as.
LevelsStr AbsentLevel() {
    LevelsStr level;
    // One piece at 0 with 255 tiles is what a piece count of 0 with no keys gives. Levels are
    // compared whole with ==, so fields not set here have to match a fresh LevelsStr.
    level.PatternTableLocations = {0};
    level.PatternTableTileCounts = {255};
    level.NumberOfBlocksToLoad = 1;
    return level;
}

// Counts run to hundreds of millions; absent numbered keys must cost nothing
// per number, even in a section with many lines.
TEST(DefinitionTest, HugeCountsLoadPromptly) {
    // The two counts are equal: the piece count is hexadecimal, 0x1000000 = 16777216, and the
    // block count is decimal.
    std::string text = "[General]\nNumberOfPatternTableLocations=1000000\n"
                       "NumberOfBlocksToLoad=16777216\nManuallySpecifyBlockLocations=1\n";
    // The highest number is 3000 * 5000 = 15000000, which lies inside both counts, so each key
    // lands in a list.
    for (int i = 1; i <= 3000; ++i) {
        text += "PatternTableLocation" + std::to_string(i * 5000) + "=" + std::to_string(i) + "\n";
        text += "ManualBlock" + std::to_string(i * 5000) + "=" + std::to_string(i) + "\n";
    }
    // Piece numbers start at 1 and block numbers at 0, so these two keys fill the last entry of
    // their lists, index 16777215 in both.
    text += "PatternTableNumberOfTiles16777216=80\nManualBlock16777215=77\n";

    TSADataFileStr def = OldRecord();
    const auto start = std::chrono::steady_clock::now();
    // The measured time includes writing the temporary file as well as reading it.
    ASSERT_EQ(LoadText(text, def), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    ASSERT_EQ(def.PatternTableLocations.size(), 16777216u);
    ASSERT_EQ(def.PatternTableTileCounts.size(), 16777216u);
    EXPECT_EQ(def.PatternTableLocations[0], 0);
    EXPECT_EQ(def.PatternTableLocations[4999], 0x1);
    EXPECT_EQ(def.PatternTableLocations[5000], 0);
    // Key 15000000 is index 14999999. Its text "3000" is hexadecimal for a piece, while the same
    // digits in a manual block would be decimal.
    EXPECT_EQ(def.PatternTableLocations[14999999], 0x3000);
    EXPECT_EQ(def.PatternTableTileCounts[16777215], 0x80);
    ASSERT_EQ(def.ManualBlocks.size(), 16777216u);
    // The old record had 401 and 402 in the first two blocks. Zeros show that absent keys
    // overwrite what was there.
    EXPECT_EQ(def.ManualBlocks[0], 0);
    EXPECT_EQ(def.ManualBlocks[1], 0);
    EXPECT_EQ(def.ManualBlocks[5000], 1);
    EXPECT_EQ(def.ManualBlocks[16777215], 77);
}

// The outcome of a load run in a child process, so that its memory can be
// measured apart from the test's and capped.
struct ChildLoad {
    std::string error;
    std::string summary;
    long peakGrowthKiB = -1; // how far the peak resident size rose during the load
};

// The process's address space in bytes.
std::uint64_t AddressSpaceBytes() {
    // The first number in statm is the total size in pages. If it cannot be read the result is 0,
    // and the caller's cap is then 1 GiB in all.
    std::uint64_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

ChildLoad LoadInChild(const QString& path, std::string (*summarize)(const TSADataFileStr&)) {
    int out[2];
    // Failures of the harness travel in the error field, where the comparison with the expected
    // text exposes them.
    if (pipe(out) != 0)
        return {"pipe failed", "", -1};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // A reader that allocates per stated entry fails here within a GiB
        // instead of taking the machine's memory.
        const rlim_t cap = rlim_t(AddressSpaceBytes()) + (rlim_t(1) << 30);
        // RLIMIT_AS counts what is already mapped, which is why the present size is part of the
        // cap. It is set after the fork and so binds the child alone.
        const rlimit limit{cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        // ru_maxrss is a high-water mark in KiB on Linux. It does not fall when memory is freed,
        // so the difference still shows the load's peak after the record is gone.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        std::string error;
        std::string summary;
        // Nothing may be thrown out of the child's branch, or the copied process would carry on
        // inside the test runner. Running into the cap typically shows as std::bad_alloc, whose
        // text becomes the error.
        try {
            TSADataFileStr def;
            LoadDefinitionFile(path, def);
            // Runs before the second measurement, so a summary that touched every entry would
            // count against the load.
            summary = summarize(def);
        } catch (const std::exception& e) {
            error = e.what();
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // Newlines separate the three parts, so neither the error nor the summary may contain one.
        const std::string report =
            error + "\n" + summary + "\n" + std::to_string(after.ru_maxrss - before.ru_maxrss);
        if (write(out[1], report.data(), report.size()) < 0)
            _exit(2);
        // _exit skips exit handlers and the flushing of output buffers inherited from the parent,
        // which would otherwise print twice.
        _exit(0);
    }
    // The parent has to give up its own writing end. While any copy is open, read waits for more
    // data and the loop below would not end.
    close(out[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(got));
    close(out[0]);
    int status = 0;
    // Waits after the pipe is drained, so a child blocked on a full pipe cannot hold up both
    // sides. It also reaps the child.
    waitpid(child, &status, 0);

    ChildLoad result;
    const std::size_t first = report.find('\n');
    const std::size_t second = report.find('\n', first + 1);
    // A child that died early leaves fewer than two newlines. With none at all, first + 1 wraps to
    // 0 and the second search finds nothing either.
    if (first == std::string::npos || second == std::string::npos)
        return {"child failed: " + report, "", -1};
    // From "\n536870911 0 77\n900" come an empty error, the summary "536870911 0 77" and a growth
    // of 900 KiB.
    result.error = report.substr(0, first);
    result.summary = report.substr(first + 1, second - first - 1);
    result.peakGrowthKiB = std::stol(report.substr(second + 1));
    return result;
}

// Joins the numbers with single spaces. Flags in the list widen to 1 or 0, while sizes need a cast
// at the call because braces refuse narrowing.
std::string Numbers(std::initializer_list<std::int64_t> numbers) {
    std::string text;
    for (std::int64_t n : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

struct HugeCountCase {
    std::string name;
    std::string text;
    std::string error;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    std::string (*summarize)(const TSADataFileStr&);
    std::string summary;
};

class DefinitionHugeCountTest : public ::testing::TestWithParam<HugeCountCase> {};

// A file of a few hundred bytes stating counts in the millions reads in
// little memory, with every entry as the count and defaults make it.
TEST_P(DefinitionHugeCountTest, ReadsInMemoryOfTheFilesSize) {
    TempDir dir;
    const ChildLoad load = LoadInChild(dir.Write("def.ini", GetParam().text), GetParam().summarize);
    EXPECT_EQ(load.error, GetParam().error);
    EXPECT_EQ(load.summary, GetParam().summary);
    // Rejects the -1 that stands for a load that was not measured.
    EXPECT_GE(load.peakGrowthKiB, 0);
    // The bound is 64 MiB. Two lists of 536870911 entries at 4 bytes each would need about 4 GiB,
    // so storing every entry cannot pass.
    EXPECT_LT(load.peakGrowthKiB, 64 * 1024) << "KiB";
}

// For cases whose load is meant to throw, where the summary stays empty without this being called.
std::string NoSummary(const TSADataFileStr&) {
    return "";
}

INSTANTIATE_TEST_SUITE_P(
    Definition, DefinitionHugeCountTest,
    ::testing::Values(
        HugeCountCase{"SixteenMillionLevels",
                      "[General]\nNumberOfLevels=$FFFFFF\n[Level16777214]\nLevelName=Last\n"
                      "NumberOfBlocksToLoad=5\n",
                      "",
                      [](const TSADataFileStr& d) {
                          // $FFFFFF is 16777215, one level below the limit. The samples are the
                          // first, a middle and the last but one level, all absent, and then the
                          // one level that has a section.
                          return Numbers({std::int64_t(d.Levels.size()),
                                          d.Levels[0] == AbsentLevel(),
                                          d.Levels[8388607] == AbsentLevel(),
                                          d.Levels[16777213] == AbsentLevel(),
                                          d.Levels[16777214].NumberOfBlocksToLoad}) +
                                 " " + d.Levels[16777214].LevelName;
                      },
                      "16777215 1 1 1 5 Last"},
        HugeCountCase{"LevelsPastTheLimit", "[General]\nNumberOfLevels=$1000000\n",
                      "Range check error", NoSummary, ""},
        HugeCountCase{"HalfABillionPieces",
                      "[General]\nNumberOfPatternTableLocations=1FFFFFFF\n"
                      "PatternTableLocation536870911=8010\nPatternTableNumberOfTiles536870911=10\n",
                      "",
                      [](const TSADataFileStr& d) {
                          // 536870911 entries of 4 bytes are 2147483644 bytes, just under the
                          // limit. The last piece reads hexadecimal 8010 = 32784 and its tile
                          // count hexadecimal 10 = 16.
                          const auto& at = d.PatternTableLocations;
                          const auto& tiles = d.PatternTableTileCounts;
                          return Numbers({std::int64_t(at.size()), std::int64_t(tiles.size()),
                                          at[0], tiles[0], at[536870909], at[536870910],
                                          tiles[536870910]});
                      },
                      "536870911 536870911 0 0 0 32784 16"},
        HugeCountCase{
            "HalfABillionLevelPieces",
            "[General]\nNumberOfLevels=1\n[Level0]\nNumberOfPatternTableLocations=1FFFFFFF\n"
            "PatternTableLocation2=8010\n",
            "",
            [](const TSADataFileStr& d) {
                // Piece 2 is index 1. Within a level an absent tile count is 255, not 0 as in the
                // general section, both next to a given key and at the far end.
                const LevelsStr& level = d.Levels[0];
                return Numbers({std::int64_t(level.PatternTableLocations.size()),
                                level.PatternTableLocations[1], level.PatternTableTileCounts[1],
                                level.PatternTableLocations[536870910],
                                level.PatternTableTileCounts[536870910]});
            },
            "536870911 32784 255 0 255"},
        HugeCountCase{"HalfABillionManualBlocks",
                      "[General]\nTSADataHeight=4\nTSADataWidth=4\nNumberOfBlocksToLoad=$1FFFFFFF\n"
                      "ManuallySpecifyBlockLocations=1\nManualBlock536870910=77\n",
                      "",
                      [](const TSADataFileStr& d) {
                          return Numbers({std::int64_t(d.ManualBlocks.size()), d.ManualBlocks[0],
                                          d.ManualBlocks[536870910]});
                      },
                      "536870911 0 77"},
        HugeCountCase{
            "ManualBlocksPastTheLimit",
            "[General]\nNumberOfBlocksToLoad=$7FFFFFFF\nManuallySpecifyBlockLocations=1\n",
            "Range check error", NoSummary, ""}),
    [](const auto& param) { return param.param.name; });

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
// NDEBUG stands in for an optimised build, and the other macro is what GCC defines under its
// address sanitizer.
constexpr bool kOptimisedBuild = true;
#else
constexpr bool kOptimisedBuild = false;
#endif

// Writes bare digits without a prefix, as hexadecimal keys need them: the reader adds its own "$"
// and would refuse 0x.
std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

// Each level's section is found without a search through all the others,
// so 100,000 of them (about 10 MB) read in well under a second.
TEST(DefinitionTest, ManyLevelSectionsLoadPromptly) {
    const int levels = 100000;
    // Lines end in carriage return and line feed here, so the expected names also prove that no
    // carriage return stays in a value.
    std::string text = "[General]\r\nNumberOfLevels=" + std::to_string(levels) + "\r\n";
    for (int n = 0; n < levels; ++n) {
        const std::string number = std::to_string(n);
        text += "[Level" + number + "]\r\nLevelName=L" + number +
                "\r\nPatternTableLocation=" + Hex(0x8010 + n) +
                "\r\nTSADataLocation=" + Hex(0x10 + n) + "\r\nNumberOfBlocksToLoad=256\r\n";
    }
    // Section names ignore case, so this repeats Level5 after all the others.
    text += "[level5]\r\nLevelName=Again\r\n";

    TSADataFileStr def;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(LoadText(text, def), "");
    // A search per section took half a minute here. Time means nothing in
    // unoptimised or sanitized builds, so there only the results count.
    if (kOptimisedBuild) {
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }

    ASSERT_EQ(def.Levels.size(), std::size_t(levels));
    EXPECT_EQ(def.Levels[0].LevelName, "L0");
    EXPECT_EQ(def.Levels[0].PatternTableLocations[0], 0x8010);
    EXPECT_EQ(def.Levels[99999].LevelName, "L99999");
    EXPECT_EQ(def.Levels[99999].TSADataLocation, 0x10 + 99999);
    // The later [level5] is the one that counts, whole.
    EXPECT_EQ(def.Levels[5].LevelName, "Again");
    // The default 1 and not 256 shows that the two sections are not merged key by key.
    EXPECT_EQ(def.Levels[5].NumberOfBlocksToLoad, 1);
}

} // namespace
} // namespace quelmo
