// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a definition, saves a changed palette into it and reads it again:
// the second record must be the first with the new palette.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "FuzzSupport.h"

namespace quelmo::fuzz {
namespace {

// Number lists compare element by element when their type has no ==, so
// the check works whatever container the record uses.
template <typename List> bool SameList(const List& a, const List& b) {
    // The branch not taken is discarded for the given type, so a list without == still compiles.
    if constexpr (std::equality_comparable<List>) {
        return a == b;
    } else {
        // Sizes go first, because the loop indexes both lists up to the size of a.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < std::size_t(a.size()); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
}

// Collects the names of the fields in which two records differ.
class Differences {
  public:
    // The type needs only a == of its own; lists that may lack one go through Sequence.
    template <typename T> void Value(const std::string& name, const T& a, const T& b) {
        if (!(a == b))
            Add(name);
    }
    template <typename L> void Sequence(const std::string& name, const L& a, const L& b) {
        if (!SameList(a, b))
            Add(name);
    }
    // Empty as long as no difference was added, which is how the fuzzer's entry point recognises
    // equal records.
    const std::string& Text() const { return text_; }

  private:
    // The separator goes before each name but the first, giving for example "GameName, Format".
    void Add(const std::string& name) { text_ += (text_.empty() ? "" : ", ") + name; }
    std::string text_;
};

// The prefix in at tells the levels apart: with "Levels[2]." a changed name is reported as
// "Levels[2].LevelName".
void CompareLevel(Differences& d, const std::string& at, const LevelsStr& a, const LevelsStr& b) {
    d.Value(at + "LevelName", a.LevelName, b.LevelName);
    d.Value(at + "NumberOfPatternTableLocations", a.NumberOfPatternTableLocations,
            b.NumberOfPatternTableLocations);
    d.Sequence(at + "PatternTableLocations", a.PatternTableLocations, b.PatternTableLocations);
    d.Sequence(at + "PatternTableTileCounts", a.PatternTableTileCounts, b.PatternTableTileCounts);
    d.Value(at + "TSADataLocation", a.TSADataLocation, b.TSADataLocation);
    d.Value(at + "NumberOfBlocksToLoad", a.NumberOfBlocksToLoad, b.NumberOfBlocksToLoad);
    d.Value(at + "ManuallySpecifyBlockLocations", a.ManuallySpecifyBlockLocations,
            b.ManuallySpecifyBlockLocations);
    d.Sequence(at + "ManualBlocks", a.ManualBlocks, b.ManualBlocks);
}

// Field by field, so that a finding names what changed.
std::string CompareRecords(const TSADataFileStr& a, const TSADataFileStr& b) {
    if (a == b) // whole-record equality is cheap even for millions of stated entries
        return {};
    // The caller takes an empty text as equality, so a field added to the record needs its own
    // line here, or in CompareLevel, to be reported.
    Differences d;
    d.Value("GameName", a.GameName, b.GameName);
    d.Value("Format", a.Format, b.Format);
    d.Value("PaletteByte1", a.PaletteByte1, b.PaletteByte1);
    d.Value("PaletteByte2", a.PaletteByte2, b.PaletteByte2);
    d.Value("PaletteByte3", a.PaletteByte3, b.PaletteByte3);
    d.Value("PaletteByte4", a.PaletteByte4, b.PaletteByte4);
    d.Value("TSABlockSizeMultiplier", a.TSABlockSizeMultiplier, b.TSABlockSizeMultiplier);
    d.Value("NumberOfLevels", a.NumberOfLevels, b.NumberOfLevels);
    d.Value("TSADataHeight", a.TSADataHeight, b.TSADataHeight);
    d.Value("TSADataWidth", a.TSADataWidth, b.TSADataWidth);
    d.Value("SkipBytesBeforeTSA", a.SkipBytesBeforeTSA, b.SkipBytesBeforeTSA);
    d.Value("SkipBytesAfterTSA", a.SkipBytesAfterTSA, b.SkipBytesAfterTSA);
    d.Value("SkipBytesBetweenEachTSAByte", a.SkipBytesBetweenEachTSAByte,
            b.SkipBytesBetweenEachTSAByte);
    d.Value("LoadColumnsFirst", a.LoadColumnsFirst, b.LoadColumnsFirst);
    d.Value("CellOrder", int(a.CellOrder), int(b.CellOrder));
    d.Value("TSADataLocation", a.TSADataLocation, b.TSADataLocation);
    d.Value("NumberOfPatternTableLocations", a.NumberOfPatternTableLocations,
            b.NumberOfPatternTableLocations);
    d.Sequence("PatternTableLocations", a.PatternTableLocations, b.PatternTableLocations);
    d.Sequence("PatternTableTileCounts", a.PatternTableTileCounts, b.PatternTableTileCounts);
    d.Value("NumberOfBlocksToLoad", a.NumberOfBlocksToLoad, b.NumberOfBlocksToLoad);
    d.Value("ManuallySpecifyBlockLocations", a.ManuallySpecifyBlockLocations,
            b.ManuallySpecifyBlockLocations);
    d.Sequence("ManualBlocks", a.ManualBlocks, b.ManualBlocks);
    d.Value("DisableLightBulb", a.DisableLightBulb, b.DisableLightBulb);
    // Lists of different length are reported by their size alone; the loop below indexes both
    // lists and relies on equal sizes.
    if (a.Levels.size() != b.Levels.size()) {
        d.Value("Levels.size", a.Levels.size(), b.Levels.size());
    } else {
        for (std::size_t i = 0; i < std::size_t(a.Levels.size()); ++i)
            CompareLevel(d, "Levels[" + std::to_string(i) + "].", a.Levels[i], b.Levels[i]);
    }
    return d.Text();
}

} // namespace
} // namespace quelmo::fuzz

// One path serves the whole round trip: the first load, the save in place and the second load. The
// expected record is made in memory from the first load, so it does not depend on what the save
// wrote.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelmo;
    using namespace quelmo::fuzz;

