// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdlib>

#include "check/CheckSupport.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "definitions/TextIndex.h"

namespace quelmo {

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
// or ManualBlockN. Why a key is not read is said only when `say` is set.
Verdict JudgeNumbered(const DefinitionKey& row, std::int64_t n, std::string_view name,
                      const TableFacts& t, bool say) {
    const std::string key = say ? std::string(name) : std::string();
    if (row.countKey == key::NumberOfBlocksToLoad.name) {
        if (!t.manual)
            return {nullptr, say ? key + " is not read while ManuallySpecifyBlockLocations is "
                                         "off."
                                 : std::string()};
        if (n >= t.blocks)
            return {
                nullptr,
                !say ? std::string()
                     : key + " is not read: NumberOfBlocksToLoad is " + std::to_string(t.blocks) +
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
            return {nullptr, say ? key + " is not read: PatternTableLocation gives the one "
                                         "piece."
                                 : std::string()};
        return {nullptr, say ? key + " is not read: without NumberOfPatternTableLocations one "
                                     "piece is read, from PatternTableLocation."
                             : std::string()};
    }
    if (n < 1 || n > t.pieces)
        return {nullptr, say ? key + " is not read: NumberOfPatternTableLocations is " +
                                   DollarHex(t.pieces) + " (hexadecimal), so " +
                                   PieceRange(t.pieces) + " read."
                             : std::string()};
    return {&row, {}};
}

// A key of the table, read in `place` (the one table's [General], or a level
// section); nothing when it is no such key.
std::optional<Verdict> JudgeTableKey(std::string_view key, KeyPlace place, const TableFacts& t,
                                     bool say) {
    const auto found = FindDefinitionKey(key, place);
    if (!found)
        return std::nullopt;
    if (found->key->Numbered())
        return JudgeNumbered(*found->key, found->number, key, t, say);
    if (found->key == &key::PatternTableLocation && t.pieces != 0)
        return Verdict{nullptr, say ? std::string(key) +
                                          " is not read when NumberOfPatternTableLocations is set; "
                                          "the pieces come from PatternTableLocation1 onwards."
                                    : std::string()};
    return Verdict{found->key, {}};
}

Verdict JudgeGeneralKey(std::string_view key, const TSADataFileStr& def, const TableFacts& t,
                        bool say) {
    auto notReadWithLevels = [&]() -> Verdict {
        if (!say)
            return {};
        return {nullptr,
                std::string(key) +
                    (def.NumberOfLevels > 0
                         ? " in [General] is not read when NumberOfLevels is above 0; each "
                           "[LevelN] section gives its own."
                         : " is not read while NumberOfLevels is below 0.")};
    };
    if (const DefinitionKey* row = Known(key, KeyPlace::General)) {
        // [General]'s block count is the one table's only: levels count their own.
        if (row->sections == KeySections::GeneralAndLevel && def.NumberOfLevels != 0)
            return notReadWithLevels();
        return {row, {}};
    }
    if (const auto table = JudgeTableKey(key, KeyPlace::OneTable, t, say)) {
        if (def.NumberOfLevels == 0)
            return *table;
        return notReadWithLevels();
    }
    if (Known(key, KeyPlace::Level))
        return {nullptr,
                say ? std::string(key) + " is read only in [LevelN] sections." : std::string()};
    return {};
}

Verdict JudgeLevelKey(std::string_view key, const TableFacts& t, bool say) {
    if (const auto verdict = JudgeTableKey(key, KeyPlace::Level, t, say))
        return *verdict;
    if (Known(key, KeyPlace::General))
        return {nullptr,
                say ? std::string(key) + " is read only in [General], and holds for every level."
                    : std::string()};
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

std::string Quoted(std::string_view value) {
    return "'" + std::string(value) + "'";
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A hexadecimal value as it is written elsewhere ($2B51, 0x2B51, 2B51h,
// $ 2B51) as the key takes it (2B51); nothing when the marks
// taken off leave no hexadecimal number.
std::optional<std::string> WithoutHexMarks(std::string_view value) {
    std::string_view digits = TrimControl(value);
    if (!digits.empty() && digits.front() == '$')
        digits.remove_prefix(1);
    else if (digits.size() > 2 && digits[0] == '0' && LowerAscii(digits[1]) == 'x')
        digits.remove_prefix(2);
    else if (!digits.empty() && LowerAscii(digits.back()) == 'h')
        digits.remove_suffix(1);
    if (digits.size() == TrimControl(value).size())
        return std::nullopt;
    digits = TrimControl(digits);
    if (!ParseHexValue(digits))
        return std::nullopt;
    return std::string(digits);
}

// A malformed-value sentence, or nothing when the value reads as it should.
std::optional<std::string> ValueProblem(std::string_view name, std::string_view value,
                                        const DefinitionKey& rule) {
    const std::string key(name);
    // What an integer or a switch falls back to when malformed.
    const std::int32_t fallback = ParseIntegerValue(rule.defaultText).value_or(0);
    // CPU addresses and labels are judged with the ROM (CheckPositions).
    if (rule.position && IsPositionNotation(value))
        return std::nullopt;
    switch (rule.notation) {
    case KeyNotation::Text:
        return std::nullopt;
    case KeyNotation::Hex: {
        if (ParseHexValue(value))
            return std::nullopt;
        if (const auto mended = WithoutHexMarks(value))
            return key + " is " + Quoted(value) + ": write " + *mended + ": " +
                   (EndsWith(name, "Location") ? std::string("positions are")
                                               : std::string(name) + " is") +
                   " hexadecimal without a prefix. The definition cannot be loaded.";
        return key + " is " + Quoted(value) +
               ", which is not hexadecimal: write 1 to 8 hex digits and nothing else, "
               "such as 0F or 8010 (no $, 0x or h). The definition cannot be loaded.";
    }
    case KeyNotation::Integer:
        if (ParseIntegerValue(value))
            return std::nullopt;
        return key + " is " + Quoted(value) + ", which is not an integer, so the default " +
               std::to_string(fallback) +
               " is used: write decimal, such as 64, or hexadecimal after $ or 0x, such as $40.";
    case KeyNotation::Choice:
        if (ChoiceIndex(rule, value))
            return std::nullopt;
        return key + " is " + Quoted(value) + ", but it must be " + ChoiceList(rule) +
               ". The definition cannot be loaded.";
    case KeyNotation::Switch:
        if (ParseIntegerValue(value))
            return std::nullopt;
        return key + " is " + Quoted(value) + ", which is not a number, so the default " +
               std::to_string(fallback) + " (" + (fallback ? "on" : "off") +
               ") is used: write 1 for on or 0 for off.";
    }
    return std::nullopt;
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

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// For each section, the index of the next later section of the same name
// (which hides it from the reader), or kNone when it is the one that counts.
// A walk from the end keeps the nearest later section of each name.
std::vector<std::uint32_t> NextOfSameName(const MemIniFile& ini) {
    const auto count = std::uint32_t(ini.SectionCount());
    auto nameOf = [&ini](std::uint32_t i) { return ini.SectionNameAt(i); };
    LastIndexByText later;
    std::vector<std::uint32_t> next(count, kNone);
    for (std::uint32_t i = count; i-- > 0;) {
        if (const auto found = later.Find(nameOf(i), nameOf))
            next[i] = *found;
        later.Put(i, nameOf);
    }
    return next;
}

template <typename Table>
TableFacts FactsOf(const Table& table, const MemIniFile& ini, const IniSectionView& section,
                   std::int64_t blocks) {
    TableFacts facts;
    facts.pieces = table.NumberOfPatternTableLocations;
    facts.manual = table.ManuallySpecifyBlockLocations;
    facts.blocks = blocks;
    if (facts.pieces == 0) {
        // The reader falls back to PatternTableLocation1 when the bare key gives 0.
        std::int32_t bare = 0;
        for (std::size_t e = section.firstEntry; e < section.endEntry; ++e) {
            const IniEntryView entry = ini.EntryAt(e);
            if (SameTextIgnoringCase(entry.key, key::PatternTableLocation.name)) {
                const auto parsed = ParseIntegerValue("$" + std::string(entry.value));
                bare = parsed.value_or(-1);
            }
        }
        facts.singleFromFirst = bare == 0;
    }
    return facts;
}

// The entries of one section that counts. `judge(key, say)` gives the
// reader's verdict on a key, with the reason it is not read when `say`.
template <typename Judge>
void CheckEntries(const MemIniFile& ini, const IniSectionView& section,
                  std::optional<std::int32_t> level, const Judge& judge, bool levelSection,
                  FindingList& out) {
    // The last entry of a key is the one that counts.
    LastIndexByText last;
    auto keyOf = [&ini](std::uint32_t e) { return ini.EntryKeyAt(e); };
    for (std::size_t e = section.firstEntry; e < section.endEntry; ++e)
        last.Put(std::uint32_t(e), keyOf);

    // Findings past the cap of their code are only counted, so their place
    // and sentence are not made.
    auto add = [&](FindingCode code, const IniEntryView& entry, const auto& message) {
        if (!out.Keeps(code)) {
            out.Add(code, level, FindingPlace{}, std::string());
            return;
        }
        out.Add(code, level,
                FindingPlace{std::string(section.name), std::string(entry.key), entry.line,
                             std::nullopt},
                message());
    };
    for (std::size_t e = section.firstEntry; e < section.endEntry; ++e) {
        const IniEntryView entry = ini.EntryAt(e);
        if (const std::uint32_t counting = *last.Find(entry.key, keyOf); counting != e) {
            add(FindingCode::UnknownKey, entry, [&] {
                const std::string key(entry.key);
                const int countingLine = ini.EntryAt(counting).line;
                return key + " is not read: the later " + key +
                       (countingLine > 0 ? " at line " + std::to_string(countingLine)
                                         : std::string(" in this section")) +
                       " counts.";
            });
            continue;
        }
        const bool say = out.Keeps(FindingCode::UnknownKey);
        const Verdict verdict = judge(entry.key, say);
        if (!verdict.read) {
            add(FindingCode::UnknownKey, entry, [&] {
                std::string message = verdict.notRead;
                if (message.empty()) {
                    message = std::string(entry.key) + " is not a key Quelmo reads in " +
                              (levelSection ? "a level section" : std::string("[General]"));
                    const auto nearest = Nearest(entry.key, KnownKeys(levelSection, false),
                                                 KnownKeys(levelSection, true));
                    message += nearest ? "; did you mean " + *nearest + "?" : std::string(".");
                }
                return message;
            });
            continue;
        }
        if (!levelSection && !entry.value.empty() && verdict.read->unused) {
            add(FindingCode::NoEffect, entry, [&] { return NoEffect(*verdict.read); });
            continue;
        }
        if (auto problem = ValueProblem(entry.key, entry.value, *verdict.read))
            add(FindingCode::MalformedValue, entry, [&] { return std::move(*problem); });
    }
}

} // namespace

std::optional<std::string> MalformedValueSentence(std::string_view name, std::string_view value,
                                                  const DefinitionKey& rule) {
    return ValueProblem(name, value, rule);
}

void CheckKeysAndSections(const MemIniFile& ini, const TSADataFileStr& def, FindingList& out) {
    const std::vector<std::uint32_t> next = NextOfSameName(ini);
    for (std::size_t i = 0; i < ini.SectionCount(); ++i) {
        out.Poll();
        const IniSectionView section = ini.SectionAt(i);
        auto place = [&] {
            return FindingPlace{std::string(section.name), {}, section.line, std::nullopt};
        };
        auto add = [&](const auto& message) {
            out.AddIfKept(FindingCode::UnknownSection, std::nullopt, place, message);
        };
        const auto levelNumber = NumberAfter(kLevelSectionPrefix, section.name);
        const bool isGeneral = SameTextIgnoringCase(section.name, kGeneralSection);
        const bool isLevel = levelNumber && *levelNumber < def.NumberOfLevels;
        if ((isGeneral || isLevel) && next[i] != kNone) {
            // A later section of the same name hides this one from the reader.
            add([&] {
                const IniSectionView later = ini.SectionAt(next[i]);
                return "[" + std::string(section.name) + "] is not read: a later [" +
                       std::string(later.name) + "]" +
                       (later.line > 0 ? " at line " + std::to_string(later.line) : std::string()) +
                       " replaces it.";
            });
            continue;
        }
        if (isGeneral) {
            const TableFacts facts = FactsOf(def, ini, section, def.NumberOfBlocksToLoad);
            CheckEntries(
                ini, section, std::nullopt,
                [&](std::string_view key, bool say) {
                    return JudgeGeneralKey(key, def, facts, say);
                },
                false, out);
            continue;
        }
        if (isLevel) {
            const auto n = std::int32_t(*levelNumber);
            const LevelsStr* level = CurrentLevelOf(def, n);
            if (!level)
                continue;
            const TableFacts facts = FactsOf(*level, ini, section, level->NumberOfBlocksToLoad);
            CheckEntries(
                ini, section, n,
                [&](std::string_view key, bool say) { return JudgeLevelKey(key, facts, say); },
                true, out);
            continue;
        }
        add([&] {
            const std::string name(section.name);
            std::string message;
            if (levelNumber) {
                message =
                    "[" + name + "] is not read: NumberOfLevels is " +
                    std::to_string(def.NumberOfLevels) +
                    (def.NumberOfLevels > 1
                         ? ", so " +
                               Span("[Level0]",
                                    "[" + LevelSectionName(def.NumberOfLevels - 1) + "]",
                                    def.NumberOfLevels == 2) +
                               " are read."
                     : def.NumberOfLevels == 1 ? ", so only [Level0] is read."
                                               : ", so the one table is read from [General].");
            } else {
                message = "[" + name + "] is not a section Quelmo reads";
                const auto nearest = Nearest(name, {kGeneralSection}, {kLevelSectionPrefix});
                message += nearest ? "; did you mean [" + *nearest + "]?" : std::string(".");
            }
            return message;
        });
    }
}

} // namespace quelmo
