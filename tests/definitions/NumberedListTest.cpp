// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/NumberedList.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace quelmo {
namespace {

// Checks NumberedList against std::vector, then checks directly what a vector cannot show: how
// entries are grouped into runs, and which sizes are refused. A Step pairs one change to the list
// with the same change to a vector, and the parameterized test applies a case's steps to both,
// comparing all entries after each. It also watches copies, since a change to one list must not
// show in another that shares its runs. The remaining tests cover run boundaries, equality, index
// checking and SizeList.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;
using List = NumberedList<int>;

// Every entry, front to back.
std::vector<int> Values(const List& list) {
    // Reads entry by entry, so the cost follows the size and not the number of runs; this suits
    // the short lists of the step cases.
    std::vector<int> values;
    for (std::size_t i = 0; i < list.size(); ++i)
        values.push_back(list[i]);
    return values;
}

// One step, done to the list and, as a vector would do it, to the model.
struct Step {
    // The test calls this twice per step, on the list and on a copy, so it must keep no state
    // between calls.
    std::function<void(List&)> onList;
    std::function<void(std::vector<int>&)> onModel;
};

Step Resize(std::size_t n) {
    return {[n](List& l) { l.Resize(n); }, [n](std::vector<int>& v) { v.resize(n); }};
}

// The range is half-open: from equal to to changes nothing. The vector side checks no bounds, so a
// case must keep from <= to <= size.
Step Fill(std::size_t from, std::size_t to, int value) {
    return {[=](List& l) { l.Fill(from, to, value); },
            [=](std::vector<int>& v) { std::fill(v.begin() + from, v.begin() + to, value); }};
}

Step Set(std::size_t i, int value) {
    return {[=](List& l) { l.Set(i, value); }, [=](std::vector<int>& v) { v[i] = value; }};
}

// Changes the entry through the reference Edit returns, so an entry inside a longer run has to be
// separated from its neighbours first.
Step Add(std::size_t i, int amount) {
    return {[=](List& l) { l.Edit(i) += amount; }, [=](std::vector<int>& v) { v[i] += amount; }};
}

Step Double(std::size_t from, std::size_t to) {
    return {[=](List& l) { l.EditEach(from, to, [](int& x) { x *= 2; }); },
            [=](std::vector<int>& v) {
                for (std::size_t i = from; i < to; ++i)
                    v[i] *= 2;
            }};
}

// Changes entries of [from, to) until it meets `stop`, which it sets to -1
// and then raises, as a reader that fails part-way through an entry does.
Step DoubleUntil(std::size_t from, std::size_t to, int stop) {
    // Both sides share this function. It writes -1 before it throws, so the test also shows
    // whether a change made just before the exception is kept.
    auto change = [stop](int& x) {
        if (x == stop) {
            x = -1;
            throw std::runtime_error("stop");
        }
        x *= 2;
    };
    // The exception is swallowed on both sides so that the half-finished contents can be compared.
    // With 1,1,1,5,5,5,5,5, the range [1, 7) and stop 5, both must end as 1,2,2,-1,5,5,5,5.
    return {[=](List& l) {
                try {
                    l.EditEach(from, to, change);
                } catch (const std::runtime_error&) {
                }
            },
            [=](std::vector<int>& v) {
                try {
                    for (std::size_t i = from; i < to; ++i)
                        change(v[i]);
                } catch (const std::runtime_error&) {
                }
            }};
}

struct StepsCase {
    std::string name;
    std::vector<int> start;
    std::vector<Step> steps;
};

class NumberedListSteps : public ::testing::TestWithParam<StepsCase> {};

// After every step the list holds exactly what a vector would, and a copy
// made before the step (which shares the list's runs) holds what it held.
TEST_P(NumberedListSteps, ActLikeAVector) {
    std::vector<int> model = GetParam().start;
    List list;
    list.Resize(model.size());
    for (std::size_t i = 0; i < model.size(); ++i)
        list.Set(i, model[i]);
    for (std::size_t s = 0; s < GetParam().steps.size(); ++s) {
        // Taken before the step runs; afterwards it must still equal the vector saved on the next
        // line.
        const List copy = list;
        const std::vector<int> before = model;
        GetParam().steps[s].onList(list);
        GetParam().steps[s].onModel(model);
        ASSERT_EQ(Values(list), model) << "after step " << s;
        ASSERT_EQ(Values(copy), before) << "the copy, after step " << s;
        // And the other way round: the copy changed, the list kept.
        List other = copy;
        GetParam().steps[s].onList(other);
        // The model has already taken this step, so it is the expected result for the changed copy
        // as well.
        ASSERT_EQ(Values(other), model) << "a copy changed at step " << s;
        ASSERT_EQ(Values(copy), before) << "the copy it was made from, after step " << s;
    }
}

// ShrinkInsideARun goes from six 7s to three and then to 7,7,7,0,0: growing again must give zeros,
// not continue the run that was cut. EditEachOverRunsAndSingles turns 1,1,1,2,3,3 into 1,2,2,4,6,3
// and then 2,4,4,8,12,6, so its first range starts and ends inside a run.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedListSteps,
    ::testing::Values(
        StepsCase{"GrowGivesZeros", {5, 6}, {Resize(5)}},
        StepsCase{"ShrinkThenGrowForgetsTheTail", {1, 2, 3, 4}, {Resize(2), Resize(4)}},
        StepsCase{"ShrinkInsideARun", {}, {Resize(6), Fill(0, 6, 7), Resize(3), Resize(5)}},
        StepsCase{"FillAcrossRuns", {1, 2, 3, 4, 5, 6}, {Fill(1, 5, 9)}},
        StepsCase{"FillWholeList", {1, 2, 3}, {Fill(0, 3, 0)}},
        StepsCase{"FillEmptyRange", {1, 2, 3}, {Fill(2, 2, 9)}},
        StepsCase{"SetFirstMiddleLast", {}, {Resize(5), Set(0, 1), Set(2, 3), Set(4, 5)}},
        StepsCase{"SetInsideALongRun", {}, {Resize(1000), Fill(0, 1000, 4), Set(500, 8)}},
        StepsCase{"EditChangesOneEntryOnly", {}, {Resize(4), Fill(0, 4, 3), Add(1, 10)}},
        StepsCase{"EditEachOverRunsAndSingles", {1, 1, 1, 2, 3, 3}, {Double(1, 5), Double(0, 6)}},
        StepsCase{"EditEachStopsWithinARun",
                  {},
                  {Resize(8), Fill(0, 3, 1), Fill(3, 8, 5), DoubleUntil(1, 7, 5)}},
        StepsCase{"EditEachStopsAtTheFirstEntry", {4, 4, 4}, {DoubleUntil(0, 3, 4)}}),
    CaseName());

