// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/DefinitionCheck.h"

#include <QFileInfo>

#include <algorithm>

#include "check/CheckSupport.h"
#include "check/TableCheck.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/Notation.h"
#include "rom/Crc32.h"
#include "rom/INesHeader.h"

namespace quelmo {

// --- The finding list and shared texts -----------------------------------------

void FindingList::Add(FindingCode code, std::optional<std::int32_t> level, FindingPlace place,
                      std::string message) {
    // The code's enum value is the index, so the values must stay below the number of rows in
    // kFindingCodes.
    Count& count = counts_[std::size_t(code)];
    if (count.kept >= kMaxFindingsPerCode) {
        ++count.dropped;
        return;
    }
    ++count.kept;
    findings_.push_back(Finding{RowOf(code).severity, std::string(CodeName(code)), level,
                                std::move(place), std::move(message)});
}

// A mark stays good because findings are only appended until Take(). Findings dropped since the
// mark have no message to extend.
void FindingList::AppendToMessagesSince(std::size_t mark, const std::string& text) {
    for (std::size_t i = mark; i < findings_.size(); ++i)
        findings_[i].message += text;
}

// With 250 findings of one code, 100 are kept and the closing one says that 150 more are not
// listed.
std::vector<Finding> FindingList::Take() {
    std::vector<const FindingCodeRow*> rows;
    for (const FindingCodeRow& row : kFindingCodes)
        rows.push_back(&row);
    // Pointers are sorted, so the table of codes keeps its own order.
    std::sort(rows.begin(), rows.end(),
              [](const FindingCodeRow* a, const FindingCodeRow* b) { return a->name < b->name; });
    for (const FindingCodeRow* row : rows) {
        const std::int64_t dropped = counts_[std::size_t(row->code)].dropped;
        if (dropped > 0) {
            const std::string code(row->name);
            // Pushed directly: Add would drop this finding too, since its code has reached the
            // cap.
            findings_.push_back(
                Finding{row->severity, code, std::nullopt, FindingPlace{},
                        std::to_string(dropped) + " more " + code + " findings are not listed."});
        }
    }
    // Cleared along with the findings, so that old counts do not use up the cap of later ones. The
    // cells walked and the stop token are left as they are.
    counts_ = {};
    return std::move(findings_);
}

std::string DollarHex(std::int64_t value) {
    // Negated while still 64 bits wide, then narrowed to 32: -16 becomes 16 and gives "-$10".
    if (value < 0)
        return "-$" + HexText(std::uint32_t(-value), 1);
    return "$" + HexText(std::uint32_t(value), 1);
}

std::string BlockText(std::int64_t block) {
    return "block $" + HexText(std::uint32_t(block), 2);
}

std::string LevelSectionName(std::int64_t level) {
    return std::string(kLevelSectionPrefix) + std::to_string(level);
}

namespace {

// --- The ROM header ------------------------------------------------------------

void CheckHeader(const std::optional<INesHeader>& header, const RomImage& rom, FindingList& out) {
    // Without a header there are no sizes to compare, so this is the one finding made here.
    if (!header) {
        out.Add(FindingCode::NoInesHeader, std::nullopt, FindingPlace{},
                "The ROM image does not start with an iNES header (\"NES\" 1Ah), so its PRG and "
                "CHR ROM areas are unknown.");
        return;
    }
    // For 32768 bytes of PRG ROM, 8192 of CHR ROM and no trainer, the parts listed in the message
    // make 16 + 32768 + 8192 = 40976.
    const std::int64_t expected = header->ImpliedFileSize();
    const std::int64_t size = std::int64_t(rom.size());
    if (expected == size)
        return;
    out.Add(FindingCode::SizeMismatch, std::nullopt, FindingPlace{},
            "The iNES header adds up to " + std::to_string(expected) + " bytes (16 of header" +
                (header->trainer ? ", 512 of trainer" : "") + ", " +
                std::to_string(header->prgBytes) + " of PRG ROM, " +
                std::to_string(header->chrBytes) + " of CHR ROM), but the image is " +
                std::to_string(size) + " bytes.");
}

// A level section without its table's location: the table then starts at
// 0, which is rarely meant. Levels read no table keys from [General], so a
// first try that gives them there ends here.
void CheckTableLocationGiven(const TableScope& scope, FindingList& out) {
    bool given = false;
    // The value is not looked at, so a key with nothing after it counts as given. The parameter
    // key does not hide the namespace key, because a name before :: is looked up among namespaces
    // and types only.
    scope.ini->ForEachEntry(scope.section, [&](std::string_view key, std::string_view, int) {
        given = given || SameTextIgnoringCase(key, key::TSADataLocation.name);
    });
    if (given)
        return;
    out.AddIfKept(
        FindingCode::NoTableLocation, scope.level,
        [&] {
            return FindingPlace{scope.section, std::string(key::TSADataLocation.name),
                                scope.sectionLine, std::nullopt};
        },
        [&] {
            return "[" + scope.section +
                   "] gives no TSADataLocation, so its table starts at position 0. Each level "
                   "section gives its own table's keys; [General]'s are not read for levels.";
        });
}

// Table is a level's LevelsStr, or the definition itself when it has one table and no levels; the
// two must keep the same names for the fields read here.
template <typename Table>
void CheckTable(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                const RomImage& rom, const std::optional<INesHeader>& header, FindingList& out) {
    // The general table has no level number, so it is not asked for its location, nor is a table
    // whose block locations are given by hand.
    if (scope.level && scope.sectionLine > 0 && !table.ManuallySpecifyBlockLocations)
        CheckTableLocationGiven(scope, out);
    // Unusable counts rule out the steps that are skipped below. The game palettes and the rooms
    // are checked either way and are told whether the counts can be relied on.
    const bool countsUsable = CheckCounts(def, scope, table.NumberOfBlocksToLoad, out);
    if (countsUsable)
        CheckCells(def, scope, table.ManuallySpecifyBlockLocations, rom, header, out);
    CheckPieces(table, scope, rom, header, out);
    CheckGamePalettes(def, table, scope, countsUsable, rom, out);
    if (countsUsable)
        CheckPalettesOnTable(def, table, scope, rom, out);
    CheckRooms(def, table, scope, countsUsable, rom, out);
}

// Levels without a section all read alike, and a definition may count
// millions of them: the first stands for the rest.
void CheckLevels(const MemIniFile& ini, const TSADataFileStr& def, const RomImage& rom,
                 const std::optional<INesHeader>& header, FindingList& out) {
    std::vector<std::int32_t> withSection;
    for (std::size_t i = 0; i < ini.SectionCount(); ++i) {
        const auto n = NumberAfter(kLevelSectionPrefix, ini.SectionAt(i).name);
        if (n && *n < def.NumberOfLevels)
            withSection.push_back(std::int32_t(*n));
    }
    // Sorted for the binary search and for the walk in level order below, and because unique
    // removes only neighbouring duplicates. With 4 levels and sections for 2, 0 and 2 again, this
    // leaves 0 and 2, so two levels are without a section and the first of them is 1.
    std::sort(withSection.begin(), withSection.end());
    withSection.erase(std::unique(withSection.begin(), withSection.end()), withSection.end());

    const std::int64_t without =
        std::int64_t(def.NumberOfLevels) - std::int64_t(withSection.size());
    std::optional<std::int32_t> stand; // the first level without a section
    // Stops at the first gap, so it takes at most one step more than there are levels with
    // sections, however many levels the definition counts.
    for (std::int32_t n = 0; n < def.NumberOfLevels && !stand; ++n) {
        if (!std::binary_search(withSection.begin(), withSection.end(), n))
            stand = n;
    }
    // Shared by the levels of this call through the pointer in their scopes, so it has to outlive
    // the loop below.
    RoomWalks roomWalks;
    // Past the overall bound no level is begun; those left are counted.
    std::optional<std::int32_t> firstLeft;
    std::int64_t levelsLeft = 0;
    auto begins = [&](std::int32_t n, std::int64_t levels) {
        if (!firstLeft && out.CellsWalked() >= kMaxCheckedCells)
            firstLeft = n;
        if (firstLeft)
            levelsLeft += levels;
        return !firstLeft;
    };
    auto check = [&](std::int32_t n) {
        const std::string name = LevelSectionName(n);
        if (const LevelsStr* level = CurrentLevelOf(def, n))
            CheckTable(def, *level, TableScope{n, name, &ini, LineOfSection(ini, name), &roomWalks},
                       rom, header, out);
    };
    auto checkStand = [&] {
        if (begins(*stand, without)) {
            // Taken before the check, so that the sentence about the other levels goes only to the
            // findings this level adds.
            const std::size_t mark = out.Size();
            check(*stand);
            if (without > 1)
                out.AppendToMessagesSince(mark, " The other " + std::to_string(without - 1) +
                                                    " levels without a section read the same.");
        }
        // Emptied whether or not the level was checked, so that neither the loop nor the test
        // after it takes it a second time.
        stand.reset();
    };
    for (std::int32_t n : withSection) {
        // The level standing for those without a section is checked in its numerical place, which
        // keeps the findings in level order.
        if (stand && *stand < n)
            checkStand();
        if (begins(n, 1))
            check(n);
    }
    // Reached with stand still set when its number is above those of all the sections, or when no
    // level has a section.
    if (stand)
        checkStand();
    if (firstLeft)
        out.Add(FindingCode::CheckTruncated, std::nullopt, FindingPlace{},
                "The check stopped before level " + std::to_string(*firstLeft) +
                    ", having walked " + std::to_string(out.CellsWalked()) +
                    " cells of tables and rooms, past its bound of " +
                    std::to_string(kMaxCheckedCells) + "; " + std::to_string(levelsLeft) +
                    (levelsLeft == 1 ? " level was" : " levels were") + " not checked.");
}

} // namespace

// --- The check -------------------------------------------------------------------

std::vector<Finding> CheckDefinition(const MemIniFile& ini, const TSADataFileStr& def,
                                     const RomImage& rom, std::stop_token stop,
                                     const QString& directory) {
    FindingList out;
    // Set before the first check, so that each of them can be stopped. CheckStopped is not caught
    // here: a stopped check gives its caller the exception and no partial list.
    out.SetStopToken(std::move(stop));
    CheckKeysAndSections(ini, def, out);
    if (def.UsesRomPositions)
        CheckPositions(ini, def, directory, rom, out);
    // Without a level number, findings placed by this scope belong to the definition as a whole.
    const TableScope general{std::nullopt, std::string(kGeneralSection), &ini,
                             LineOfSection(ini, kGeneralSection)};
    // The CRC is worked out only when the definition names one to compare with.
    if (def.RomCRC32) {
        const std::uint32_t crc = RomCrc32(rom);
        if (crc != *def.RomCRC32)
            out.AddIfKept(
                FindingCode::RomMismatch, std::nullopt,
                [&] { return PlaceIn(general, std::string(key::RomCRC32.name)); },
                [&] {
                    return "The definition was written for the ROM with CRC-32 " +
                           HexText(*def.RomCRC32, 8) + ", but this ROM's is " + HexText(crc, 8) +
                           "; it may be another version of the game.";
                });
    }
    const std::optional<INesHeader> header = ReadINesHeader(rom);
    CheckHeader(header, rom, out);

    if (def.NumberOfLevels == 0) {
        // The definition is passed twice: as itself and as its only table.
        CheckTable(def, def, general, rom, header, out);
    } else if (def.NumberOfLevels < 0) {
        out.AddIfKept(
            FindingCode::CapExceeded, std::nullopt,
            [&] { return PlaceIn(general, std::string(key::NumberOfLevels.name)); },
            [&] {
                return "NumberOfLevels is " + std::to_string(def.NumberOfLevels) +
                       "; below 0 there is no block table at all. Use 0 for one table, or the "
                       "number of levels.";
            });
    } else {
        CheckLevels(ini, def, rom, header, out);
    }
    return out.Take();
}

std::vector<Finding> CheckDefinitionFile(const QString& fileName, const TSADataFileStr& def,
                                         const RomImage& rom, std::stop_token stop) {
    // The file's own folder is handed on as the directory that CheckPositions works with.
    return CheckDefinition(MemIniFile::FromFile(fileName), def, rom, std::move(stop),
                           QFileInfo(fileName).absolutePath());
}

// Looks at sections and keys, and with a ROM also at positions and the header; a null rom leaves
// those two out. No table is checked, and the numbers in def come from a lenient reading.
std::vector<Finding> CheckUnloadableDefinitionFile(const QString& fileName, const RomImage* rom,
                                                   std::stop_token stop) {
    const MemIniFile ini = MemIniFile::FromFile(fileName);
    TSADataFileStr def;
    LoadDefinition(ini, def, DefinitionReading::Lenient);
    FindingList out;
    out.SetStopToken(std::move(stop));
    CheckKeysAndSections(ini, def, out);
    if (rom && def.UsesRomPositions)
        CheckPositions(ini, def, QFileInfo(fileName).absolutePath(), *rom, out);
    if (rom)
        CheckHeader(ReadINesHeader(*rom), *rom, out);
    return out.Take();
}

FindingCounts CountFindings(const std::vector<Finding>& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings)
        ++(finding.severity == Severity::Error ? counts.errors : counts.warnings);
    return counts;
}

std::string FindingCountText(FindingCounts counts) {
    // One error and two warnings give "1 error, 2 warnings"; a kind with no findings is left out
    // of the text.
    auto part = [](int n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    if (counts.errors == 0 && counts.warnings == 0)
        return "no findings";
    if (counts.warnings == 0)
        return part(counts.errors, "error");
    if (counts.errors == 0)
        return part(counts.warnings, "warning");
    return part(counts.errors, "error") + ", " + part(counts.warnings, "warning");
}

} // namespace quelmo
