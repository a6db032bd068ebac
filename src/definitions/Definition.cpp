// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Definition.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include <QFileInfo>

#include "definitions/DefinitionKeys.h"
#include "definitions/Error.h"
#include "definitions/IniFile.h"
#include "definitions/Notation.h"
#include "definitions/TextIndex.h"

namespace quelmo {

const LevelsStr* CurrentLevelOf(const TSADataFileStr& def, std::int32_t currentLevel) {
    if (!LevelsInUse(def) || currentLevel < 0 || currentLevel >= def.NumberOfLevels ||
        std::size_t(currentLevel) >= def.Levels.size())
        return nullptr;
    return &def.Levels[std::size_t(currentLevel)];
}

std::int32_t CurrentBlockCount(const TSADataFileStr& def, std::int32_t currentLevel) {
    if (def.NumberOfLevels < 0)
        return 0;
    if (def.NumberOfLevels == 0)
        return def.NumberOfBlocksToLoad;
    const LevelsStr* level = CurrentLevelOf(def, currentLevel);
    return level ? level->NumberOfBlocksToLoad : 0;
}

const GamePaletteKeys& CurrentGamePalettes(const TSADataFileStr& def, std::int32_t currentLevel) {
    static const GamePaletteKeys none;
    if (!LevelsInUse(def))
        return def.GamePalettes;
    const LevelsStr* level = CurrentLevelOf(def, currentLevel);
    return level ? level->GamePalettes : none;
}

const RoomKeys& CurrentRoomKeys(const TSADataFileStr& def, std::int32_t currentLevel) {
    static const RoomKeys none;
    if (!LevelsInUse(def))
        return def.Rooms;
    const LevelsStr* level = CurrentLevelOf(def, currentLevel);
    return level ? level->Rooms : none;
}

namespace {

// The range limit on the number of levels has always counted each level as
// a 128-byte record; it still does, so the same counts pass and fail.
constexpr std::size_t kLevelRecordBytes = 128;

std::string Numbered(std::string_view prefix, std::int64_t number) {
    return std::string(prefix) + std::to_string(number);
}

// The number a key's notation makes of `text`: strict hex raises on a
// malformed text (or, read leniently, gives its default), integers and
// switches give `fallback` instead. 8-bit fields keep the low byte.
std::int32_t NumberOf(const DefinitionKey& key, std::string_view text, std::int32_t fallback,
                      DefinitionReading reading = DefinitionReading::Strict) {
    std::int32_t number = 0;
    if (key.notation == KeyNotation::Hex && reading == DefinitionReading::Lenient)
        number = ParseHexValue(text).value_or(ParseHexValue(key.defaultText).value_or(0));
    else if (key.notation == KeyNotation::Hex)
        number = StrToInt("$" + std::string(text));
    else
        number = ParseIntegerValue(text).value_or(fallback);
    return key.eightBits ? (number & 0xFF) : number;
}

// The key's default as a number. An absent hex key converts its default
// text, so a bad default would fail just as a bad value does.
std::int32_t DefaultNumber(const DefinitionKey& key) {
    return NumberOf(key, key.defaultText, 0);
}

// The entries of one section, indexed once: the entry that counts for each
// key, found by its key. Counts in a definition can run to hundreds of
// millions, so numbered keys are found from the entries that exist rather
// than by looking up every number in turn. Keys and values are views into
// the INI, which must outlive the reader. A level section's reader falls
// back on [General]'s for keys that a level may override.
class SectionReader {
  public:
    // A section that is absent: every key is absent from it.
    explicit SectionReader(const SectionReader* general = nullptr)
        : general_(general), reading_(general ? general->reading_ : DefinitionReading::Strict) {
        if (general)
            UsePositions(general->resolver_, general->usesRom_);
    }

    SectionReader(const MemIniFile& ini, std::string_view section, DefinitionReading reading,
                  const SectionReader* general = nullptr)
        : general_(general), reading_(reading) {
        if (general)
            UsePositions(general->resolver_, general->usesRom_);
        // Only keys the reader may look up are kept: a file of millions of
        // other lines costs no more than its bytes.
        ini.ForEachEntry(section, [this](std::string_view key, std::string_view value, int) {
            if (MayBeKey(key))
                entries_.emplace_back(key, value);
        });
        // Of entries with the same key, the later one in the file counts: the
        // index keeps the last one put.
        const auto keyOf = [this](std::uint32_t e) { return entries_[e].first; };
        for (std::size_t e = 0; e < entries_.size(); ++e)
            index_.Put(std::uint32_t(e), keyOf);
    }

