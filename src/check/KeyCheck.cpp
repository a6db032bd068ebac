#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>
#include <unordered_map>

#include "check/CheckSupport.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"

namespace quelmo {

namespace {

// --- What the reader reads ------------------------------------------------------

enum class Notation { Text, Hex, Integer, Bool, CellOrder };

// A key as the reader takes it: its notation and, for integer and Boolean
// keys, the default a malformed value falls back to.
struct KeyRule {
    Notation notation = Notation::Text;
    std::int32_t fallback = 0;
};

struct NamedRule {
    std::string_view key;
    KeyRule rule;
};

// Read from [General] whatever the mode.
constexpr NamedRule kGeneralKeys[] = {
    {"GameName", {Notation::Text}},
    {"Format", {Notation::Text}},
    {"TSADataHeight", {Notation::Integer, 1}},
    {"TSADataWidth", {Notation::Integer, 1}},
    {"SkipBytesBeforeTSA", {Notation::Integer, 0}},
    {"SkipBytesAfterTSA", {Notation::Integer, 0}},
    {"SkipBytesBetweenEachTSAByte", {Notation::Integer, 0}},
    {"TSABlockSizeMultiplier", {Notation::Integer, 2}},
    {"PaletteByte1", {Notation::Hex}},
    {"PaletteByte2", {Notation::Hex}},
    {"PaletteByte3", {Notation::Hex}},
    {"PaletteByte4", {Notation::Hex}},
    {"LoadColumnsFirst", {Notation::Bool, 0}},
    {"DisableLightBulb", {Notation::Bool, 0}},
    {"NumberOfBlocksToLoad", {Notation::Integer, 1}},
    {"NumberOfLevels", {Notation::Integer, 0}},
    {"CellOrder", {Notation::CellOrder}},
    {"RomCRC32", {Notation::Hex}},
};

// Read for a table: from [General] when NumberOfLevels is 0, from each level
// section otherwise. The numbered keys follow below.
constexpr NamedRule kTableKeys[] = {
    {"NumberOfPatternTableLocations", {Notation::Hex}},
    {"PatternTableLocation", {Notation::Hex}},
    {"TSADataLocation", {Notation::Hex}},
    {"ManuallySpecifyBlockLocations", {Notation::Bool, 0}},
};

// Read from level sections only.
constexpr NamedRule kLevelOnlyKeys[] = {
    {"LevelName", {Notation::Text}},
    {"NumberOfBlocksToLoad", {Notation::Integer, 1}},
};

constexpr std::string_view kLocationKey = "PatternTableLocation";
constexpr std::string_view kTileCountKey = "PatternTableNumberOfTiles";
constexpr std::string_view kManualBlockKey = "ManualBlock";
constexpr std::string_view kNumberedKeys[] = {kLocationKey, kTileCountKey, kManualBlockKey};

const KeyRule* FindRule(std::span<const NamedRule> rules, std::string_view key) {
    for (const NamedRule& named : rules) {
        if (SameTextIgnoringCase(named.key, key))
            return &named.rule;
    }
    return nullptr;
}

template <std::size_t N>
const KeyRule* FindRule(const NamedRule (&rules)[N], std::string_view key) {
    return FindRule(std::span<const NamedRule>(rules, N), key);
}

// The facts of one table that decide which of its keys are read.
struct TableFacts {
    bool levelSection = false;
    std::int64_t pieces = 0;      // NumberOfPatternTableLocations
    bool singleFromFirst = false; // no count, and PatternTableLocation gives 0
    bool manual = false;
    std::int64_t blocks = 0; // NumberOfBlocksToLoad
};

// What one entry of a read section is to the reader.
struct Verdict {
    std::optional<KeyRule> read; // the key is read, in this notation
    std::string notRead;         // otherwise, why not (empty: no such key at all)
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
Verdict JudgeNumbered(std::string_view prefix, std::int64_t n, const std::string& key,
                      const TableFacts& t) {
    if (prefix == kManualBlockKey) {
        if (!t.manual)
            return {std::nullopt, key + " is not read while ManuallySpecifyBlockLocations is "
                                        "off."};
        if (n >= t.blocks)
            return {std::nullopt,
                    key + " is not read: NumberOfBlocksToLoad is " + std::to_string(t.blocks) +
                        (t.blocks == 1  ? ", so only ManualBlock0 is read."
                         : t.blocks > 1 ? ", so " +
                                              Span("ManualBlock0",
                                                   "ManualBlock" + std::to_string(t.blocks - 1),
                                                   t.blocks == 2) +
                                              " are read."
                                        : ", so no ManualBlock is read.")};
        return {KeyRule{Notation::Integer, 0}, {}};
    }
    const bool tileCount = prefix == kTileCountKey;
    const KeyRule rule =
        tileCount && t.levelSection ? KeyRule{Notation::Integer, 255} : KeyRule{Notation::Hex};
    if (t.pieces == 0) {
        // Without a count one piece is read: PatternTableLocation, or
        // PatternTableLocation1 when that gives 0, and PatternTableNumberOfTiles1.
        if (n == 1 && (tileCount || t.singleFromFirst))
            return {rule, {}};
        if (n == 1)
            return {std::nullopt, key + " is not read: PatternTableLocation gives the one "
                                        "piece."};
        return {std::nullopt, key + " is not read: without NumberOfPatternTableLocations one "
                                    "piece is read, from PatternTableLocation."};
    }
    if (n < 1 || n > t.pieces)
        return {std::nullopt, key + " is not read: NumberOfPatternTableLocations is " +
                                  DollarHex(t.pieces) + " (hexadecimal), so " +
                                  PieceRange(t.pieces) + " read."};
    return {rule, {}};
}

Verdict JudgeTableKey(const std::string& key, const TableFacts& t) {
    if (SameTextIgnoringCase(key, kLocationKey) && t.pieces != 0)
        return {std::nullopt, key + " is not read when NumberOfPatternTableLocations is set; "
                                    "the pieces come from PatternTableLocation1 onwards."};
    if (const KeyRule* rule = FindRule(kTableKeys, key))
        return {*rule, {}};
    for (std::string_view prefix : kNumberedKeys) {
        if (const auto n = NumberAfter(prefix, key))
            return JudgeNumbered(prefix, *n, key, t);
    }
    return {};
}

Verdict JudgeGeneralKey(const std::string& key, const TSADataFileStr& def, const TableFacts& t) {
    if (const KeyRule* rule = FindRule(kGeneralKeys, key))
        return {*rule, {}};
    const Verdict table = JudgeTableKey(key, t);
    const bool tableKey = table.read || !table.notRead.empty();
    if (tableKey && def.NumberOfLevels == 0)
        return table;
    if (tableKey)
        return {std::nullopt,
                key + (def.NumberOfLevels > 0
                           ? " in [General] is not read when NumberOfLevels is above 0; each "
                             "[LevelN] section gives its own."
                           : " is not read while NumberOfLevels is below 0.")};
    if (FindRule(kLevelOnlyKeys, key))
        return {std::nullopt, key + " is read only in [LevelN] sections."};
    return {};
}

Verdict JudgeLevelKey(const std::string& key, const TableFacts& t) {
    if (const KeyRule* rule = FindRule(kLevelOnlyKeys, key))
        return {*rule, {}};
    Verdict verdict = JudgeTableKey(key, t);
    if (verdict.read || !verdict.notRead.empty())
        return verdict;
    if (FindRule(kGeneralKeys, key))
        return {std::nullopt, key + " is read only in [General], and holds for every level."};
    return {};
}

// --- Suggestions ------------------------------------------------------------------

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Edits (insert, delete, replace) from a to b, ignoring letter case; stops
// counting above `limit`.
int EditDistance(std::string_view a, std::string_view b, int limit) {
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
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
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
std::optional<std::string> Nearest(std::string_view name, std::vector<std::string> candidates,
                                   std::span<const std::string_view> numberedPrefixes) {
    const std::string number = TrailingNumber(name);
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

std::vector<std::string> KnownKeys(bool levelSection) {
    std::vector<std::string> keys;
    auto add = [&keys](std::span<const NamedRule> rules) {
        for (const NamedRule& named : rules)
            keys.emplace_back(named.key);
    };
    if (!levelSection)
        add(kGeneralKeys);
    add(kTableKeys);
    if (levelSection)
        add(kLevelOnlyKeys);
    return keys;
}

// --- Values -------------------------------------------------------------------

std::string Quoted(std::string_view value) {
    return "'" + std::string(value) + "'";
}

// A malformed-value sentence, or nothing when the value reads as it should.
std::optional<std::string> ValueProblem(const std::string& key, const std::string& value,
                                        const KeyRule& rule) {
    switch (rule.notation) {
    case Notation::Text:
        return std::nullopt;
    case Notation::Hex:
        try {
            StrToInt("$" + value);
            return std::nullopt;
        } catch (const QuelmoError&) {
            return key + " is " + Quoted(value) +
                   ", which is not hexadecimal: write 1 to 8 hex digits and nothing else, "
                   "such as 0F or 8010 (no $, 0x or h). The definition cannot be loaded.";
        }
    case Notation::Integer:
        if (ParseIntegerValue(value))
            return std::nullopt;
        return key + " is " + Quoted(value) + ", which is not an integer, so the default " +
               std::to_string(rule.fallback) +
               " is used: write decimal, such as 64, or hexadecimal after $ or 0x, such as $40.";
    case Notation::CellOrder:
        if (SameTextIgnoringCase(value, "Rows") || SameTextIgnoringCase(value, "Columns"))
            return std::nullopt;
        return key + " is " + Quoted(value) +
               ", but it must be Rows or Columns. The definition cannot be loaded.";
    case Notation::Bool:
        if (ParseIntegerValue(value))
            return std::nullopt;
        return key + " is " + Quoted(value) + ", which is not a number, so the default " +
               std::to_string(rule.fallback) + " (" + (rule.fallback ? "on" : "off") +
               ") is used: write 1 for on or 0 for off.";
    }
    return std::nullopt;
}

// Keys whose value nothing uses.
std::optional<std::string> NoEffect(const std::string& key) {
    if (SameTextIgnoringCase(key, "LoadColumnsFirst"))
        return "LoadColumnsFirst is not read by Quelmo and changes nothing; to walk each "
               "block's cells column by column, write CellOrder=Columns.";
    if (SameTextIgnoringCase(key, "DisableLightBulb"))
        return "DisableLightBulb is not read by Quelmo and changes nothing.";
    if (SameTextIgnoringCase(key, "Format"))
        return "Format is kept in the file, but nothing in Quelmo reads it.";
    return std::nullopt;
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

std::string Lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

template <typename Table>
TableFacts FactsOf(const Table& table, const SectionView& section, bool levelSection,
                   std::int64_t blocks) {
    TableFacts facts;
    facts.levelSection = levelSection;
    facts.pieces = table.NumberOfPatternTableLocations;
    facts.manual = table.ManuallySpecifyBlockLocations;
    facts.blocks = blocks;
    if (facts.pieces == 0) {
        // The reader falls back to PatternTableLocation1 when the bare key gives 0.
        std::int32_t bare = 0;
        for (const IniEntry& entry : section.entries) {
            if (SameTextIgnoringCase(entry.key, kLocationKey)) {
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
        last[Lowered(section.entries[i].key)] = i;

    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const auto& [key, value, line] = section.entries[i];
        FindingPlace place{section.name, key, line, std::nullopt};
        if (const std::size_t counting = last[Lowered(key)]; counting != i) {
            const int countingLine = section.entries[counting].line;
            out.Add(Severity::Warning, "unknown-key", level, place,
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
                const auto nearest = Nearest(key, KnownKeys(levelSection), kNumberedKeys);
                message += nearest ? "; did you mean " + *nearest + "?" : std::string(".");
            }
            out.Add(Severity::Warning, "unknown-key", level, place, message);
            continue;
        }
        if (!levelSection && !value.empty()) {
            if (const auto text = NoEffect(key)) {
                out.Add(Severity::Warning, "no-effect", level, place, *text);
                continue;
            }
        }
        if (const auto problem = ValueProblem(key, value, *verdict.read))
            out.Add(Severity::Error, "malformed-value", level, place, *problem);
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
        const auto levelNumber = NumberAfter("Level", section.name);
        const bool isGeneral = SameTextIgnoringCase(section.name, "General");
        const bool isLevel = levelNumber && *levelNumber < def.NumberOfLevels;
        if ((isGeneral || isLevel) && later != sections.end()) {
            out.Add(
                Severity::Warning, "unknown-section", std::nullopt, place,
                "[" + section.name + "] is not read: a later [" + later->name + "]" +
                    (later->line > 0 ? " at line " + std::to_string(later->line) : std::string()) +
                    " replaces it.");
            continue;
        }
        if (isGeneral) {
            const TableFacts facts = FactsOf(def, section, false, def.NumberOfBlocksToLoad);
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
            const TableFacts facts = FactsOf(*level, section, true, level->NumberOfBlocksToLoad);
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
            const std::string_view level[] = {"Level"};
            const auto nearest = Nearest(section.name, {"General"}, level);
            message += nearest ? "; did you mean [" + *nearest + "]?" : std::string(".");
        }
        out.Add(Severity::Warning, "unknown-section", std::nullopt, place, message);
    }
}

} // namespace quelmo
