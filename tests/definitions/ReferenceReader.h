// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "definitions/IniFile.h"
#include "definitions/Notation.h"

// The definition reader as it was before it read through the key table, kept
// word for word to check the table-driven reader against: both must leave the
// same record, and raise the same text, for any file.
namespace quelmo::reference {

namespace detail {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kLocationKey = "PatternTableLocation";
constexpr std::string_view kTileCountKey = "PatternTableNumberOfTiles";
constexpr std::string_view kManualBlockKey = "ManualBlock";
constexpr std::string_view kLevelSection = "Level";

// The range limit on the number of levels has always counted each level as
// a 128-byte record; it still does, so the same counts pass and fail.
constexpr std::size_t kLevelRecordBytes = 128;

std::uint8_t LowByte(std::int32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::string Numbered(std::string_view prefix, std::int64_t number) {
    return std::string(prefix) + std::to_string(number);
}

// Orders keys without regard to ASCII letter case.
bool KeyBefore(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [&lower](char x, char y) {
            return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
        });
}

// The entries of one section, indexed once: the entry that counts for each
// key, sorted by key. Counts in a definition can run to hundreds of
// millions, so numbered keys are found from the entries that exist rather
// than by looking up every number in turn. Keys and values are views into
// the INI, which must outlive the reader.
class SectionReader {
  public:
    SectionReader() = default; // a section that is absent: every key is absent

    SectionReader(const MemIniFile& ini, std::string_view section) {
        ini.ForEachEntry(section, [this](std::string_view key, std::string_view value, int) {
            entries_.emplace_back(key, value);
        });
        // Of entries with the same key, the later one in the file counts: it
        // sorts first, since the views' addresses follow the file's order.
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            if (KeyBefore(a.first, b.first))
                return true;
            return !KeyBefore(b.first, a.first) && a.first.data() > b.first.data();
        });
        entries_.erase(std::unique(entries_.begin(), entries_.end(),
                                   [](const Entry& a, const Entry& b) {
                                       return SameTextIgnoringCase(a.first, b.first);
                                   }),
                       entries_.end());
    }

    std::string Text(std::string_view key, std::string_view defaultText) const {
        return std::string(Find(key).value_or(defaultText));
    }

    std::int32_t Integer(std::string_view key, std::int32_t defaultValue) const {
        const auto value = Find(key);
        return value ? ParseIntegerValue(*value).value_or(defaultValue) : defaultValue;
    }

    bool Bool(std::string_view key, bool defaultValue) const {
        return Integer(key, defaultValue ? 1 : 0) != 0;
    }

    // An absent key converts its default text, so a bad default would fail
    // just as a bad value does.
    std::int32_t Hex(std::string_view key, std::string_view defaultText) const {
        return StrToInt("$" + Text(key, defaultText));
    }

    // The numbers n in [first, last], ascending, for which some prefix + n is
    // present.
    std::vector<std::int64_t> PresentNumbers(std::initializer_list<std::string_view> prefixes,
                                             std::int64_t first, std::int64_t last) const {
        std::vector<std::int64_t> numbers;
        for (const Entry& entry : entries_) {
            for (std::string_view prefix : prefixes) {
                const auto number = NumberAfter(prefix, entry.first);
                if (number && *number >= first && *number <= last)
                    numbers.push_back(*number);
            }
        }
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return numbers;
    }

  private:
    using Entry = std::pair<std::string_view, std::string_view>; // key, value

    std::optional<std::string_view> Find(std::string_view key) const {
        const auto it = std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const Entry& entry, std::string_view k) { return KeyBefore(entry.first, k); });
        if (it == entries_.end() || !SameTextIgnoringCase(it->first, key))
            return std::nullopt;
        return it->second;
    }

    std::vector<Entry> entries_;
};

// Tile counts of numbered pieces are hexadecimal (default 0) in [General]
// but integers (default 255) in a level section.
enum class Place { General, Level };

// Steps shared by [General] and level sections. Every value is stored before
// the next key is read; absent numbered entries take their defaults, which
// are the same whatever the number, in the same order a one-by-one walk
// would write them.
template <typename Table>
void ReadPatternTable(const SectionReader& keys, Table& table, Place place) {
    auto tileCount = [&](std::string_view key, std::string_view hexDefault) {
        return place == Place::Level ? keys.Integer(key, 255) : keys.Hex(key, hexDefault);
    };

    table.NumberOfPatternTableLocations = keys.Hex("NumberOfPatternTableLocations", "0");
    const std::int64_t count = table.NumberOfPatternTableLocations;
    auto& locations = table.PatternTableLocations;
    auto& tileCounts = table.PatternTableTileCounts;

    if (count == 0) {
        SizeList(locations, 1);
        SizeList(tileCounts, 1);
        locations.Set(0, keys.Hex(kLocationKey, "0"));
        if (locations[0] == 0)
            locations.Set(0, keys.Hex(Numbered(kLocationKey, 1), "0"));
        tileCounts.Set(0, tileCount(Numbered(kTileCountKey, 1), "ff"));
        return;
    }

    SizeList(locations, count);
    SizeList(tileCounts, count);
    const std::int32_t locationDefault = StrToInt("$0");
    const std::int32_t tileCountDefault = place == Place::Level ? 255 : StrToInt("$0");
    // Pieces are numbered from 1; entry n - 1 holds piece n.
    auto fillDefaults = [&](std::int64_t from, std::int64_t to) {
        locations.Fill(std::size_t(from - 1), std::size_t(to - 1), locationDefault);
        tileCounts.Fill(std::size_t(from - 1), std::size_t(to - 1), tileCountDefault);
    };
    std::int64_t next = 1;
    for (std::int64_t n : keys.PresentNumbers({kLocationKey, kTileCountKey}, 1, count)) {
        fillDefaults(next, n);
        locations.Set(std::size_t(n - 1), keys.Hex(Numbered(kLocationKey, n), "0"));
        tileCounts.Set(std::size_t(n - 1), tileCount(Numbered(kTileCountKey, n), "0"));
        next = n + 1;
    }
    fillDefaults(next, count + 1);
}