    std::string Text(const DefinitionKey& key) const {
        return std::string(Find(key, key.name).value_or(key.defaultText));
    }

    bool Has(const DefinitionKey& key) const { return Find(key, key.name).has_value(); }

    DefinitionReading Reading() const { return reading_; }

    // What resolves cpu: and label: positions, and the flag set when one
    // is read.
    void UsePositions(PositionResolver* resolver, bool* usesRom) {
        resolver_ = resolver;
        usesRom_ = usesRom;
    }

    // A hex, integer or switch key; `name` is a numbered key's full name.
    std::int32_t Number(const DefinitionKey& key, std::string_view name,
                        std::string_view defaultText) const {
        const auto value = Find(key, name);
        if (key.position && value && resolver_ && IsPositionNotation(*value))
            return Position(key, name, *value, defaultText);
        if (key.notation == KeyNotation::Hex)
            return NumberOf(key, value.value_or(defaultText), 0, reading_);
        const std::int32_t fallback = NumberOf(key, defaultText, 0);
        return value ? NumberOf(key, *value, fallback) : fallback;
    }

    std::int32_t Number(const DefinitionKey& key) const {
        return Number(key, key.name, key.defaultText);
    }

    // A number without a default: nothing when the key is absent.
    std::optional<std::int32_t> OptionalNumber(const DefinitionKey& key) const {
        if (!Find(key, key.name))
            return std::nullopt;
        return Number(key);
    }

    std::int32_t Number(const DefinitionKey& key, std::int64_t n) const {
        return Number(key, Numbered(key.name, n), key.defaultText);
    }

    bool Switch(const DefinitionKey& key) const { return Number(key) != 0; }

    // The index of the key's choice; anything else fails the load.
    int Choice(const DefinitionKey& key) const {
        const std::string text = Text(key);
        const auto index = ChoiceIndex(key, text);
        if (!index && reading_ == DefinitionReading::Lenient)
            return ChoiceIndex(key, key.defaultText).value_or(0);
        if (!index)
            throw QuelmoError(ChoiceError(key, text));
        return *index;
    }

    // The numbers n in [first, last], ascending, for which some numbered
    // key n is present.
    std::vector<std::int64_t> PresentNumbers(std::initializer_list<const DefinitionKey*> keys,
                                             std::int64_t first, std::int64_t last) const {
        std::vector<std::int64_t> numbers;
        for (const Entry& entry : entries_) {
            for (const DefinitionKey* key : keys) {
                const auto number = NumberAfter(key->name, entry.first);
                if (number && *number >= first && *number <= last)
                    numbers.push_back(*number);
            }
        }
        if (!std::is_sorted(numbers.begin(), numbers.end())) // they usually come in order
            std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return numbers;
    }

  private:
    using Entry = std::pair<std::string_view, std::string_view>; // key, value

    std::int32_t Position(const DefinitionKey& key, std::string_view name, std::string_view value,
                          std::string_view defaultText) const {
        try {
            *usesRom_ = true;
            if (!resolver_->RomOpen()) {
                ParsePositionNotation(name, value); // its form fails now, its meaning later
                return 0;
            }
            return std::int32_t(resolver_->FilePosition(name, value));
        } catch (const PositionError&) {
            if (reading_ == DefinitionReading::Strict)
                throw;
            return NumberOf(key, defaultText, 0, DefinitionReading::Lenient);
        }
    }

    static bool MayBeKey(std::string_view key) {
        for (KeyPlace place : {KeyPlace::General, KeyPlace::OneTable, KeyPlace::Level})
            if (FindDefinitionKey(key, place))
                return true;
        return false;
    }

    std::optional<std::string_view> Find(const DefinitionKey& key, std::string_view name) const {
        const auto keyOf = [this](std::uint32_t e) { return entries_[e].first; };
        if (const auto found = index_.Find(name, keyOf))
            return entries_[*found].second;
        if (general_ && key.sections == KeySections::GeneralOverridable)
            return general_->Find(key, name);
        return std::nullopt;
    }