// Stored one by one, 0x7FFFFFFF four-byte integers would take about 8 GB; as runs, this list needs
// two.
TEST(NumberedList, StatedMillionsCostOnlyTheRunsGiven) {
    List list;
    list.Resize(0x7FFFFFFF);
    list.Fill(0, list.size(), 255);
    list.Set(0x7FFFFFFE, 3);
    EXPECT_EQ(list.size(), 0x7FFFFFFFu);
    EXPECT_EQ(list[0], 255);
    EXPECT_EQ(list[0x40000000], 255);
    EXPECT_EQ(list[0x7FFFFFFE], 3);
    // RunEnd gives the index just past the run that holds its argument. Setting the last entry cut
    // the list there, so the first run ends at 0x7FFFFFFE and the second at the size.
    EXPECT_EQ(list.RunEnd(5), 0x7FFFFFFEu);
    EXPECT_EQ(list.RunEnd(0x7FFFFFFE), 0x7FFFFFFFu);

    std::vector<std::size_t> firsts;
    list.ForEachRun([&](std::size_t first, std::size_t end, int value) {
        firsts.push_back(first);
        // Only the last run ends at the list's size, and it holds the 3.
        EXPECT_EQ(value, end == list.size() ? 3 : 255);
    });
    EXPECT_EQ(firsts, (std::vector<std::size_t>{0, 0x7FFFFFFE}));
}

TEST(NumberedList, EqualityComparesEntriesNotRuns) {
    List cut;
    cut.Resize(4);
    cut.Fill(0, 4, 7);
    cut.Set(2, 7); // the same entries, cut into more runs
    // Parentheses mean four entries of 7; the braces below list the entries themselves.
    EXPECT_EQ(cut, List(4, 7));
    EXPECT_EQ(cut, (List{7, 7, 7, 7}));
    EXPECT_NE(cut, (List{7, 7, 7}));
    EXPECT_NE(cut, (List{7, 7, 8, 7}));
    EXPECT_EQ(List(), List{});
}

TEST(NumberedList, AtRefusesAnIndexPastTheEnd) {
    // With two entries, index 1 is the last one accepted and index 2, the size itself, is the
    // first refused.
    const List list{1, 2};
    EXPECT_EQ(list.at(1), 2);
    EXPECT_THROW(list.at(2), std::out_of_range);
}

struct SizeCase {
    std::string name;
    // Signed and 64 bits wide, so a case can pass a negative count.
    std::int64_t count;
    // The size charged per entry, whatever the list really stores: here a list of int is also
    // measured as 128-byte records.
    std::size_t elementBytes;
    bool refused;
};

class NumberedListSize : public ::testing::TestWithParam<SizeCase> {};

// The limit of dynamic arrays, 2 GB, counted in the given entry size; a
// refused size leaves the list as it was.
TEST_P(NumberedListSize, RefusesWhatAnArrayCouldNotHold) {
    List list{1, 2, 3};
    const SizeCase& c = GetParam();
    if (c.refused) {
        try {
            SizeList(list, c.count, c.elementBytes);
            // Records a failure without throwing, so the check below that the list is unchanged
            // still runs.
            ADD_FAILURE() << "no error";
        } catch (const QuelmoError& e) {
            EXPECT_STREQ(e.what(), "Range check error");
        }
        EXPECT_EQ(list, (List{1, 2, 3}));
    } else {
        SizeList(list, c.count, c.elementBytes);
        EXPECT_EQ(list.size(), std::size_t(c.count));
        // A count of zero leaves no first entry to read; otherwise resizing must have kept it.
        if (c.count > 0) {
            EXPECT_EQ(list[0], 1);
        }
    }
}

// The limit itself is refused: 0x1FFFFFFF * 4 is 2147483644, four bytes under 2 GB, while
// 0x20000000 * 4 is exactly 2147483648. With 128-byte entries the last accepted count is 0xFFFFFF.
INSTANTIATE_TEST_SUITE_P(Cases, NumberedListSize,
                         ::testing::Values(SizeCase{"Negative", -1, 4, true},
                                           SizeCase{"Zero", 0, 4, false},
                                           SizeCase{"JustUnderTwoGB", 0x1FFFFFFF, 4, false},
                                           SizeCase{"TwoGB", 0x20000000, 4, true},
                                           SizeCase{"LevelRecordsUnder", 0xFFFFFF, 128, false},
                                           SizeCase{"LevelRecordsAt", 0x1000000, 128, true}),
                         CaseName());

} // namespace
} // namespace quelmo
