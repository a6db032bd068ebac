// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/Finding.h"
#include "definitions/Definition.h"
#include "definitions/IniFile.h"
#include "definitions/Notation.h"

namespace quelmo {

// Collects findings, keeping at most kMaxFindingsPerCode of each code so that
// a definition of a million broken levels gives a readable list.
class FindingList {
  public:
    static constexpr std::int64_t kMaxFindingsPerCode = 100;

    void Add(Severity severity, const char* code, std::optional<std::int32_t> level,
             FindingPlace place, std::string message);

    // As Add, but the place and the sentence are made (by calling them) only
    // when the finding is kept: a definition of a million levels makes the
    // same finding a million times.
    template <typename Place, typename Message>
    void AddIfKept(Severity severity, const char* code, std::optional<std::int32_t> level,
                   const Place& place, const Message& message) {
        if (Keeps(code))
            Add(severity, code, level, place(), message());
        else
            Add(severity, code, level, FindingPlace{}, std::string());
    }

    // Whether a finding of `code` added now would be kept, so that one that
    // would not need not have its place and sentence made.
    [[nodiscard]] bool Keeps(std::string_view code) const;

    // How many findings are kept so far.
    std::size_t Size() const { return findings_.size(); }

    // Adds `text` to the sentences of the findings kept since Size() was
    // `mark`.
    void AppendToMessagesSince(std::size_t mark, const std::string& text);

    // The findings kept, in the order they came, then for each code with
    // findings left out one more finding that counts them.
    std::vector<Finding> Take();

  private:
    struct Count {
        std::int64_t kept = 0;
        std::int64_t dropped = 0;
        Severity severity = Severity::Warning;
    };
    Count& CountOf(const char* code);

    std::vector<Finding> findings_;
    std::map<std::string, Count, std::less<>> counts_; // nodes stay put, so lastCount_ holds
    const char* lastCode_ = nullptr;                    // the code of the last Add
    Count* lastCount_ = nullptr;
};

// Pieces of text shared by the check's two halves.
std::string DollarHex(std::int64_t value); // "$1F", "-$10"
std::string BlockText(std::int64_t block); // "block $03"
std::string LevelSectionName(std::int64_t level);

// Adds the findings about the file's sections and keys, in file order.
void CheckKeysAndSections(const MemIniFile& ini, const TSADataFileStr& def, FindingList& out);

} // namespace quelmo
