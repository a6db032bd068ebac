// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "check/DefinitionCheck.h"
#include "check/Finding.h"
#include "definitions/Definition.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/IniFile.h"
#include "definitions/Notation.h"

namespace quelmo {

// Collects findings, keeping at most kMaxFindingsPerCode of each code so that
// a definition of a million broken levels gives a readable list.
class FindingList {
  public:
    static constexpr std::int64_t kMaxFindingsPerCode = 100;

    void Add(FindingCode code, std::optional<std::int32_t> level, FindingPlace place,
             std::string message);

    // As Add, but the place and the sentence are made (by calling them) only
    // when the finding is kept: a definition of a million levels makes the
    // same finding a million times.
    template <typename Place, typename Message>
    void AddIfKept(FindingCode code, std::optional<std::int32_t> level, const Place& place,
                   const Message& message) {
        if (Keeps(code))
            Add(code, level, place(), message());
        else
            Add(code, level, FindingPlace{}, std::string());
    }

    // Whether a finding of `code` added now would be kept, so that one that
    // would not need not have its place and sentence made.
    [[nodiscard]] bool Keeps(FindingCode code) const {
        return counts_[std::size_t(code)].kept < kMaxFindingsPerCode;
    }

    // The check's work so far: cells of tables and rooms walked, and bytes
    // of the image marked, which the overall bound caps. Each call is also
    // where a check whose result is no longer wanted stops: it raises
    // CheckStopped once `stop` was requested.
    void Walked(std::int64_t cells) {
        walked_ += cells;
        Poll();
    }
    std::int64_t CellsWalked() const { return walked_; }
    void Poll() const {
        if (stop_.stop_requested())
            throw CheckStopped();
    }
    void SetStopToken(std::stop_token stop) { stop_ = std::move(stop); }

    // How many findings are kept so far.
    std::size_t Size() const { return findings_.size(); }

    // Adds `text` to the sentences of the findings kept since Size() was
    // `mark`.
    void AppendToMessagesSince(std::size_t mark, const std::string& text);

    // The findings kept, in the order they came, then for each code with
    // findings left out (in the order of the codes' names) one more finding
    // that counts them.
    std::vector<Finding> Take();

  private:
    struct Count {
        std::int64_t kept = 0;
        std::int64_t dropped = 0;
    };

    std::vector<Finding> findings_;
    std::array<Count, std::size(kFindingCodes)> counts_{};
    std::int64_t walked_ = 0;
    std::stop_token stop_;
};

// Pieces of text shared by the check's two halves.
std::string DollarHex(std::int64_t value); // "$1F", "-$10"
std::string BlockText(std::int64_t block); // "block $03"
std::string LevelSectionName(std::int64_t level);

// The malformed-value sentence for `value` of the key `name` read by `rule`,
// or nothing when the value reads as it should.
std::optional<std::string> MalformedValueSentence(std::string_view name, std::string_view value,
                                                  const DefinitionKey& rule);

// Adds the findings about the file's sections and keys, in file order.
void CheckKeysAndSections(const MemIniFile& ini, const TSADataFileStr& def, FindingList& out);

// Adds the findings about positions written as cpu: or label: that do not
// resolve, and about the labels files' skipped lines.
void CheckPositions(const MemIniFile& ini, const TSADataFileStr& def, const QString& directory,
                    const RomImage& rom, FindingList& out);

} // namespace quelmo