    // Rewritten for each input, since the palette save of the previous one may have changed the
    // file.
    const QString path = WriteScratchFile("definition.ini", data, size);
    TSADataFileStr first;
    try {
        LoadDefinitionFile(path, first);
    } catch (const QuelmoError&) {
        return 0; // a refused file is a fine outcome
    }

    // Every byte value, depending on the input, so both digits change.
    TSADataFileStr wanted = first;
    // The cast wraps the sum to 0..255. The four offsets differ so that equal bytes become
    // distinct and a mix-up between them shows: with size 0, four bytes of 0x0F become 0x20, 0x31,
    // 0x42 and 0x53.
    wanted.PaletteByte1 = std::uint8_t(first.PaletteByte1 + 0x11 + size);
    wanted.PaletteByte2 = std::uint8_t(first.PaletteByte2 + 0x22 + size);
    wanted.PaletteByte3 = std::uint8_t(first.PaletteByte3 + 0x33 + size);
    wanted.PaletteByte4 = std::uint8_t(first.PaletteByte4 + 0x44 + size);
    try {
        // The first load accepted this file, so a refusal from here on is a finding and no longer
        // a fine outcome.
        SavePaletteConfig(path, wanted);
    } catch (const QuelmoError& e) {
        Finding(std::string("the palette save of a file that reads failed: ") + e.what());
    }

    // A fresh record, so that a value lost from the file cannot be hidden by one left over from
    // the first load.
    TSADataFileStr again;
    try {
        LoadDefinitionFile(path, again);
    } catch (const QuelmoError& e) {
        Finding(std::string("the file no longer reads after the palette save: ") + e.what());
    }
    // Compared with wanted and not with first, so the new palette must have arrived and the other
    // compared fields must have kept their values.
    const std::string differences = CompareRecords(again, wanted);
    if (!differences.empty())
        Finding("the palette save changed the record: " + differences);
    // Reached only when both loads and the save succeeded and no difference was named, because
    // Finding does not return.
    return 0;
}
