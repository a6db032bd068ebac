// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>

#include "check/CheckSupport.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "ReferenceKeyCheck.h"

// The check of sections and keys as it was before it was made to scale: each
// section looked through every later one. Kept only so that tests can show
// the faster check finds the same, in the same order, with the same texts.
namespace quelmo::reference {

namespace {

// --- What the reader reads ------------------------------------------------------

// The row of the key of that name (plain or numbered) read in `place`, or
// nullptr.
const DefinitionKey* Known(std::string_view name, KeyPlace place) {
    const auto found = FindDefinitionKey(name, place);
    return found ? found->key : nullptr;
}

// The facts of one table that decide which of its keys are read.
struct TableFacts {
    std::int64_t pieces = 0;      // NumberOfPatternTableLocations
    bool singleFromFirst = false; // no count, and PatternTableLocation gives 0
    bool manual = false;
    std::int64_t blocks = 0; // NumberOfBlocksToLoad
};

// What one entry of a read section is to the reader.
struct Verdict {
    const DefinitionKey* read = nullptr; // the key is read, as this row says
    std::string notRead;                 // otherwise, why not (empty: no such key at all)
};

// "a to b", or "a and b" when b follows a.
std::string Span(const std::string& first, const std::string& last, bool adjacent) {
    return first + (adjacent ? " and " : " to ") + last;
}

std::string PieceRange(std::int64_t pieces) {
    return pieces == 1 ? std::string("piece 1 is")
                       : "pieces " + Span("1", std::to_string(pieces), pieces == 2) + " are";
}

// A numbered key of a table: PatternTableLocationN, PatternTableNumberOfTilesN
// or ManualBlockN.
Verdict JudgeNumbered(const DefinitionKey& row, std::int64_t n, const std::string& key,
                      const TableFacts& t) {
    if (row.countKey == key::NumberOfBlocksToLoad.name) {
        if (!t.manual)
            return {nullptr, key + " is not read while ManuallySpecifyBlockLocations is "
                                   "off."};
        if (n >= t.blocks)
            return {nullptr,
                    key + " is not read: NumberOfBlocksToLoad is " + std::to_string(t.blocks) +
                        (t.blocks == 1  ? ", so only ManualBlock0 is read."
                         : t.blocks > 1 ? ", so " +
                                              Span("ManualBlock0",
                                                   "ManualBlock" + std::to_string(t.blocks - 1),
                                                   t.blocks == 2) +
                                              " are read."
                                        : ", so no ManualBlock is read.")};
        return {&row, {}};
    }
    const bool tileCount = &row != &key::PatternTableLocationN;
    if (t.pieces == 0) {
        // Without a count one piece is read: PatternTableLocation, or
        // PatternTableLocation1 when that gives 0, and PatternTableNumberOfTiles1.
        if (n == 1 && (tileCount || t.singleFromFirst))
            return {&row, {}};
        if (n == 1)
            return {nullptr, key + " is not read: PatternTableLocation gives the one "
                                   "piece."};
        return {nullptr, key + " is not read: without NumberOfPatternTableLocations one "
                               "piece is read, from PatternTableLocation."};
    }
    if (n < 1 || n > t.pieces)
        return {nullptr, key + " is not read: NumberOfPatternTableLocations is " +
                             DollarHex(t.pieces) + " (hexadecimal), so " + PieceRange(t.pieces) +
                             " read."};
    return {&row, {}};
}

// A key of the table, read in `place` (the one table's [General], or a level
// section); nothing when it is no such key.
std::optional<Verdict> JudgeTableKey(const std::string& key, KeyPlace place, const TableFacts& t) {
    const auto found = FindDefinitionKey(key, place);
    if (!found)
        return std::nullopt;
    if (found->key->Numbered())
        return JudgeNumbered(*found->key, found->number, key, t);
    if (found->key == &key::PatternTableLocation && t.pieces != 0)
        return Verdict{nullptr, key + " is not read when NumberOfPatternTableLocations is set; "
                                      "the pieces come from PatternTableLocation1 onwards."};
    return Verdict{found->key, {}};
}

Verdict JudgeGeneralKey(const std::string& key, const TSADataFileStr& def, const TableFacts& t) {
    const DefinitionKey* row = Known(key, KeyPlace::General);
    if (row && !(row->sections == KeySections::GeneralAndLevel && def.NumberOfLevels != 0))
        return {row, {}};
    const auto table = JudgeTableKey(key, KeyPlace::OneTable, t);
    if (row || table) {
        if (!row && def.NumberOfLevels == 0)
            return *table;
        return {nullptr,
                key + (def.NumberOfLevels > 0
                           ? " in [General] is not read when NumberOfLevels is above 0; each "
                             "[LevelN] section gives its own."
                           : " is not read while NumberOfLevels is below 0.")};
    }
    if (Known(key, KeyPlace::Level))
        return {nullptr, key + " is read only in [LevelN] sections."};
    return {};
}

Verdict JudgeLevelKey(const std::string& key, const TableFacts& t) {
    if (const auto verdict = JudgeTableKey(key, KeyPlace::Level, t))
        return *verdict;
    if (Known(key, KeyPlace::General))
        return {nullptr, key + " is read only in [General], and holds for every level."};
    return {};
}

// --- Suggestions ------------------------------------------------------------------

// Edits (insert, delete, replace) from a to b, ignoring letter case; stops
// counting above `limit`.
int EditDistance(std::string_view name, std::string_view candidate, int limit) {
    const std::string a = AsciiLowerCase(name);
    const std::string b = AsciiLowerCase(candidate);
    if (std::abs(int(a.size()) - int(b.size())) > limit)
        return limit + 1;
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The digits at the end of a name, as a number written the reader's way.
std::string TrailingNumber(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    std::string digits(name.substr(start));
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return digits;
}

// The nearest of the candidates within two edits, or nothing. Numbered names
// are tried with the name's own trailing number.
std::optional<std::string> Nearest(std::string_view name,
                                   const std::vector<std::string_view>& plain,
                                   const std::vector<std::string_view>& numberedPrefixes) {
    const std::string number = TrailingNumber(name);
    std::vector<std::string> candidates(plain.begin(), plain.end());
    for (std::string_view prefix : numberedPrefixes)
        candidates.push_back(std::string(prefix) + (number.empty() ? "1" : number));
    std::optional<std::string> best;
    int bestDistance = 3;
    for (const std::string& candidate : candidates) {
        const int distance = EditDistance(name, candidate, 2);
        if (distance > 0 && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// The keys read in [General] (levelSection false) or a level section, in
// the key table's order: plain keys, or the names of numbered ones.
std::vector<std::string_view> KnownKeys(bool levelSection, bool numbered) {
    std::vector<std::string_view> keys;
    for (const DefinitionKey* key : kDefinitionKeys) {
        const bool readThere = levelSection ? ReadIn(key->sections, KeyPlace::Level)
                                            : ReadIn(key->sections, KeyPlace::General) ||
                                                  ReadIn(key->sections, KeyPlace::OneTable);
        if (readThere && key->Numbered() == numbered &&
            std::find(keys.begin(), keys.end(), key->name) == keys.end())
            keys.push_back(key->name);
    }
    return keys;
}

// --- Values -------------------------------------------------------------------

// The value sentences are the check's own: only the walk is the reference's.
std::optional<std::string> ValueProblem(const std::string& key, const std::string& value,
                                        const DefinitionKey& rule) {
    return MalformedValueSentence(key, value, rule);
}

// What to say of a key whose value nothing uses.
std::string NoEffect(const DefinitionKey& key) {
    if (&key == &key::LoadColumnsFirst)
        return "LoadColumnsFirst is not read by Quelmo and changes nothing; to walk each "
               "block's cells column by column, write CellOrder=Columns.";
    if (&key == &key::Format)
        return "Format is kept in the file, but nothing in Quelmo reads it.";
    return std::string(key.name) + " is not read by Quelmo and changes nothing.";
}

// --- Sections -------------------------------------------------------------------

// One section of the file as written, with its entries when it is the one
// of its name that counts.
struct SectionView {
    std::string name;
    int line = 0;
    std::vector<IniEntry> entries;
};

std::vector<SectionView> SectionsOf(const MemIniFile& ini) {
    std::vector<SectionView> sections;
    const std::vector<IniSection> all = ini.Sections();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SectionView view{all[i].name, all[i].line, {}};
        const bool counts = std::none_of(
            all.begin() + std::ptrdiff_t(i) + 1, all.end(),
            [&](const IniSection& later) { return SameTextIgnoringCase(later.name, all[i].name); });
        if (counts)
            view.entries = ini.Entries(all[i].name);
        sections.push_back(std::move(view));
    }
    return sections;
}

template <typename Table>
TableFacts FactsOf(const Table& table, const SectionView& section, std::int64_t blocks) {
    TableFacts facts;
    facts.pieces = table.NumberOfPatternTableLocations;
    facts.manual = table.ManuallySpecifyBlockLocations;
    facts.blocks = blocks;
    if (facts.pieces == 0) {
        // The reader falls back to PatternTableLocation1 when the bare key gives 0.
        std::int32_t bare = 0;
        for (const IniEntry& entry : section.entries) {
            if (SameTextIgnoringCase(entry.key, key::PatternTableLocation.name)) {
                const auto parsed = ParseIntegerValue("$" + entry.value);
                bare = parsed.value_or(-1);
            }
        }
        facts.singleFromFirst = bare == 0;
    }
    return facts;
}

void CheckEntries(const SectionView& section, std::optional<std::int32_t> level,
                  const std::function<Verdict(const std::string&)>& judge, bool levelSection,
                  FindingList& out) {
    // The last entry of a key is the one that counts.
    std::unordered_map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < section.entries.size(); ++i)
        last[AsciiLowerCase(section.entries[i].key)] = i;

    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const auto& [key, value, line] = section.entries[i];
        FindingPlace place{section.name, key, line, std::nullopt};
        if (const std::size_t counting = last[AsciiLowerCase(key)]; counting != i) {
            const int countingLine = section.entries[counting].line;
            out.Add(FindingCode::UnknownKey, level, place,
                    key + " is not read: the later " + key +
                        (countingLine > 0 ? " at line " + std::to_string(countingLine)
                                          : std::string(" in this section")) +
                        " counts.");
            continue;
        }
        const Verdict verdict = judge(key);
        if (!verdict.read) {
            std::string message = verdict.notRead;
            if (message.empty()) {
                message = key + " is not a key Quelmo reads in " +
                          (levelSection ? "a level section" : std::string("[General]"));
                const auto nearest =
                    Nearest(key, KnownKeys(levelSection, false), KnownKeys(levelSection, true));
                message += nearest ? "; did you mean " + *nearest + "?" : std::string(".");
            }
            out.Add(FindingCode::UnknownKey, level, place, message);
            continue;
        }
        if (!levelSection && !value.empty() && verdict.read->unused) {
            out.Add(FindingCode::NoEffect, level, place, NoEffect(*verdict.read));
            continue;
        }
        if (const auto problem = ValueProblem(key, value, *verdict.read))
            out.Add(FindingCode::MalformedValue, level, place, *problem);
    }
}

} // namespace

void CheckKeysAndSections(const MemIniFile& ini, const TSADataFileStr& def, FindingList& out) {
    const std::vector<SectionView> sections = SectionsOf(ini);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionView& section = sections[i];
        FindingPlace place{section.name, {}, section.line, std::nullopt};
        // A later section of the same name hides this one from the reader.
        const auto later = std::find_if(
            sections.begin() + std::ptrdiff_t(i) + 1, sections.end(),
            [&](const SectionView& s) { return SameTextIgnoringCase(s.name, section.name); });
        const auto levelNumber = NumberAfter(kLevelSectionPrefix, section.name);
        const bool isGeneral = SameTextIgnoringCase(section.name, kGeneralSection);
        const bool isLevel = levelNumber && *levelNumber < def.NumberOfLevels;
        if ((isGeneral || isLevel) && later != sections.end()) {
            out.Add(
                FindingCode::UnknownSection, std::nullopt, place,
                "[" + section.name + "] is not read: a later [" + later->name + "]" +
                    (later->line > 0 ? " at line " + std::to_string(later->line) : std::string()) +
                    " replaces it.");
            continue;
        }
        if (isGeneral) {
            const TableFacts facts = FactsOf(def, section, def.NumberOfBlocksToLoad);
            CheckEntries(
                section, std::nullopt,
                [&](const std::string& key) { return JudgeGeneralKey(key, def, facts); }, false,
                out);
            continue;
        }
        if (isLevel) {
            const auto n = std::int32_t(*levelNumber);
            const LevelsStr* level = CurrentLevelOf(def, n);
            if (!level)
                continue;
            const TableFacts facts = FactsOf(*level, section, level->NumberOfBlocksToLoad);
            CheckEntries(
                section, n, [&](const std::string& key) { return JudgeLevelKey(key, facts); }, true,
                out);
            continue;
        }
        std::string message;
        if (levelNumber) {
            message =
                "[" + section.name + "] is not read: NumberOfLevels is " +
                std::to_string(def.NumberOfLevels) +
                (def.NumberOfLevels > 1
                     ? ", so " +
                           Span("[Level0]", "[" + LevelSectionName(def.NumberOfLevels - 1) + "]",
                                def.NumberOfLevels == 2) +
                           " are read."
                 : def.NumberOfLevels == 1 ? ", so only [Level0] is read."
                                           : ", so the one table is read from [General].");
        } else {
            message = "[" + section.name + "] is not a section Quelmo reads";
            const auto nearest = Nearest(section.name, {kGeneralSection}, {kLevelSectionPrefix});
            message += nearest ? "; did you mean [" + *nearest + "]?" : std::string(".");
        }
        out.Add(FindingCode::UnknownSection, std::nullopt, place, message);
    }
}

} // namespace quelmo::reference