template <typename Table> void ReadManualBlocks(const SectionReader& keys, Table& table) {
    auto& blocks = table.ManualBlocks;
    SizeList(blocks, table.NumberOfBlocksToLoad);
    blocks.Fill(0, blocks.size(), 0);
    for (std::int64_t n :
         keys.PresentNumbers({kManualBlockKey}, 0, std::int64_t(table.NumberOfBlocksToLoad) - 1))
        blocks.Set(std::size_t(n), keys.Integer(Numbered(kManualBlockKey, n), 0));
}

CellOrderKind ReadCellOrder(const SectionReader& keys) {
    const std::string text = keys.Text("CellOrder", "Rows");
    if (SameTextIgnoringCase(text, "Rows"))
        return CellOrderKind::Rows;
    if (SameTextIgnoringCase(text, "Columns"))
        return CellOrderKind::Columns;
    throw QuelmoError("CellOrder must be Rows or Columns, not '" + text + "'.");
}

void ReadLevel(const SectionReader& keys, LevelsStr& level) {
    level.LevelName = keys.Text("LevelName", "");
    ReadPatternTable(keys, level, Place::Level);
    level.TSADataLocation = keys.Hex("TSADataLocation", "0");
    level.NumberOfBlocksToLoad = keys.Integer("NumberOfBlocksToLoad", 1);
    level.ManuallySpecifyBlockLocations = keys.Bool("ManuallySpecifyBlockLocations", false);
    if (level.ManuallySpecifyBlockLocations)
        ReadManualBlocks(keys, level);
}

void ReadLevels(const MemIniFile& ini, TSADataFileStr& def) {
    const std::int64_t count = def.NumberOfLevels;
    SizeList(def.Levels, count, kLevelRecordBytes);

    std::vector<std::int64_t> present;
    for (const std::string& name : ini.SectionNames()) {
        const auto number = NumberAfter(kLevelSection, name);
        if (number && *number < count)
            present.push_back(*number);
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());

    // A level without a section reads every key as its default. Such levels
    // are read run by run: equal old levels become equal new ones.
    const SectionReader absent;
    auto readAbsent = [&](std::int64_t from, std::int64_t to) {
        def.Levels.EditEach(std::size_t(from), std::size_t(to),
                            [&](LevelsStr& level) { ReadLevel(absent, level); });
    };
    std::int64_t next = 0;
    for (std::int64_t n : present) {
        readAbsent(next, n);
        ReadLevel(SectionReader(ini, Numbered(kLevelSection, n)), def.Levels.Edit(std::size_t(n)));
        next = n + 1;
    }
    readAbsent(next, count);
}

} // namespace detail

inline void LoadDefinitionFile(const QString& fileName, TSADataFileStr& def) {
    using namespace detail;
    const MemIniFile ini = MemIniFile::FromFile(fileName);
    const SectionReader general(ini, kGeneral);

    def.GameName = general.Text("GameName", "");
    def.Format = general.Text("Format", "");
    def.TSADataHeight = LowByte(general.Integer("TSADataHeight", 1));
    def.TSADataWidth = LowByte(general.Integer("TSADataWidth", 1));
    def.SkipBytesBeforeTSA = general.Integer("SkipBytesBeforeTSA", 0);
    def.SkipBytesAfterTSA = general.Integer("SkipBytesAfterTSA", 0);
    def.SkipBytesBetweenEachTSAByte = general.Integer("SkipBytesBetweenEachTSAByte", 0);
    def.TSABlockSizeMultiplier = LowByte(general.Integer("TSABlockSizeMultiplier", 2));
    def.PaletteByte1 = LowByte(general.Hex("PaletteByte1", "0F"));
    def.PaletteByte2 = LowByte(general.Hex("PaletteByte2", "27"));
    def.PaletteByte3 = LowByte(general.Hex("PaletteByte3", "02"));
    def.PaletteByte4 = LowByte(general.Hex("PaletteByte4", "16"));
    def.LoadColumnsFirst = general.Bool("LoadColumnsFirst", false);
    def.CellOrder = ReadCellOrder(general);
    def.DisableLightBulb = general.Bool("DisableLightBulb", false);
    def.NumberOfBlocksToLoad = general.Integer("NumberOfBlocksToLoad", 1);
    def.NumberOfLevels = general.Integer("NumberOfLevels", 0);

    if (def.NumberOfLevels == 0) {
        ReadPatternTable(general, def, Place::General);
        def.TSADataLocation = general.Hex("TSADataLocation", "0");
        def.ManuallySpecifyBlockLocations = general.Bool("ManuallySpecifyBlockLocations", false);
        if (def.ManuallySpecifyBlockLocations)
            ReadManualBlocks(general, def);
    } else if (def.NumberOfLevels > 0) {
        ReadLevels(ini, def);
    }
    // A negative NumberOfLevels reads nothing more; CurrentBlockCount and
    // CurrentLevelOf then report no table at all.
}

} // namespace quelmo::reference