    const SectionReader* general_ = nullptr;
    DefinitionReading reading_ = DefinitionReading::Strict;
    PositionResolver* resolver_ = nullptr;
    bool* usesRom_ = nullptr;
    std::vector<Entry> entries_; // in file order
    LastIndexByText index_;      // of entries_, by key
};

// Steps shared by [General] and level sections. Every value is stored before
// the next key is read; absent numbered entries take their defaults, which
// are the same whatever the number, in the same order a one-by-one walk
// would write them. `tileCountKey` is the tile count of the section's kind:
// hexadecimal in [General], an integer in a level section.
template <typename Table>
void ReadPatternTable(const SectionReader& keys, Table& table, const DefinitionKey& tileCountKey) {
    const DefinitionKey& locationKey = key::PatternTableLocationN;
    table.NumberOfPatternTableLocations = keys.Number(key::NumberOfPatternTableLocations);
    const std::int64_t count = table.NumberOfPatternTableLocations;
    auto& locations = table.PatternTableLocations;
    auto& tileCounts = table.PatternTableTileCounts;

    if (count == 0) {
        SizeList(locations, 1);
        SizeList(tileCounts, 1);
        locations.Set(0, keys.Number(key::PatternTableLocation));
        if (locations[0] == 0)
            locations.Set(0, keys.Number(locationKey, 1));
        // The one piece's tile count is kept as 255 when absent, in either
        // notation; nothing reads it.
        const std::string_view onePieceTiles =
            tileCountKey.notation == KeyNotation::Hex ? "ff" : "255";
        tileCounts.Set(0, keys.Number(tileCountKey, Numbered(tileCountKey.name, 1), onePieceTiles));
        return;
    }

    SizeList(locations, count);
    SizeList(tileCounts, count);
    const std::int32_t locationDefault = DefaultNumber(locationKey);
    const std::int32_t tileCountDefault = DefaultNumber(tileCountKey);
    // Entry n - first holds piece n.
    const std::int64_t first = locationKey.firstNumber;
    auto fillDefaults = [&](std::int64_t from, std::int64_t to) {
        locations.Fill(std::size_t(from - first), std::size_t(to - first), locationDefault);
        tileCounts.Fill(std::size_t(from - first), std::size_t(to - first), tileCountDefault);
    };
    std::int64_t next = first;
    for (std::int64_t n :
         keys.PresentNumbers({&locationKey, &tileCountKey}, first, count + first - 1)) {
        fillDefaults(next, n);
        locations.Set(std::size_t(n - first), keys.Number(locationKey, n));
        tileCounts.Set(std::size_t(n - first), keys.Number(tileCountKey, n));
        next = n + 1;
    }
    fillDefaults(next, count + first);
}

template <typename Table> void ReadManualBlocks(const SectionReader& keys, Table& table) {
    const DefinitionKey& blockKey = key::ManualBlockN;
    auto& blocks = table.ManualBlocks;
    SizeList(blocks, table.NumberOfBlocksToLoad);
    blocks.Fill(0, blocks.size(), DefaultNumber(blockKey));
    const std::int64_t first = blockKey.firstNumber;
    for (std::int64_t n : keys.PresentNumbers({&blockKey}, first,
                                              std::int64_t(table.NumberOfBlocksToLoad) + first - 1))
        blocks.Set(std::size_t(n - first), keys.Number(blockKey, n));
}

// Every value is stored before the next key is read, as elsewhere.
void ReadGamePalettes(const SectionReader& keys, GamePaletteKeys& palettes) {
    palettes.BackgroundPaletteLocation = keys.OptionalNumber(key::BackgroundPaletteLocation);
    palettes.AttributeLocation = keys.OptionalNumber(key::AttributeLocation);
    palettes.AttributeStep = keys.Number(key::AttributeStep);
    palettes.AttributeFormat = keys.Choice(key::AttributeFormat) == 0
                                   ? AttributeFormatKind::Palette
                                   : AttributeFormatKind::Quadrants;
}

// Without RoomLocation there are no rooms: the other room keys are left at
// their defaults unread, so they cannot fail a definition that has none.
void ReadRooms(const SectionReader& keys, RoomKeys& rooms) {
    rooms.RoomLocation = keys.OptionalNumber(key::RoomLocation);
    if (!rooms.RoomLocation) {
        rooms = RoomKeys();
        return;
    }
    rooms.RoomWidth = keys.Number(key::RoomWidth);
    rooms.RoomHeight = keys.Number(key::RoomHeight);
    rooms.NumberOfRooms = keys.Number(key::NumberOfRooms);
    rooms.RoomStep = keys.OptionalNumber(key::RoomStep);
    rooms.RoomLineStep = keys.OptionalNumber(key::RoomLineStep);
    rooms.RoomCellOrder =
        keys.Choice(key::RoomCellOrder) == 0 ? CellOrderKind::Rows : CellOrderKind::Columns;
    const auto inShape = [](std::int32_t cells) { return cells >= 1 && cells <= 255; };
    if (rooms.NumberOfRooms < 0 || !inShape(rooms.RoomWidth) || !inShape(rooms.RoomHeight) ||
        rooms.RoomLineStep.value_or(1) < 1)
        RaiseRangeCheckError();
}

void ReadLevel(const SectionReader& keys, LevelsStr& level) {
    level.LevelName = keys.Text(key::LevelName);
    ReadPatternTable(keys, level, key::LevelPatternTableNumberOfTilesN);
    level.TSADataLocation = keys.Number(key::TSADataLocation);
    level.NumberOfBlocksToLoad = keys.Number(key::NumberOfBlocksToLoad);
    level.ManuallySpecifyBlockLocations = keys.Switch(key::ManuallySpecifyBlockLocations);
    if (level.ManuallySpecifyBlockLocations)
        ReadManualBlocks(keys, level);
    ReadGamePalettes(keys, level.GamePalettes);
    ReadRooms(keys, level.Rooms);
}

void ReadLevels(const MemIniFile& ini, const SectionReader& general, TSADataFileStr& def) {
    const std::int64_t count = def.NumberOfLevels;
    SizeList(def.Levels, count, kLevelRecordBytes);

    std::vector<std::int64_t> present;
    for (std::size_t i = 0; i < ini.SectionCount(); ++i) {
        // A level whose section that counts has no entries reads as one
        // without a section, and joins their runs.
        const IniSectionView section = ini.SectionAt(i);
        if (section.firstEntry == section.endEntry || ini.CountingSection(section.name) != i)
            continue;
        const auto number = NumberAfter(kLevelSectionPrefix, section.name);
        if (number && *number < count)
            present.push_back(*number);
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());

    // A level without a section reads every key as its default (or as
    // [General]'s, for keys a level may override). Such levels are read run
    // by run: equal old levels become equal new ones.
    const SectionReader absent(&general);
    auto readAbsent = [&](std::int64_t from, std::int64_t to) {
        def.Levels.EditEach(std::size_t(from), std::size_t(to),
                            [&](LevelsStr& level) { ReadLevel(absent, level); });
    };
    std::int64_t next = 0;
    // Lists a level reads as the level before read them share their runs:
    // half a million levels of one pattern table then hold it once.
    std::optional<LevelsStr> before;
    auto share = [&](LevelsStr& level) {
        if (!before)
            return;
        auto join = [](auto& list, const auto& model) {
            if (list == model)
                list = model;
        };
        join(level.PatternTableLocations, before->PatternTableLocations);
        join(level.PatternTableTileCounts, before->PatternTableTileCounts);
        join(level.ManualBlocks, before->ManualBlocks);
    };
    for (std::int64_t n : present) {
        readAbsent(next, n);
        // Read aside and set, so that a level that reads like its neighbour
        // joins its run.
        LevelsStr level = def.Levels[std::size_t(n)];
        try {
            ReadLevel(
                SectionReader(ini, Numbered(kLevelSectionPrefix, n), general.Reading(), &general),
                level);
        } catch (...) {
            def.Levels.Edit(std::size_t(n)) = std::move(level);
            throw;
        }
        share(level);
        def.Levels.Set(std::size_t(n), level);
        before = std::move(level);
        next = n + 1;
    }
    readAbsent(next, count);
}

} // namespace

void LoadDefinitionFile(const QString& fileName, TSADataFileStr& def, bool romOpen,
                        const std::optional<PrgLayout>& rom) {
    LoadDefinition(MemIniFile::FromFile(fileName), def, DefinitionReading::Strict,
                   PositionSource{romOpen, rom, QFileInfo(fileName).absolutePath()});
}

void LoadDefinition(const MemIniFile& ini, TSADataFileStr& def, DefinitionReading reading,
                    const PositionSource& source) {
    SectionReader general(ini, kGeneralSection, reading);
    def.Labels = general.Text(key::Labels);
    def.PrgBankSize = general.OptionalNumber(key::PrgBankSize);
    def.UsesRomPositions = false;
    PositionResolver resolver(source, def.Labels, def.PrgBankSize);
    general.UsePositions(&resolver, &def.UsesRomPositions);

    def.GameName = general.Text(key::GameName);
    def.Format = general.Text(key::Format);
    def.TSADataHeight = std::uint8_t(general.Number(key::TSADataHeight));
    def.TSADataWidth = std::uint8_t(general.Number(key::TSADataWidth));
    def.SkipBytesBeforeTSA = general.Number(key::SkipBytesBeforeTSA);
    def.SkipBytesAfterTSA = general.Number(key::SkipBytesAfterTSA);
    def.SkipBytesBetweenEachTSAByte = general.Number(key::SkipBytesBetweenEachTSAByte);
    def.TSABlockSizeMultiplier = std::uint8_t(general.Number(key::TSABlockSizeMultiplier));
    def.PaletteByte1 = std::uint8_t(general.Number(key::PaletteByte1));
    def.PaletteByte2 = std::uint8_t(general.Number(key::PaletteByte2));
    def.PaletteByte3 = std::uint8_t(general.Number(key::PaletteByte3));
    def.PaletteByte4 = std::uint8_t(general.Number(key::PaletteByte4));
    def.LoadColumnsFirst = general.Switch(key::LoadColumnsFirst);
    def.CellOrder =
        general.Choice(key::CellOrder) == 0 ? CellOrderKind::Rows : CellOrderKind::Columns;
    def.DisableLightBulb = general.Switch(key::DisableLightBulb);
    def.NumberOfBlocksToLoad = general.Number(key::NumberOfBlocksToLoad);
    def.NumberOfLevels = general.Number(key::NumberOfLevels);
    def.RomCRC32.reset();
    if (general.Has(key::RomCRC32))
        def.RomCRC32 = std::uint32_t(general.Number(key::RomCRC32));
    ReadGamePalettes(general, def.GamePalettes);
    ReadRooms(general, def.Rooms);

    if (def.NumberOfLevels == 0) {
        ReadPatternTable(general, def, key::PatternTableNumberOfTilesN);
        def.TSADataLocation = general.Number(key::TSADataLocation);
        def.ManuallySpecifyBlockLocations = general.Switch(key::ManuallySpecifyBlockLocations);
        if (def.ManuallySpecifyBlockLocations)
            ReadManualBlocks(general, def);
    } else if (def.NumberOfLevels > 0) {
        ReadLevels(ini, general, def);
    }
    // A negative NumberOfLevels reads nothing more; CurrentBlockCount and
    // CurrentLevelOf then report no table at all.
}

void SavePaletteConfig(const QString& fileName, const TSADataFileStr& def) {
    SavePaletteConfig(fileName, def, {true, true, true, true});
}

void SavePaletteConfig(const QString& fileName, const TSADataFileStr& def,
                       const std::array<bool, 4>& which) {
    MemIniFile ini = MemIniFile::FromFile(fileName);
    std::array<bool, 4> written = which;
    // A file that is gone or empty has no bytes to keep: it is written whole,
    // as a file is rewritten, with an empty line after the section.
    if (ini.Bytes().empty()) {
        ini = MemIniFile::FromBytes("[" + std::string(kGeneralSection) + "]\r\n\r\n");
        written = {true, true, true, true};
    } else if (written == std::array<bool, 4>{}) {
        return;
    }
    const std::pair<std::string_view, std::uint8_t> entries[4] = {
        {key::PaletteByte1.name, def.PaletteByte1},
        {key::PaletteByte2.name, def.PaletteByte2},
        {key::PaletteByte3.name, def.PaletteByte3},
        {key::PaletteByte4.name, def.PaletteByte4}};
    for (std::size_t k = 0; k < 4; ++k)
        if (written[k])
            ini.WriteString(kGeneralSection, entries[k].first, HexText(entries[k].second, 2));
    ini.UpdateFile(fileName);
}

void WriteRomCrc32(const QString& fileName, std::uint32_t crc) {
    MemIniFile ini = MemIniFile::FromFile(fileName);
    ini.WriteString(kGeneralSection, key::RomCRC32.name, HexText(crc, 8));
    ini.UpdateFile(fileName);
}

} // namespace quelmo
