// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "definitions/Error.h"

namespace quelmo {

// A list of size() entries numbered from 0 that behaves like a vector but
// stores runs of equal entries. A definition may state millions of entries
// and give only a few; the list then costs as much as the entries given, not
// as much as the count stated. Reads and writes give exactly what a vector
// would after the same operations.
//
// Copies share their runs until one of them changes (a definition of half a
// million levels is copied for each check), and a change that leaves every
// entry as it was changes nothing, so that lists read alike stay shared.
// As with a vector, one list may be read from several threads, or changed
// from one; copies may be changed and read from different threads.
template <typename T> class NumberedList {
  public:
    using value_type = T;

    NumberedList() = default;

    // The given entries in order, one run each.
    NumberedList(std::initializer_list<T> values) {
        for (const T& value : values)
            Runs_().emplace_hint(Runs_().end(), size_++, value);
    }

    // `size` entries, all equal to `value`.
    explicit NumberedList(std::size_t size, const T& value = T{}) : size_(size) {
        if (size_ > 0)
            Runs_().emplace(0, value);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Entry i; i must be below size().
    const T& operator[](std::size_t i) const { return RunOf(i)->second; }

    // Entry i; raises std::out_of_range when i is not below size().
    const T& at(std::size_t i) const {
        if (i >= size_)
            throw std::out_of_range("NumberedList::at");
        return (*this)[i];
    }

    // One past the last index of the run that holds entry i: every entry in
    // [i, RunEnd(i)) equals entry i. i must be below size(). Lets a reader step
    // over a long run of equal entries at once.
    std::size_t RunEnd(std::size_t i) const {
        const auto next = std::next(RunOf(i));
        return next == Read().end() ? size_ : next->first;
    }

    // As vector::resize: entries from `count` on are dropped, new entries are
    // T{}. Costs nothing per entry.
    void Resize(std::size_t count) {
        if (count < size_) {
            Runs& runs = Runs_();
            runs.erase(runs.lower_bound(count), runs.end());
        } else if (count > size_) {
            Runs& runs = Runs_();
            runs.emplace_hint(runs.end(), size_, T{});
        }
        size_ = count;
    }

    // Sets the entries [from, to) to `value`; to must not exceed size().
    void Fill(std::size_t from, std::size_t to, const T& value) {
        if (from >= to)
            return;
        if (const auto run = RunOf(from); run->second == value && RunEnd(from) >= to)
            return; // nothing changes, and the runs stay shared
        Runs& runs = Runs_();
        auto first = SplitAt(from);
        if (to < size_)
            SplitAt(to);
        first->second = value;
        runs.erase(std::next(first), runs.lower_bound(to));
        // Runs next to an equal one are joined, so that entries set one by
        // one to equal values cost one run.
        if (const auto next = std::next(first); next != runs.end() && next->second == value)
            runs.erase(next);
        if (first != runs.begin() && std::prev(first)->second == value)
            runs.erase(first);
    }

    // Sets entry i (below size()) to `value`.
    void Set(std::size_t i, const T& value) { Fill(i, i + 1, value); }

    // Entry i (below size()) alone, to be changed in place. The reference
    // holds until the list is next changed.
    T& Edit(std::size_t i) {
        if (i + 1 < size_)
            SplitAt(i + 1);
        return SplitAt(i)->second;
    }

    // Changes every entry in [from, to) (to at most size()) as `edit` changes
    // one entry. `edit` runs once per run of equal entries, so it must change
    // equal entries alike. If it raises, the entries before the one it was
    // changing are changed, that entry keeps what `edit` left in it, and the
    // later ones are as they were.
    template <typename Change> void EditEach(std::size_t from, std::size_t to, Change&& edit) {
        if (from >= to)
            return;
        if (to < size_)
            SplitAt(to);
        for (auto run = SplitAt(from); run != Runs_().end() && run->first < to; ++run) {
            T changed = run->second;
            try {
                edit(changed);
            } catch (...) {
                Edit(run->first) = std::move(changed);
                throw;
            }
            run->second = std::move(changed);
        }
    }

    // Calls visit(first, end, value) for each run, in increasing order; the
    // entries [first, end) all equal `value`.
    template <typename Visit> void ForEachRun(Visit&& visit) const {
        const Runs& runs = Read();
        for (auto run = runs.begin(); run != runs.end(); ++run) {
            const auto next = std::next(run);
            visit(run->first, next == runs.end() ? size_ : next->first, run->second);
        }
    }

    // Equal when both have the same size and the same entry at every index,
    // however their runs are cut.
    bool operator==(const NumberedList& other) const {
        if (size_ != other.size_)
            return false;
        if (runs_ == other.runs_)
            return true;
        const Runs& mine = Read();
        const Runs& theirs = other.Read();
        auto a = mine.begin();
        auto b = theirs.begin();
        while (a != mine.end() && b != theirs.end()) {
            if (!(a->second == b->second))
                return false;
            const auto nextA = std::next(a);
            const auto nextB = std::next(b);
            const std::size_t endA = nextA == mine.end() ? size_ : nextA->first;
            const std::size_t endB = nextB == theirs.end() ? other.size_ : nextB->first;
            if (endA <= endB)
                a = nextA;
            if (endB <= endA)
                b = nextB;
        }
        return true;
    }

  private:
    using Runs = std::map<std::size_t, T>;

    const Runs& Read() const {
        static const Runs none;
        return runs_ ? *runs_ : none;
    }

    // The runs, this list's own: copied first while another list shares them.
    Runs& Runs_() {
        if (!runs_) {
            runs_ = std::make_shared<Runs>();
        } else if (runs_.use_count() > 1) {
            runs_ = std::make_shared<Runs>(*runs_);
        } else {
            // The other owners' reads came before their release of the runs.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *runs_;
    }

    typename Runs::const_iterator RunOf(std::size_t i) const {
        return std::prev(Read().upper_bound(i));
    }

    // Makes a run start at i (below size()) and returns it.
    typename Runs::iterator SplitAt(std::size_t i) {
        Runs& runs = Runs_();
        auto run = std::prev(runs.upper_bound(i));
        if (run->first == i)
            return run;
        return runs.emplace_hint(std::next(run), i, run->second);
    }

    std::size_t size_ = 0;
    // Start of each run -> its entry; a run lasts until the next start. Null
    // for a list without entries.
    std::shared_ptr<Runs> runs_;
};

// Sizes `list` to `count` entries under the limit that holds for dynamic
// arrays: a negative count, or count * elementBytes of 2 GB or more, raises
// "Range check error" and leaves the list as it was. `elementBytes` is the
// size the limit counts per entry.
template <typename T>
void SizeList(NumberedList<T>& list, std::int64_t count, std::size_t elementBytes = sizeof(T)) {
    if (count < 0 || static_cast<std::uint64_t>(count) * elementBytes >= kMaxArrayBytes)
        RaiseRangeCheckError();
    list.Resize(static_cast<std::size_t>(count));
}

} // namespace quelmo
